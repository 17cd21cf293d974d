#include "platform/desktop_shell.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#endif

namespace {

#ifdef Q_OS_WIN

// The Windows shell programs, started detached and directly (no command shell).
class WindowsShell final : public DesktopShell
{
public:
    bool openUrl(const QUrl &address) override
    {
        return QProcess::startDetached(QStringLiteral("rundll32"),
                                       {QStringLiteral("url.dll,FileProtocolHandler"), address.toString()});
    }

    bool openPath(const QString &path) override
    {
        return QProcess::startDetached(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(path)});
    }

    bool revealFile(const QString &path) override
    {
        return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                       {QStringLiteral("/select,") + QDir::toNativeSeparators(path)});
    }
};

using SystemShell = WindowsShell;

#else

// The freedesktop shell: the desktop's URL handlers, and the file manager's
// ShowItems over D-Bus, which falls back to opening the folder when no file
// manager answers it.
class FreedesktopShell final : public DesktopShell
{
public:
    bool openUrl(const QUrl &address) override { return QDesktopServices::openUrl(address); }

    bool openPath(const QString &path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

    bool revealFile(const QString &path) override
    {
        const QString folder = QFileInfo(path).absolutePath();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return openPath(folder);

        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [this, folder](QDBusPendingCallWatcher *self) {
                             if (self->isError())
                                 openPath(folder);
                             self->deleteLater();
                         });
        return true;
    }
};

using SystemShell = FreedesktopShell;

#endif

DesktopShell *&testShell()
{
    static DesktopShell *shell = nullptr;
    return shell;
}

} // namespace

DesktopShell &DesktopShell::instance()
{
    if (DesktopShell *shell = testShell())
        return *shell;
    static SystemShell shell;
    return shell;
}

void DesktopShell::setInstanceForTesting(DesktopShell *shell)
{
    testShell() = shell;
}
