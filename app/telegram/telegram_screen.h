#pragma once

#include "telegram/telegram_records.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QStackedWidget;
class TelegramAuthView;
class TelegramDialogsView;
class TelegramMediaGallery;
class TelegramProgressIndicator;

// A running download: the chat (its id as received, in JSON text) and the
// message. Message ids repeat across chats.
struct TelegramDownloadKey
{
    QString chat;
    qint64 messageId = 0;
    friend bool operator==(const TelegramDownloadKey &, const TelegramDownloadKey &) = default;
};
size_t qHash(const TelegramDownloadKey &key, size_t seed = 0);

struct TelegramScreenState
{
    bool isLoading = true;
    bool isAuthorized = false;
    std::optional<QJsonObject> account;
    bool showProtectedOnly = false;
    int step = 0;
    QString phoneCodeHash;
    QString phone;
    QString message;
    QList<TelegramDialogEntry> dialogs;
    std::optional<TelegramDialogEntry> selectedDialog;
    QList<TelegramMediaItem> mediaItems;
    bool isLoadingMedia = false;
    QString mediaFailure; // the text of the open chat's failed media load
    QString searchQuery;
    QString mediaFilter = QStringLiteral("all");
    QSet<TelegramDownloadKey> downloading;
};

// The Telegram page (slot 1 of the home screen): signs in to an account by
// phone number, login code and two-step password, lists its chats, shows
// one chat's media and downloads single items into "TelegramDownloader".
// Everything goes through the bridge's seven Telegram methods; the engine
// holds the session and the bridge records finished downloads in the history.
// The page starts busy and checks the sign-in at once.
class TelegramScreen : public QWidget
{
    Q_OBJECT
public:
    // The public link of a chat for the download statistics.
    static constexpr auto kLinkPrefix = "https://t.me/";

    explicit TelegramScreen(QWidget *parent = nullptr);

    const TelegramScreenState &state() const { return m_state; }
    TelegramAuthView *authView() const { return m_auth; }
    TelegramDialogsView *dialogsView() const { return m_dialogsView; }
    TelegramMediaGallery *gallery() const { return m_gallery; }
    TelegramProgressIndicator *busyIndicator() const { return m_busy; }
    QWidget *shownView() const;

    // The statistics link of a chat: the prefix and its username, else its
    // title, else "telegram".
    static QString chatLink(const TelegramDialogEntry &dialog);

signals:
    // The shown view has been brought in line with the state.
    void stateApplied();

private:
    struct Reply
    {
        std::optional<QJsonObject> object; // the decoded reply object
        QString error;                     // why there is none
    };
    QCoro::Task<Reply> call(QString method, QVariantMap arguments);

    void applyState();
    QCoro::Task<> checkAuth(bool mayRecheck);
    QCoro::Task<> sendCode();
    QCoro::Task<> signIn();
    QCoro::Task<> loadDialogs(bool mayRecheck);
    QCoro::Task<> loadChannelMedia(TelegramDialogEntry dialog);
    QCoro::Task<> downloadMediaItem(TelegramMediaItem item);
    QCoro::Task<> logout();
    void clearSecretFields();
    QSet<qint64> downloadingInOpenChat() const;

    TelegramScreenState m_state;
    quint64 m_mediaRequest = 0;
    QStackedWidget *m_views;
    TelegramProgressIndicator *m_busy;
    TelegramAuthView *m_auth;
    TelegramDialogsView *m_dialogsView;
    TelegramMediaGallery *m_gallery;
};
