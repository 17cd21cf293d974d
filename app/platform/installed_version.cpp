#include "platform/installed_version.h"

#include "platform/test_environment.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString kManifestName = QStringLiteral("manifest.yaml");
bool g_versionRead = false;

QString readManifestText()
{
    // Test mode reads the manifest of the working folder, the app its own copy.
    QFile file(isTestEnvironment() ? kManifestName : QStringLiteral(":/") + kManifestName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

bool InstalledVersion::readOnce()
{
    if (g_versionRead)
        return false;
    g_versionRead = true;
    if (const auto parsed = parseManifest(readManifestText())) {
        packageVersion = parsed->version;
        buildNumber = parsed->buildNumber;
    }
    return true;
}

std::optional<InstalledVersion::ParsedVersion> InstalledVersion::parseManifest(const QString &text)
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

bool InstalledVersion::isVersionLower(const QString &a, const QString &b)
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

void InstalledVersion::resetForTesting()
{
    g_versionRead = false;
    packageVersion = kDefaultVersion;
    buildNumber = kDefaultBuildNumber;
}
