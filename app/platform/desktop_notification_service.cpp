#include "platform/desktop_notification_service.h"

#include "platform/test_environment.h"

#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

DesktopNotificationService &DesktopNotificationService::instance()
{
    static DesktopNotificationService service;
    return service;
}

DesktopNotificationService::DesktopNotificationService()
    : m_bus(QDBusConnection::sessionBus()), m_notifySend(QStringLiteral("notify-send"))
{
}

void DesktopNotificationService::setTargetsForTesting(const QDBusConnection &bus, const QString &notifySendProgram)
{
    m_bus = bus;
    m_notifySend = notifySendProgram;
}

QString DesktopNotificationService::defaultTitle()
{
    return QStringLiteral("ڤيلمو المَيديا");
}

QString DesktopNotificationService::xmlEscape(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return escaped;
}

QString DesktopNotificationService::toastScript(const QString &title, const QString &body)
{
    // The XML sits in a single-quoted here-string, which PowerShell takes
    // literally; its end mark '@ cannot occur because ' is escaped.
    const QStringList lines{
        QStringLiteral("$ErrorActionPreference = 'SilentlyContinue'"),
        QStringLiteral("[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, "
                       "ContentType = WindowsRuntime] | Out-Null"),
        QStringLiteral("[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom.XmlDocument, "
                       "ContentType = WindowsRuntime] | Out-Null"),
        QStringLiteral("$xml = New-Object Windows.Data.Xml.Dom.XmlDocument"),
        QStringLiteral("$xml.LoadXml(@'"),
        QStringLiteral("<toast duration=\"short\">"),
        QStringLiteral("  <visual>"),
        QStringLiteral("    <binding template=\"ToastGeneric\">"),
        QStringLiteral("      <text>") + xmlEscape(title) + QStringLiteral("</text>"),
        QStringLiteral("      <text>") + xmlEscape(body) + QStringLiteral("</text>"),
        QStringLiteral("    </binding>"),
        QStringLiteral("  </visual>"),
        QStringLiteral("</toast>"),
        QStringLiteral("'@)"),
        QStringLiteral("$appId = '{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe'"),
        QStringLiteral("$toast = [Windows.UI.Notifications.ToastNotification]::new($xml)"),
        QStringLiteral("[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier($appId).Show($toast)"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DesktopNotificationService::encodedCommand(const QString &script)
{
    QByteArray utf16;
    utf16.reserve(script.size() * 2);
    for (const QChar unit : script) {
        utf16.append(char(unit.unicode() & 0xFF));
        utf16.append(char(unit.unicode() >> 8));
    }
    return QString::fromLatin1(utf16.toBase64());
}

QCoro::Task<bool> DesktopNotificationService::show(QString body, QString title)
{
    const QString trimmedTitle = title.trimmed();
    const QString shownTitle = trimmedTitle.isEmpty() ? defaultTitle() : trimmedTitle;
    if (isTestEnvironment())
        co_return true;
    co_return send(shownTitle, body.trimmed());
}

bool DesktopNotificationService::send(const QString &title, const QString &body)
{
#ifdef Q_OS_WIN
    const QStringList arguments{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                                QStringLiteral("-EncodedCommand"), encodedCommand(toastScript(title, body))};
    return QProcess::startDetached(QStringLiteral("powershell.exe"), arguments);
#else
    // The body may carry markup for the notification server: escape it so it
    // shows as typed. The summary is plain text.
    const QString markupBody = xmlEscape(body);
    if (m_bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        call << defaultTitle() << uint(0) << QString() << title << markupBody << QStringList() << QVariantMap()
             << int(-1);
        if (m_bus.send(call))
            return true;
    }
    const QStringList arguments{QStringLiteral("--"), title, markupBody};
    return QProcess::startDetached(m_notifySend, arguments);
#endif
}
