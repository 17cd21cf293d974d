#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QString>

// One JSON state file, read whole and rewritten whole (atomically).
// A file that exists but holds no usable JSON is copied aside as
// NAME.corrupt-<yyyyMMdd-HHmmss> before the first save writes over it, so
// nothing the user had is lost silently.
class JsonStateFile
{
public:
    enum class Status { Missing, Blank, Loaded, Corrupt };

    struct LoadResult
    {
        Status status = Status::Missing;
        QJsonDocument document;
    };

    explicit JsonStateFile(QString path);

    const QString &path() const { return m_path; }

    // Reads and parses the file. Text that is not JSON counts as corrupt.
    LoadResult load();

    // For callers whose file parsed but has the wrong shape (a list where an
    // object belongs): keep it aside like a file that did not parse.
    void markCorrupt() { m_keepAsideBeforeSave = true; }

    // Writes the whole document through QSaveFile; false when that failed,
    // and then the old file is left as it was.
    bool save(const QJsonDocument &document, QJsonDocument::JsonFormat format = QJsonDocument::Compact);

    static QString corruptCopyPath(const QString &path, const QDateTime &when);

private:
    QString m_path;
    bool m_keepAsideBeforeSave = false;
};
