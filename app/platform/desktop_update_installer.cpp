#include "platform/desktop_update_installer.h"

#include "platform/app_paths.h"
#include "platform/deletion_guard.h"
#include "platform/desktop_shell.h"
#include "platform/platform_bridge_shell.h"
#include "platform/zip_package_extractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DesktopUpdateInstaller {

namespace {

QVariantMap errorResult(const QString &message)
{
    return {{QStringLiteral("status"), QStringLiteral("ERROR")}, {QStringLiteral("message"), message}};
}

// A failure while preparing the package, with its text for the user.
class PreparationError : public std::runtime_error
{
public:
    explicit PreparationError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QByteArray readPackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PreparationError(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PreparationError(file.errorString());
    return bytes;
}

// Empties the place of the target folder and creates it afresh.
void recreateFolder(const QString &root, const QString &folder)
{
    if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink()) {
        const DeletionGuard guard(root);
        const bool removed = QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink() ? guard.removeFolder(folder)
                                                                                         : guard.removeFile(folder);
        if (!removed)
            throw PreparationError(QStringLiteral("cannot remove ") + folder);
    }
    if (!QDir().mkpath(folder))
        throw PreparationError(QStringLiteral("cannot create ") + folder);
}

QCoro::Task<QVariantMap> unpack(QString filePath, QString version)
{
    const QString root = co_await AppPaths::getBaseDownloadsRoot();
    const QString target = QDir(root).filePath(updateFolderName(version));
    const QByteArray archive = readPackage(filePath);
    recreateFolder(root, target);
    try {
        const QStringList everything{QString()};
        co_await ZipPackageExtractor::extractAllowedPrefixes(everything, target, archive);
    } catch (const ZipPackageError &error) {
        co_return errorResult(QStringLiteral("تعذر فك ضغط التحديث: ") + error.message());
    }
    co_await BridgeShell::openFolderDesktop(target);
    co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("EXTRACTED")},
                          {QStringLiteral("extractedDir"), target},
                          {QStringLiteral("filePath"), filePath}};
}

QCoro::Task<QVariantMap> handOn(QString filePath, QString version)
{
    const QString lower = filePath.toLower();
    if (lower.endsWith(QLatin1String(".exe")) || lower.endsWith(QLatin1String(".msi"))) {
        if (!DesktopShell::instance().openPath(BridgeShell::normalisedPath(filePath)))
            throw PreparationError(QStringLiteral("the installer could not be started"));
        co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("LAUNCHED")},
                              {QStringLiteral("filePath"), filePath}};
    }
    if (lower.endsWith(QLatin1String(".zip")))
        co_return co_await unpack(filePath, version);
    co_await BridgeShell::openFileDesktop(filePath);
    co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("OPENED")}, {QStringLiteral("filePath"), filePath}};
}

} // namespace

QString updateFolderName(const QString &version)
{
    QString name = version.trimmed();
    for (QChar &c : name) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.') || c == QLatin1Char('_')
            || c == QLatin1Char('-');
        if (!allowed)
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("latest");
    return QStringLiteral("VelmoMedia_Update_v") + name;
}

QCoro::Task<QVariantMap> installDesktopUpdate(QString filePath, QString version)
{
    if (filePath.isEmpty())
        co_return errorResult(QStringLiteral("مسار حزمة التحديث فارغ"));
    if (!QFileInfo(filePath).isFile())
        co_return errorResult(QStringLiteral("ملف التحديث غير موجود على القرص"));
    try {
        co_return co_await handOn(filePath, version);
    } catch (const std::exception &error) {
        co_return errorResult(QStringLiteral("فشل تجهيز حزمة التحديث: ") + QString::fromStdString(error.what()));
    }
}

} // namespace DesktopUpdateInstaller
