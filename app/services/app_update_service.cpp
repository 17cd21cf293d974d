#include "services/app_update_service.h"

#include "kit/app_navigator.h"
#include "platform/test_environment.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString kDefaultVersion = QStringLiteral("2.0.0");
constexpr int kDefaultBuildNumber = 2;
const QString kManifestName = QStringLiteral("manifest.yaml");
bool g_versionInitialized = false;

QString readManifestText()
{
    // Test mode reads the manifest of the working folder, the app its own copy.
    QFile file(isTestEnvironment() ? kManifestName : QStringLiteral(":/") + kManifestName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString AppUpdateService::_installedPackageVersion = kDefaultVersion;
int AppUpdateService::_installedBuildNumber = kDefaultBuildNumber;

Observable<QString> &AppUpdateService::versionNotifier()
{
    static Observable<QString> notifier(kDefaultVersion);
    return notifier;
}

QCoro::Task<> AppUpdateService::checkAndShowUpdate(QWidget *context)
{
    Q_UNUSED(context);
    co_return;
}

QPointer<AppNavigator> &AppUpdateService::navigatorKey()
{
    static QPointer<AppNavigator> navigator;
    return navigator;
}

std::optional<AppUpdateService::ParsedVersion> AppUpdateService::parseManifest(const QString &text)
{
    static const QRegularExpression line(QStringLiteral("^version:\\s*([^\\s+#]+)(?:\\+(\\d+))?"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A version without "+N" is build 1; a build below 1 (or beyond an int) keeps the built-in one.
    const QString digits = match.captured(2);
    bool ok = digits.isEmpty();
    const int build = ok ? 1 : digits.toInt(&ok);
    return ParsedVersion{match.captured(1), ok && build >= 1 ? build : kDefaultBuildNumber};
}

QCoro::Task<> AppUpdateService::initInstalledVersion()
{
    if (g_versionInitialized)
        co_return;
    g_versionInitialized = true;
    if (const auto parsed = parseManifest(readManifestText())) {
        _installedPackageVersion = parsed->version;
        _installedBuildNumber = parsed->buildNumber;
    }
    versionNotifier().set(_installedPackageVersion);
}

bool AppUpdateService::isVersionLower(const QString &a, const QString &b)
{
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    const auto parts = [](const QString &text, bool *ok) {
        const QStringList pieces = text.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
        QList<qint64> numbers;
        for (int i = 0; i < 3; ++i) {
            const QString digits = i < pieces.size() ? QString(pieces[i]).remove(nonDigits) : QString();
            bool partOk = true;
            numbers.append(digits.isEmpty() ? 0 : digits.toLongLong(&partOk));
            *ok = *ok && partOk;
        }
        return numbers;
    };
    bool ok = true;
    const QList<qint64> left = parts(a, &ok);
    const QList<qint64> right = parts(b, &ok);
    if (!ok)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return false;
}

void AppUpdateService::resetForTesting()
{
    g_versionInitialized = false;
    _installedPackageVersion = kDefaultVersion;
    _installedBuildNumber = kDefaultBuildNumber;
    versionNotifier().set(kDefaultVersion);
}
