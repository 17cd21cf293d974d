#pragma once

#include <QString>
#include <QStringList>

// Loads libmpv for the media playback of the splitter: the path in
// LIBMPV_LIBRARY_PATH first, then the library's usual names. The library
// stays loaded for the life of the process.
class MpvLibrary
{
public:
    struct LoadResult
    {
        bool ok = false;
        QString error; // the diagnostic banner when !ok
    };

    static LoadResult load();
    // The same with the usual names given, for tests.
    static LoadResult loadFrom(const QString &explicitPath, const QStringList &usualNames);

    static bool isLoaded();
    static void *resolve(const char *symbol);

    static QStringList usualNames();
};
