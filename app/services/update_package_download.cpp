#include "services/update_package_download.h"

#include "platform/app_paths.h"
#include "platform/platform_bridge.h"
#include "platform/json_text.h"
#include "services/backend_http.h"

#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>
#endif

using namespace std::chrono_literals;

namespace {

std::chrono::milliseconds &stallLimitValue()
{
    static std::chrono::milliseconds limit = 60s;
    return limit;
}

QNetworkAccessManager *downloadManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// A failure with the description shown after the dialog's error prefix.
struct DownloadFailure
{
    QString description;
};

} // namespace

UpdateDownloadMonitor &UpdateDownloadMonitor::instance()
{
    static UpdateDownloadMonitor *monitor = new UpdateDownloadMonitor;
    return *monitor;
}

void UpdateDownloadMonitor::setStallLimitForTesting(std::chrono::milliseconds limit)
{
    stallLimitValue() = limit;
}

std::chrono::milliseconds UpdateDownloadMonitor::stallLimit()
{
    return stallLimitValue();
}

QString UpdateDownloadTexts::speedText(double megabytesPerSecond)
{
    return QString::number(megabytesPerSecond, 'f', 1) + QStringLiteral(" MB/s");
}

QString UpdateDownloadTexts::remainingText(double seconds)
{
    const qint64 whole = std::llround(seconds);
    if (whole >= 60)
        return QStringLiteral("متبقي ") + QString::number(whole / 60.0, 'f', 1) + QStringLiteral(" د");
    return QStringLiteral("متبقي ") + QString::number(whole) + QStringLiteral(" ث");
}

UpdateDownloadMonitor::Progress UpdateDownloadTexts::progressAt(qint64 received, qint64 total, double elapsedSeconds)
{
    const double speed = elapsedSeconds > 0 ? received / 1048576.0 / elapsedSeconds : 0;
    const double fraction = total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0;
    QString eta;
    if (speed > 0 && received < total)
        eta = remainingText((total - received) / (speed * 1024 * 1024));
    return {received, total, fraction, speedText(speed), eta};
}

QString PackageVerifier::check(const QString &path)
{
    const QString name = path.toLower();
    if (!name.endsWith(QLatin1String(".exe")) && !name.endsWith(QLatin1String(".msi")))
        return {};
#ifdef Q_OS_WIN
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    if (status == ERROR_SUCCESS)
        return {};
    return QStringLiteral("برنامج التثبيت لا يحمل توقيعاً رقمياً موثوقاً");
#else
    return QStringLiteral("لا يمكن التحقق من توقيع برنامج التثبيت على هذا النظام");
#endif
}

QString AppUpdateService::resolveUpdateFileName(const QString &url)
{
    const QUrl parsed(url.trimmed());
    QString segment;
    if (parsed.isValid()) {
        const QString path = parsed.path();
        segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    }
    static const QList<std::pair<QString, QString>> endings{
        {QStringLiteral(".tar.gz"), QStringLiteral("velmo_media_update.tar.gz")},
        {QStringLiteral(".tgz"), QStringLiteral("velmo_media_update.tgz")},
        {QStringLiteral(".appimage"), QStringLiteral("velmo_media_update.AppImage")},
        {QStringLiteral(".exe"), QStringLiteral("velmo_media_update.exe")},
        {QStringLiteral(".msi"), QStringLiteral("velmo_media_update.msi")},
        {QStringLiteral(".zip"), QStringLiteral("velmo_media_update.zip")},
        {QStringLiteral(".deb"), QStringLiteral("velmo_media_update.deb")},
        {QStringLiteral(".apk"), QStringLiteral("velmo_media_update.apk")},
    };
    for (const auto &[ending, name] : endings) {
        if (segment.endsWith(ending))
            return name;
    }
    return QStringLiteral("velmo_media_update.zip");
}

QCoro::Task<> AppUpdateService::downloadAndInstallUpdate(QString url, QString version, ProgressCallback onProgress,
                                                         std::function<void(UpdateDownloadResult)> onCompleted,
                                                         std::function<void(QString)> onError)
{
    UpdateDownloadMonitor &monitor = UpdateDownloadMonitor::instance();
    const auto fail = [&monitor, &onError](const QString &message) {
        monitor.m_running = false;
        if (onError)
            onError(message);
        emit monitor.failed(message);
    };
    if (monitor.m_running) {
        fail(QStringLiteral("حدث خطأ أثناء تنزيل التحديث: تنزيل آخر للتحديث قيد التشغيل"));
        co_return;
    }
    monitor.m_running = true;
    monitor.m_last = {};
    emit monitor.started();

    QString path;
    QString partPath;
    try {
        const QUrl address(url.trimmed());
        if (!BackendHttp::isAllowedAddress(address))
            throw DownloadFailure{QStringLiteral("رابط التحديث لا يستخدم اتصالاً آمناً (HTTPS)")};
        path = QDir(co_await AppPaths::getUpdateTempDir()).filePath(resolveUpdateFileName(url));
        partPath = path + QStringLiteral(".part");
        QFile::remove(partPath);
        auto file = std::make_unique<QFile>(partPath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DownloadFailure{QStringLiteral("تعذر إنشاء ملف التحديث: ") + file->errorString()};

        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setTransferTimeout(0);
        // The package as stored: a server that labels a .tar.gz as gzip-encoded
        // must not have it unpacked on the way (set by hand, Qt decodes nothing).
        request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply *reply = downloadManager()->get(request);
        // A bounded buffer keeps the body streaming in chunks of at most this
        // size; unbounded, a fast server piles up tens of MiB between two
        // reads, which costs memory and halves the throughput.
        reply->setReadBufferSize(1 << 20);
        const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) {
            r->disconnect();
            r->abort();
            r->deleteLater();
        });

        QString refused;
        bool stalled = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, reply, [reply, &stalled] {
            stalled = true;
            reply->abort();
        });
        limit.start(15s); // connecting
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &refused](const QUrl &target) {
            if (BackendHttp::isAllowedAddress(target)) {
                emit reply->redirectAllowed();
            } else {
                refused = QStringLiteral("تمت إعادة التوجيه إلى رابط غير آمن");
                reply->abort();
            }
        });

        qint64 received = 0;
        qint64 total = -1;
        bool headSeen = false;
        bool writeFailed = false;
        QElapsedTimer stopwatch;
        const auto takeHead = [&] {
            if (headSeen)
                return;
            headSeen = true;
            limit.start(UpdateDownloadMonitor::stallLimit());
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            total = length.isValid() ? length.toLongLong() : -1;
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                takeHead();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                return;
            takeHead();
            limit.start(UpdateDownloadMonitor::stallLimit());
            const QByteArray chunk = reply->readAll();
            if (chunk.isEmpty())
                return;
            if (file->write(chunk) != chunk.size()) {
                writeFailed = true;
                reply->abort();
                return;
            }
            received += chunk.size();
            // Timed from the first chunk, in whole milliseconds: the first one
            // has taken no measurable time and shows no speed.
            if (!stopwatch.isValid())
                stopwatch.start();
            monitor.m_last = UpdateDownloadTexts::progressAt(received, total, stopwatch.elapsed() / 1000.0);
            if (onProgress)
                onProgress(received, total, monitor.m_last.fraction, monitor.m_last.speedText, monitor.m_last.etaText);
            emit monitor.progressed();
        });

        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        limit.stop();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!refused.isEmpty())
            throw DownloadFailure{refused};
        if (stalled)
            throw DownloadFailure{headSeen ? QStringLiteral("توقف تنزيل التحديث دون استلام بيانات")
                                           : QStringLiteral("انتهت مهلة الاتصال برابط التحديث")};
        if (status != 200 && status != 0)
            throw DownloadFailure{QStringLiteral("فشل الاتصال برابط التحديث (كود ") + QString::number(status)
                                  + QStringLiteral(")")};
        if (writeFailed)
            throw DownloadFailure{QStringLiteral("تعذر كتابة ملف التحديث: ") + file->errorString()};
        if (reply->error() != QNetworkReply::NoError)
            throw DownloadFailure{QStringLiteral("انقطع الاتصال أثناء التنزيل: ") + reply->errorString()};
        // Whatever the last readyRead left.
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && file->write(rest) == rest.size())
            received += rest.size();
        if (!file->flush())
            throw DownloadFailure{QStringLiteral("تعذر كتابة ملف التحديث: ") + file->errorString()};
        file->close();
        if (received < 1)
            throw DownloadFailure{QStringLiteral("تم تنزيل ملف تحديث فارغ (0 بايت)")};
        if (total >= 0 && received < total)
            throw DownloadFailure{QStringLiteral("انقطع التنزيل قبل اكتماله")};

        const QString refusal = PackageVerifier::check(path);
        if (!refusal.isEmpty())
            throw DownloadFailure{refusal};
        QFile::remove(path);
        if (!QFile::rename(partPath, path))
            throw DownloadFailure{QStringLiteral("تعذر حفظ ملف التحديث")};
        partPath.clear();
    } catch (const DownloadFailure &failure) {
        if (!partPath.isEmpty())
            QFile::remove(partPath);
        fail(QStringLiteral("حدث خطأ أثناء تنزيل التحديث: ") + failure.description);
        co_return;
    } catch (const std::exception &error) {
        if (!partPath.isEmpty())
            QFile::remove(partPath);
        fail(QStringLiteral("حدث خطأ أثناء تنزيل التحديث: ") + QString::fromUtf8(error.what()));
        co_return;
    }

    QVariantMap reply;
    try {
        QVariantMap arguments{{QStringLiteral("filePath"), path}, {QStringLiteral("version"), version}};
        reply = (co_await PlatformBridge::instance().invoke(QStringLiteral("installDesktopUpdate"), std::move(arguments))).toMap();
    } catch (const std::exception &error) {
        fail(QStringLiteral("حدث خطأ أثناء تنزيل التحديث: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    const QString status = reply.value(QStringLiteral("status")).toString();
    if (reply.isEmpty() || status == QLatin1String("ERROR")) {
        const QString message = reply.value(QStringLiteral("message")).toString();
        fail(message.isEmpty() ? QStringLiteral("تعذر تشغيل حزمة التحديث تلقائياً على هذا النظام.") : message);
        co_return;
    }
    UpdateDownloadResult result;
    result.status = status.isEmpty() ? QStringLiteral("LAUNCHED") : status;
    if (reply.contains(QStringLiteral("extractedDir")))
        result.extractedDir = reply.value(QStringLiteral("extractedDir")).toString();
    monitor.m_running = false;
    if (onCompleted)
        onCompleted(result);
    emit monitor.completed(result);
}
