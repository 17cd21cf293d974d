#include "telegram/telegram_screen.h"

#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/download_pipeline_services.h"
#include "services/size_text.h"
#include "telegram/telegram_auth_view.h"
#include "telegram/telegram_dialogs_view.h"
#include "telegram/telegram_media_gallery.h"
#include "telegram/telegram_view_parts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kSuccess = QStringLiteral("SUCCESS");
const QString kUnreadableReply = QStringLiteral("رد غير مفهوم من محرك التنزيل");

QString statusOf(const QJsonObject &reply)
{
    return TelegramRecords::text(reply, QStringLiteral("status"));
}

std::optional<QString> messageOf(const QJsonObject &reply)
{
    std::optional<QString> message = TelegramRecords::presentText(reply, QStringLiteral("message"));
    if (message && message->isEmpty())
        return std::nullopt;
    return message;
}

// A list of objects copied as records; none when the value is something else.
std::optional<QList<QJsonObject>> objectList(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    QList<QJsonObject> records;
    if (value.isUndefined() || value.isNull())
        return records;
    if (!value.isArray())
        return std::nullopt;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        records.append(element.toObject());
    }
    return records;
}

// Outside text inside an Arabic line keeps its own direction.
QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString itemName(const TelegramMediaItem &item)
{
    return TelegramRecords::presentText(item, QStringLiteral("file_name")).value_or(QStringLiteral("ملف"));
}

void toast(QWidget *context, const QString &message, QRgb colour, const QString &icon)
{
    AppToastOptions options;
    options.color = QColor::fromRgba(colour);
    options.icon = icon;
    AppToast::show(context, message, options);
}

void failureToast(QWidget *context, const QString &message)
{
    toast(context, message, TelegramColors::failureToast, QStringLiteral("error_outline"));
}

} // namespace

size_t qHash(const TelegramDownloadKey &key, size_t seed)
{
    return qHashMulti(seed, key.chat, key.messageId);
}

TelegramScreen::TelegramScreen(QWidget *parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(false);

    m_busy = new TelegramProgressIndicator(QString(), 40);
    m_auth = new TelegramAuthView({
        [this] { startDetached(sendCode(), "the Telegram code request"); },
        [this] { startDetached(signIn(), "the Telegram sign-in"); },
        [this] {
            m_state.step = 0;
            applyState();
        },
    });
    m_auth->countryCodeField()->setText(QStringLiteral("963"));
    m_dialogsView = new TelegramDialogsView({
        [this](const QString &text) {
            m_state.searchQuery = text;
            applyState();
        },
        [this](bool protectedOnly) {
            m_state.showProtectedOnly = protectedOnly;
            applyState();
        },
        [this] { startDetached(loadDialogs(true), "the Telegram chats load"); },
        [this] { startDetached(logout(), "the Telegram sign-out"); },
        [this](const TelegramDialogEntry &dialog) { startDetached(loadChannelMedia(dialog), "the Telegram media load"); },
    });
    m_gallery = new TelegramMediaGallery({
        [this] {
            m_state.selectedDialog.reset();
            applyState();
        },
        [this] {
            if (m_state.selectedDialog)
                startDetached(loadChannelMedia(*m_state.selectedDialog), "the Telegram media load");
        },
        [this](const QString &filter) {
            m_state.mediaFilter = filter;
            applyState();
        },
        [this](const TelegramMediaItem &item) { startDetached(downloadMediaItem(item), "a Telegram download"); },
    });

    m_views = new QStackedWidget;
    for (QWidget *view : {static_cast<QWidget *>(m_busy), static_cast<QWidget *>(m_auth),
                          static_cast<QWidget *>(m_dialogsView), static_cast<QWidget *>(m_gallery)})
        m_views->addWidget(view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_views);
    applyState();
    startDetached(checkAuth(true), "the Telegram sign-in check");
}

QWidget *TelegramScreen::shownView() const
{
    return m_views->currentWidget();
}

QString TelegramScreen::chatLink(const TelegramDialogEntry &dialog)
{
    const std::optional<QString> name = TelegramRecords::presentText(dialog, QStringLiteral("username"));
    return QString::fromLatin1(kLinkPrefix)
        + name.value_or(TelegramRecords::presentText(dialog, QStringLiteral("title")).value_or(QStringLiteral("telegram")));
}

QSet<qint64> TelegramScreen::downloadingInOpenChat() const
{
    QSet<qint64> ids;
    if (!m_state.selectedDialog)
        return ids;
    const QString chat = TelegramRecords::chatKey(*m_state.selectedDialog);
    for (const TelegramDownloadKey &key : m_state.downloading) {
        if (key.chat == chat)
            ids.insert(key.messageId);
    }
    return ids;
}

void TelegramScreen::applyState()
{
    const TelegramScreenState &s = m_state;
    m_auth->setStep(s.step);
    m_auth->setMessage(s.message);
    m_dialogsView->setData(s.account, s.dialogs, s.searchQuery, s.showProtectedOnly);
    if (s.selectedDialog) {
        TelegramMediaGallery::Data data;
        data.dialog = *s.selectedDialog;
        data.items = s.mediaItems;
        data.isLoading = s.isLoadingMedia;
        data.filter = s.mediaFilter;
        data.downloadingIds = downloadingInOpenChat();
        data.failure = s.mediaFailure;
        m_gallery->setData(data);
    }
    QWidget *shown = s.isLoading       ? static_cast<QWidget *>(m_busy)
                     : !s.isAuthorized ? static_cast<QWidget *>(m_auth)
                     : !s.selectedDialog ? static_cast<QWidget *>(m_dialogsView)
                                         : static_cast<QWidget *>(m_gallery);
    m_views->setCurrentWidget(shown);
    emit stateApplied();
}

QCoro::Task<TelegramScreen::Reply> TelegramScreen::call(QString method, QVariantMap arguments)
{
    Reply reply;
    try {
        const std::optional<QString> text = co_await PlatformBridge::instance().invokeAs<QString>(method, arguments);
        const QJsonDocument document = QJsonDocument::fromJson(text.value_or(QString()).toUtf8());
        if (document.isObject())
            reply.object = document.object();
        else
            reply.error = kUnreadableReply;
    } catch (const std::exception &error) {
        reply.error = QString::fromUtf8(error.what());
    }
    co_return reply;
}

QCoro::Task<> TelegramScreen::checkAuth(bool mayRecheck)
{
    QPointer<TelegramScreen> self(this);
    m_state.isLoading = true;
    m_state.message.clear();
    applyState();
    const QVariantMap none;
    const Reply reply = co_await call(QStringLiteral("tgCheckAuth"), none);
    if (!self)
        co_return;
    if (reply.object && statusOf(*reply.object) == kSuccess
        && TelegramRecords::flag(*reply.object, QStringLiteral("is_authorized"))) {
        m_state.isAuthorized = true;
        m_state.account = *reply.object;
        m_state.isLoading = false;
        applyState();
        startDetached(loadDialogs(mayRecheck), "the Telegram chats load");
        co_return;
    }
    m_state.isAuthorized = false;
    m_state.isLoading = false;
    // The engine's reason (no connection, missing settings) is worth showing;
    // a plain "not signed in" shows none.
    if (reply.object && statusOf(*reply.object) != kSuccess)
        m_state.message = messageOf(*reply.object).value_or(QString());
    applyState();
}

QCoro::Task<> TelegramScreen::sendCode()
{
    QPointer<TelegramScreen> self(this);
    static const QRegularExpression leadingZeros(QStringLiteral("^0+"));
    const QString country = m_auth->countryCodeField()->text().trimmed().remove(QLatin1Char('+')).trimmed();
    const QString number = m_auth->phoneField()->text().trimmed().remove(leadingZeros).trimmed();
    if (country.isEmpty() || number.isEmpty()) {
        m_state.message = QStringLiteral("يرجى إدخال رمز الدولة ورقم الهاتف");
        applyState();
        co_return;
    }
    m_state.phone = QLatin1Char('+') + country + number;
    m_state.isLoading = true;
    m_state.message.clear();
    applyState();
    const QVariantMap arguments{{QStringLiteral("phone"), m_state.phone}};
    const Reply reply = co_await call(QStringLiteral("tgSendCode"), arguments);
    if (!self)
        co_return;
    m_state.isLoading = false;
    if (!reply.object) {
        m_state.message = QStringLiteral("حدث خطأ: ") + reply.error;
    } else if (statusOf(*reply.object) == kSuccess) {
        m_state.phoneCodeHash = TelegramRecords::text(*reply.object, QStringLiteral("phone_code_hash"));
        m_state.step = 1;
    } else {
        m_state.message = messageOf(*reply.object).value_or(QStringLiteral("فشل إرسال رمز التحقق"));
    }
    applyState();
}

QCoro::Task<> TelegramScreen::signIn()
{
    QPointer<TelegramScreen> self(this);
    const QString code = m_auth->codeField()->text().trimmed();
    const QString password = m_auth->passwordField()->text().trimmed();
    if (code.isEmpty() && m_state.step == 1) {
        m_state.message = QStringLiteral("يرجى إدخال رمز التحقق المستلم");
        applyState();
        co_return;
    }
    m_state.isLoading = true;
    m_state.message.clear();
    applyState();
    QVariantMap arguments{{QStringLiteral("phone"), m_state.phone},
                          {QStringLiteral("phoneCodeHash"), m_state.phoneCodeHash},
                          {QStringLiteral("code"), code}};
    if (!password.isEmpty())
        arguments.insert(QStringLiteral("password"), password);
    const Reply reply = co_await call(QStringLiteral("tgSignIn"), arguments);
    if (!self)
        co_return;
    m_state.isLoading = false;
    if (!reply.object) {
        m_state.message = QStringLiteral("فشل تسجيل الدخول: ") + reply.error;
        applyState();
        co_return;
    }
    const QString status = statusOf(*reply.object);
    if (status == kSuccess) {
        m_state.isAuthorized = true;
        m_state.account = *reply.object;
        m_state.step = 0;
        clearSecretFields();
        applyState();
        startDetached(loadDialogs(true), "the Telegram chats load");
        co_return;
    }
    if (status == QLatin1String("PASSWORD_NEEDED")) {
        m_state.step = 2;
        m_state.message = QStringLiteral("الحساب محمي بكلمة سر للتحقق بخطوتين");
    } else {
        m_state.message = messageOf(*reply.object).value_or(QStringLiteral("رمز التحقق غير صحيح"));
    }
    applyState();
}

QCoro::Task<> TelegramScreen::loadDialogs(bool mayRecheck)
{
    QPointer<TelegramScreen> self(this);
    m_state.isLoading = true;
    applyState();
    const QVariantMap arguments{{QStringLiteral("limit"), 100}};
    const Reply reply = co_await call(QStringLiteral("tgGetDialogs"), arguments);
    if (!self)
        co_return;
    if (reply.object && statusOf(*reply.object) == kSuccess) {
        if (const std::optional<QList<QJsonObject>> dialogs = objectList(*reply.object, QStringLiteral("dialogs"))) {
            m_state.dialogs = *dialogs;
            m_state.isLoading = false;
            applyState();
            co_return;
        }
    }
    if (reply.object && statusOf(*reply.object) == QLatin1String("UNAUTHORIZED") && mayRecheck) {
        // One re-check per user action: a session that the engine still
        // counts as signed in but Telegram refuses ends here next time.
        co_await checkAuth(false);
        co_return;
    }
    m_state.isLoading = false;
    applyState();
    // Told only to a user who is on the page: the check at start runs behind
    // whatever page is shown.
    if (!isVisible())
        co_return;
    failureToast(this, reply.object ? messageOf(*reply.object).value_or(QStringLiteral("تعذر تحميل القنوات"))
                                    : reply.error);
}

QCoro::Task<> TelegramScreen::loadChannelMedia(TelegramDialogEntry dialog)
{
    QPointer<TelegramScreen> self(this);
    const quint64 request = ++m_mediaRequest;
    m_state.selectedDialog = dialog;
    m_state.isLoadingMedia = true;
    m_state.mediaItems.clear();
    m_state.mediaFailure.clear();
    applyState();
    const QVariantMap arguments{{QStringLiteral("entityId"), dialog.value(QStringLiteral("id")).toVariant()},
                                {QStringLiteral("limit"), 50}};
    const Reply reply = co_await call(QStringLiteral("tgGetMediaMessages"), arguments);
    // Only the latest load of the chat still open counts.
    if (!self || request != m_mediaRequest || m_state.selectedDialog != dialog)
        co_return;
    m_state.isLoadingMedia = false;
    std::optional<QList<QJsonObject>> items;
    if (reply.object && statusOf(*reply.object) == kSuccess)
        items = objectList(*reply.object, QStringLiteral("items"));
    if (items)
        m_state.mediaItems = *items;
    else
        m_state.mediaFailure = reply.object ? messageOf(*reply.object).value_or(kUnreadableReply) : reply.error;
    applyState();
}

QCoro::Task<> TelegramScreen::downloadMediaItem(TelegramMediaItem item)
{
    QPointer<TelegramScreen> self(this);
    const std::optional<qint64> id = TelegramRecords::messageId(item);
    if (!m_state.selectedDialog || !id)
        co_return;
    const TelegramDialogEntry dialog = *m_state.selectedDialog;
    const TelegramDownloadKey key{TelegramRecords::chatKey(dialog), *id};
    if (m_state.downloading.contains(key))
        co_return;
    m_state.downloading.insert(key);
    applyState();
    const QString name = itemName(item);
    toast(this, QStringLiteral("بدأ تنزيل: ") + isolated(name), TelegramColors::accent, QStringLiteral("downloading"));

    const QVariantMap arguments{{QStringLiteral("entityId"), dialog.value(QStringLiteral("id")).toVariant()},
                                {QStringLiteral("messageId"), item.value(QStringLiteral("id")).toVariant()}};
    const Reply reply = co_await call(QStringLiteral("tgDownloadMedia"), arguments);
    if (!self)
        co_return;
    if (!reply.object) {
        failureToast(this, QStringLiteral("حدث خطأ أثناء تنزيل الوسائط"));
    } else if (statusOf(*reply.object) == kSuccess) {
        const QString size = TelegramRecords::presentText(*reply.object, QStringLiteral("fileSize"))
                                 .value_or(QStringLiteral("5.0 MB"));
        DownloadPipelineServices::current().recordDownloadEvent(QStringLiteral("8.0 MB/s"), chatLink(dialog),
                                                                SizeText::megabytesFromText(size, 5.0));
        toast(this, QStringLiteral("تم تنزيل ") + isolated(name) + QStringLiteral(" بنجاح في مجلد TelegramDownloader"),
              TelegramColors::green, QStringLiteral("check_circle"));
    } else {
        failureToast(this, messageOf(*reply.object).value_or(QStringLiteral("فشل التنزيل")));
    }
    m_state.downloading.remove(key);
    applyState();
}

QCoro::Task<> TelegramScreen::logout()
{
    QPointer<TelegramScreen> self(this);
    m_state.isLoading = true;
    applyState();
    const QVariantMap none;
    co_await call(QStringLiteral("tgLogout"), none); // its outcome changes nothing: this side signs out
    if (!self)
        co_return;
    m_state.isAuthorized = false;
    m_state.dialogs.clear();
    m_state.selectedDialog.reset();
    m_state.mediaItems.clear();
    m_state.step = 0;
    m_state.isLoading = false;
    clearSecretFields();
    applyState();
}

void TelegramScreen::clearSecretFields()
{
    // The password should not linger, and a stale code would be sent again.
    m_auth->codeField()->setText(QString());
    m_auth->passwordField()->setText(QString());
}
