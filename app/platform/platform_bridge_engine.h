#pragma once

#include "platform/platform_call.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>

// The bridge's engine-backed calls: each sends one engine command and turns
// the reply, or any failure, into JSON text, and records finished downloads
// in the history.
namespace BridgeEngine {

using ErrorForm = std::function<QJsonObject(const QString &message)>;
using SuccessStep = std::function<QCoro::Task<>(QJsonObject result)>;

constexpr std::chrono::seconds kLongCommandTimeout{1800};

// The reply's result as JSON text after `onSuccessMap` has run on a result
// object; an error object when the engine said no or could not be reached
// (`fallbackOnError` builds it from the message when given). A failing
// success step is logged and the success still answered: the file is on disk,
// and an error would make the app download it again.
QCoro::Task<QString> callEngineAsJson(QString action, QJsonObject params,
                                      std::chrono::milliseconds timeout = kLongCommandTimeout,
                                      ErrorForm fallbackOnError = {}, SuccessStep onSuccessMap = {});

// Records a SUCCESS result of downloadVideo or downloadTikTokImages.
QCoro::Task<> saveEngineResultToHistory(QJsonObject result, QString url);
// Records a SUCCESS result of tgDownloadMedia.
QCoro::Task<> saveTelegramResultToHistory(QJsonObject result);
// For a video, makes its thumbnail in the background and then sends
// "onThumbnailsUpdated"; for any other file sends it at once.
void scheduleDesktopThumbnailRefresh(QString filePath);
// The app-data folder + "telegram", created (owner only) when missing; it
// holds the Telegram session. Throws when it cannot be made.
QCoro::Task<QString> getTelegramSessionDir();

// Rows of the method table.
QCoro::Task<QVariant> getVideoInfo(PlatformArguments args);
QCoro::Task<QVariant> downloadVideo(PlatformArguments args);
QCoro::Task<QVariant> downloadTikTokImages(PlatformArguments args);
QCoro::Task<QVariant> tgCheckAuth(PlatformArguments args);
QCoro::Task<QVariant> tgSendCode(PlatformArguments args);
QCoro::Task<QVariant> tgSignIn(PlatformArguments args);
QCoro::Task<QVariant> tgGetDialogs(PlatformArguments args);
QCoro::Task<QVariant> tgGetMediaMessages(PlatformArguments args);
QCoro::Task<QVariant> tgDownloadMedia(PlatformArguments args);
QCoro::Task<QVariant> tgLogout(PlatformArguments args);
QCoro::Task<QVariant> pauseDownload(PlatformArguments args);
QCoro::Task<QVariant> resumeDownload(PlatformArguments args);
QCoro::Task<QVariant> cancelDownload(PlatformArguments args);
QCoro::Task<QVariant> updateEngine(PlatformArguments args);
QCoro::Task<QVariant> nativeTrimVideo(PlatformArguments args);

} // namespace BridgeEngine
