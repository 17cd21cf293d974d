/*
 * Finds a usable libmpv at run time and hands out its symbols by name. One process-wide slot holds
 * the loaded library: loadFrom fills it, while isLoaded and resolve only read it, so a load has to
 * succeed before resolve can give anything but null.
 */
#include "platform/mpv_library.h"

#include "platform/test_environment.h"

#include <QLibrary>

#include <memory>

namespace {
std::unique_ptr<QLibrary> &library()
{
    static std::unique_ptr<QLibrary> lib;
    return lib;
}
} // namespace

QStringList MpvLibrary::usualNames()
{
    // Tests can make the usual names unavailable to check the failure path.
    if (isTestEnvironment() && qEnvironmentVariableIsSet("VELMO_TEST_LIBMPV_NAMES"))
        return qEnvironmentVariable("VELMO_TEST_LIBMPV_NAMES").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("libmpv.so.2"), QStringLiteral("libmpv.so.1"), QStringLiteral("libmpv.so")};
}

MpvLibrary::LoadResult MpvLibrary::load()
{
    return loadFrom(qEnvironmentVariable("LIBMPV_LIBRARY_PATH"), usualNames());
}

MpvLibrary::LoadResult MpvLibrary::loadFrom(const QString &explicitPath, const QStringList &usualNames)
{
    // Once a library is held, the path and names of a later call are ignored. A failed call stores
    // nothing, so the next one tries all candidates again.
    if (library())
        return {true, {}};
    QStringList candidates;
    if (!explicitPath.isEmpty())
        candidates << explicitPath;
    candidates << usualNames;

    QStringList reasons;
    for (const QString &candidate : candidates) {
        auto lib = std::make_unique<QLibrary>(candidate);
        // Looking up mpv_create rejects a file that loads but is not libmpv. The loop then goes on
        // to the next candidate and keeps the error text for the banner.
        if (lib->load() && lib->resolve("mpv_create")) {
            library() = std::move(lib);
            return {true, {}};
        }
        reasons << candidate + QStringLiteral(": ") + lib->errorString();
    }
    QString banner = QStringLiteral(
        "----------------------------------------------------------------\n"
        "The media playback library (libmpv) could not be loaded.\n"
        "Install libmpv, or set LIBMPV_LIBRARY_PATH to the library file.\n");
    for (const QString &reason : reasons)
        banner += QStringLiteral("  ") + reason + QLatin1Char('\n');
    banner += QStringLiteral("----------------------------------------------------------------");
    return {false, banner};
}

bool MpvLibrary::isLoaded()
{
    return library() != nullptr;
}

void *MpvLibrary::resolve(const char *symbol)
{
    return library() ? reinterpret_cast<void *>(library()->resolve(symbol)) : nullptr;
}
