#pragma once

#include "home/download_confirmation_sheet.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

class QWidget;

// An inspected YouTube video, handed back to the main download page.
struct YouTubeInspectionData
{
    QString title;
    std::optional<QString> thumbnail;
    qint64 durationSeconds = 0;
    QJsonArray formats; // the engine's format entries, unchanged
};

// The items chosen in the photo-post picker.
struct GalleryDownloadChoice
{
    QString title;
    QStringList selectedUrls;
    QString platformName;
    std::optional<QString> musicUrl;
};

// What the page gives an inspection. Handlers that change the page do so
// only while it is shown.
struct InspectionHandlers
{
    // True while no later inspection has started and the page is shown.
    std::function<bool(int requestId)> isRequestCurrent;
    std::function<void()> onCancel;  // the confirmation sheet was dismissed
    // The confirmation sheet's download button, with the title and thumbnail
    // the sheet showed (none for the stand-in sheet of an unreadable reply).
    std::function<void(std::optional<QString> title, std::optional<QString> thumbnail)> onConfirm;
    std::function<void(GalleryDownloadChoice)> onGalleryDownload;
    // The status line; an empty message keeps the current text.
    std::function<void(bool isLoading, QString message, bool isError)> onStatus;
    std::function<void(YouTubeInspectionData)> onYouTubeData;
};

// An inspection reply whose values have the wrong kinds (a title that is no text).
class InspectionReplyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One kind of photo post in an inspection reply.
struct PhotoPostRoute
{
    QString flag;
    QString platform;
    QString fallbackTitle;
    bool hasMusic;
};

// Asks the engine about a link and routes the answer: failures to an error
// dialog, photo posts to the picker, YouTube videos back to the page, other
// links to the confirmation sheet.
class HomeLinkInspector
{
public:
    HomeLinkInspector() = delete;

    // Never fails. context is the page; nothing is opened once it is gone.
    static QCoro::Task<> inspectAndRoute(QWidget *context, InspectionHandlers handlers, int requestId, QString url);

    // The photo-post kinds, in the order they are tried.
    static const QList<PhotoPostRoute> &photoPostRoutes();

    // The routing of one reply, without widgets.
    static bool isCancelled(const QJsonObject &info);
    // A failure that may come from outdated extraction rules (never a private post).
    static bool needsSelfHeal(const QJsonObject &info);

    struct FailureNotice
    {
        QString title;
        QString subtitle;
        QString message;
        bool isPrivate = false; // padlock instead of the error sign
    };
    struct PhotoPost
    {
        QStringList images;
        QString musicUrl; // empty for kinds without music
        QString platform;
        QString title;
    };
    struct Confirmation
    {
        std::optional<QString> thumbnailUrl;
        QString title;
        DownloadConfirmationOptions options;
    };
    using Route = std::variant<FailureNotice, PhotoPost, Confirmation, YouTubeInspectionData>;

    // Where a reply that is neither cancelled nor to be healed again goes.
    // Throws InspectionReplyError for a reply whose values have the wrong kinds.
    static Route route(const QJsonObject &info);
    // The sheet that stands in when the reply could not be read.
    static Confirmation fallbackConfirmation();
};
