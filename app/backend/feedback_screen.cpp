/*
 * Runs the support page: a status card, a message form and the history of this device's messages.
 * m_state holds what is displayed; handlers change it and call applyState, which pushes it into
 * the widgets, while rebuildHistory remakes the cards after a load. _initData fetches the device,
 * then its cooldown, then its messages. The send button leads through _confirmAndSubmit to
 * _executeSubmit, and a successful send starts a new load. The page can be deleted while a
 * coroutine waits, so each one checks a QPointer before it touches members again.
 */
#include "backend/feedback_screen.h"

#include "admin/admin_dialogs.h"
#include "backend/backend_badge.h"
#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_dialogs.h"
#include "kit/app_pills.h"
#include "kit/app_refresh_scroll_area.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/glyph_label.h"
#include "kit/page_scroll_area.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "platform/platform_call.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr QRgb kRose = 0xFFF43F5E;
constexpr QRgb kSky = 0xFF38BDF8;
constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kGreyTop = 0xFF475569;
constexpr QRgb kGreyBottom = 0xFF334155;

QLabel *wrapped(const QString &text, const TextStyle &style)
{
    auto *label = plainLabel(text, style);
    label->setWordWrap(true);
    return label;
}

QLabel *fieldLabel(const QString &text)
{
    return plainLabel(text, TextStyle{QColor::fromRgba(AppPalette::optionText), 13, QFont::Bold});
}

QWidget *glassCard(QWidget *child, std::optional<QColor> accent = std::nullopt)
{
    return new AppGlassCard(child, AppGlassCard::Options{
                                       .padding = QMargins(16, 16, 16, 16),
                                       .borderRadius = 20,
                                       .accentColor = accent,
                                   });
}

// Callers need both parts: the layout, handed out through the pointer, to fill, and the returned
// box to put into a card. The box has no parent until the caller places it.
QWidget *column(QVBoxLayout **layout, int spacing)
{
    auto *box = new QWidget;
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return box;
}

// showToast takes the icon before the colour, so a toast with its own colour must name the icon
// too. This is the same glyph as the default there.
const QString kToastIcon = QStringLiteral("check_circle");

} // namespace

// ---------------------------------------------------------------------------

FeedbackItemCard::Pill FeedbackItemCard::kindPill(const QString &type)
{
    // A type that is neither "bug" nor "idea", including an empty one, is labelled as a general
    // note, so every item gets a pill.
    if (type == QLatin1String("bug"))
        return {QStringLiteral("بلاغ عن مشكلة"), QColor::fromRgba(kRose)};
    if (type == QLatin1String("idea"))
        return {QStringLiteral("فكرة تطوير"), QColor::fromRgba(AppPalette::amber)};
    return {QStringLiteral("ملاحظة عامة"), QColor::fromRgba(AppPalette::amber)};
}

FeedbackItemCard::Pill FeedbackItemCard::statusPill(const QString &status)
{
    // Any status other than the two tested here, including an empty or unknown one, is shown as
    // still under review.
    if (status == QLatin1String("resolved"))
        return {QStringLiteral("تم الحل والاعتماد"), QColor::fromRgba(AppPalette::green)};
    if (status == QLatin1String("reviewed"))
        return {QStringLiteral("تم الاطلاع"), QColor::fromRgba(kSky)};
    return {QStringLiteral("قيد المراجعة"), QColor::fromRgba(AppPalette::amber)};
}

FeedbackItemCard::FeedbackItemCard(const FeedbackItem &item, QWidget *parent) : QWidget(parent)
{
    // The card is a snapshot of one item and does not follow later changes; rebuildHistory deletes
    // it and makes a new one after each completed load.
    QVBoxLayout *content = nullptr;
    QWidget *box = column(&content, 10);

    const Pill kind = kindPill(item.type);
    const Pill status = statusPill(item.status);
    // The pills themselves are not kept, so their texts are stored here.
    m_kind = kind.label;
    m_status = status.label;
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    pills->addWidget(new AppBadgePill(AppBadgePill::Options{.label = kind.label, .color = kind.color}));
    pills->addStretch(1);
    pills->addWidget(new AppBadgePill(AppBadgePill::Options{.label = status.label, .color = status.color}));
    content->addLayout(pills);

    m_message = wrapped(item.message, TextStyle{QColor::fromRgba(AppPalette::white), 13});
    content->addWidget(m_message);

    auto *last = new QHBoxLayout;
    last->setSpacing(10);
    m_date = plainLabel(item.formattedDate(), TextStyle{QColor::fromRgba(AppPalette::grey), 11});
    last->addWidget(m_date, 0, Qt::AlignTop);
    // The notes may be absent or present but empty, and both mean no reply. The stretch then takes
    // the reply's place, so the date stays at the start of the row.
    if (item.adminNotes && !item.adminNotes->isEmpty()) {
        m_reply = wrapped(QStringLiteral("رد الإدارة: ") + *item.adminNotes,
                          TextStyle{QColor::fromRgba(AppPalette::lilac), 12, QFont::Bold});
        last->addWidget(m_reply, 1);
    } else {
        last->addStretch(1);
    }
    content->addLayout(last);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppSubCard(box, AppSubCard::Options{.padding = QMargins(14, 12, 14, 12)}));
}

// ---------------------------------------------------------------------------

FeedbackConfirmDialog::FeedbackConfirmDialog(QWidget *parent)
    : DeviceDialogCard(QColor::fromRgba(AppPalette::violet), parent)
{
    // The local variable has the same name as the function, so this-> is needed to reach
    // QWidget::layout in its own initialiser. The base constructor has already installed the
    // QVBoxLayout that the cast expects.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(new BackendBadge(QStringLiteral("send"), 26, QColor::fromRgba(AppPalette::white),
                                       QColor::fromRgba(AppPalette::violet), 56),
                      0, Qt::AlignHCenter);
    auto *title = plainLabel(QStringLiteral("تأكيد الإرسال"),
                             TextStyle{QColor::fromRgba(AppPalette::white), 17, QFont::Bold});
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *text = wrapped(QStringLiteral("هل أنت متأكد من رغبتك في إرسال هذا الطلب الآن؟\n"
                                        "يُرجى الملاحظة أنه مسموح بإرسال رسالة واحدة كل 24 ساعة لضمان التدقيق الفني."),
                         TextStyle{QColor::fromRgba(AppPalette::dialogText), 13});
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Closes without a value, which _confirmAndSubmit reads as a refusal.
    m_cancel = new AppLuxuryButton(AppLuxuryButton::Options{
        .label = QStringLiteral("تراجع"),
        .onTap = [this] { ModalRoute::of(this)->close(); },
        .color = QColor::fromRgba(AppPalette::grey),
        .height = 44,
        .isSubtle = true,
    });
    // True is the one result that lets _confirmAndSubmit go on to send.
    m_confirm = new AppLuxuryButton(AppLuxuryButton::Options{
        .label = QStringLiteral("تأكيد الإرسال"),
        .onTap = [this] { ModalRoute::of(this)->close(QVariant::fromValue(true)); },
        .color = QColor::fromRgba(AppPalette::violet),
        .secondColor = QColor::fromRgba(0xFF6D28D9),
        .labelColor = QColor::fromRgba(AppPalette::white),
        .height = 44,
    });
    // Equal stretch factors give both buttons the same share of the width, whatever their labels.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    layout->addLayout(buttons);
}

ModalRouteOptions FeedbackConfirmDialog::routeOptions()
{
    // Starts from the options common to the app's dialogs and replaces just the barrier colour.
    ModalRouteOptions options = AppDialogs::routeOptions();
    options.barrierColor = withOpacity(AppPalette::black, 65);
    return options;
}

// ---------------------------------------------------------------------------

FeedbackScreen::FeedbackScreen(std::function<void()> onMenu, QWidget *parent) : QWidget(parent)
{
    // Child widgets inherit the direction, so the rows below run from right to left: the first
    // widget added, the menu button, lies at the right.
    setLayoutDirection(Qt::RightToLeft);
    // The page lies on the app's background; its cards and fields paint themselves.
    setStyleSheet(QStringLiteral("background: transparent;"));

    // 1. The top bar.
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    m_menu = new AppFieldIconButton(AppFieldIconButton::Options{
        .icon = QStringLiteral("menu"),
        .onTap = std::move(onMenu),
        .tooltip = QStringLiteral("القائمة الرئيسية"),
        .color = QColor::fromRgba(AppPalette::white),
        .iconSize = 24,
    });
    // A tap handler cannot await, so the load runs detached. Tapping again during a load is
    // allowed: the generation counter in _initData makes the older load give way.
    m_refresh = new AppFieldIconButton(AppFieldIconButton::Options{
        .icon = QStringLiteral("refresh"),
        .onTap = [this] { startDetached(_initData(), "reloading the support page"); },
        .tooltip = QStringLiteral("تحديث البيانات"),
        .color = QColor::fromRgba(AppPalette::white),
        .iconSize = 24,
    });
    auto *title = plainLabel(QStringLiteral("مركز الدعم والمقترحات"),
                             TextStyle{QColor::fromRgba(AppPalette::white), 17, QFont::Bold});
    title->setAlignment(Qt::AlignCenter);
    barRow->addWidget(m_menu);
    barRow->addWidget(title, 1);
    barRow->addWidget(m_refresh);

    auto *content = new QWidget;
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(16, 8, 16, 24);
    page->setSpacing(16);

    // 2. The status card.
    auto *status = new QHBoxLayout;
    auto *statusBox = new QWidget;
    statusBox->setLayout(status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(14);
    m_statusIcon = new GlyphLabel(QStringLiteral("support_agent"), 36, QColor::fromRgba(AppPalette::lilac));
    status->addWidget(m_statusIcon, 0, Qt::AlignTop);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(4);
    // Both texts start empty because they depend on the cooldown; applyState sets them before the
    // constructor ends.
    m_statusTitle = wrapped(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 15, QFont::Bold});
    m_statusLine = wrapped(QString(), TextStyle{QColor::fromRgba(AppPalette::dialogText), 12});
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusLine);
    status->addLayout(statusTexts, 1);
    m_statusCard = glassCard(statusBox, QColor::fromRgba(AppPalette::violet));
    page->addWidget(m_statusCard);

    // 3. The form.
    QVBoxLayout *form = nullptr;
    QWidget *formBox = column(&form, 10);
    form->addWidget(fieldLabel(QStringLiteral("نوع الرسالة:")));
    auto *choices = new QHBoxLayout;
    choices->setSpacing(10);
    // A label is enough here. applyState replaces the complete options of both choice buttons,
    // including their tap handlers, each time it runs.
    m_bugChoice = new AppLuxuryButton(AppLuxuryButton::Options{.label = QStringLiteral("بلاغ عن مشكلة")});
    m_ideaChoice = new AppLuxuryButton(AppLuxuryButton::Options{.label = QStringLiteral("فكرة وتطوير")});
    choices->addWidget(m_bugChoice, 1);
    choices->addWidget(m_ideaChoice, 1);
    form->addLayout(choices);
    form->addSpacing(4);
    form->addWidget(fieldLabel(QStringLiteral("اسمك أو لقبك (اختياري):")));
    m_name = new AppTextField(AppTextField::Options{
        .hint = QStringLiteral("مثال: تاليك، أو اتركه فارغاً..."),
        .prefixIcon = QStringLiteral("person"),
    });
    form->addWidget(m_name);
    form->addSpacing(4);
    form->addWidget(fieldLabel(QStringLiteral("تفاصيل البلاغ أو الفكرة:")));
    m_message = new QPlainTextEdit;
    m_message->setPlaceholderText(QStringLiteral("اشرح تفاصيل المشكلة أو الفكرة التطويرية المقترحة..."));
    m_message->setFont(uiFont(14));
    m_message->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #1E293B; color: white; border: none;"
                                            " border-radius: 14px; padding: 8px; }"));
    // Four lines of text plus 30, which leaves room for the padding of 8 above and below. With a
    // line spacing of 20.3 this is 81 + 30 = 111. The metrics come from the widget's font, so the
    // font has to be set first.
    m_message->setFixedHeight(qRound(QFontMetricsF(m_message->font()).lineSpacing() * 4) + 30);
    form->addWidget(m_message);
    form->addSpacing(6);
    // The label, colours and handler all depend on the state, so they come from applyState.
    m_send = new AppLuxuryButton(AppLuxuryButton::Options{.label = QString()});
    form->addWidget(m_send);
    page->addWidget(glassCard(formBox));

    // 4. The history.
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new GlyphLabel(QStringLiteral("history"), 22, QColor::fromRgba(AppPalette::lilac)));
    heading->addWidget(plainLabel(QStringLiteral("سجل طلباتك وبلاغاتك السابقة"),
                                  TextStyle{QColor::fromRgba(AppPalette::white), 15, QFont::Bold}),
                       1);
    page->addLayout(heading);
    m_emptyHistory = wrapped(QStringLiteral("لم ترسل أي بلاغات حتى الآن، نسعد بتلقي أول مقترح منك!"),
                             TextStyle{QColor::fromRgba(AppPalette::grey), 13});
    m_emptyHistory->setAlignment(Qt::AlignCenter);
    // The box is created once and stays in the page; applyState only shows or hides it.
    m_emptyBox = new AppSubCard(m_emptyHistory, AppSubCard::Options{.padding = QMargins(16, 24, 16, 24)});
    page->addWidget(m_emptyBox);
    // Reserved for the history cards: rebuildHistory deletes everything in this layout, so no
    // other widget can live here.
    m_historyColumn = new QVBoxLayout;
    m_historyColumn->setSpacing(10);
    page->addLayout(m_historyColumn);
    // Takes up the spare height, so a short page keeps its cards at the top.
    page->addStretch(1);

    QScrollArea *scroll = pageScrollArea(content);

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new AppProgressIndicator(QColor::fromRgba(AppPalette::lilac), 40), 0, Qt::AlignCenter);

    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);
    // The order matters: applyState selects index 0 for the spinner and index 1 for the page.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(scroll);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    outer->addWidget(body, 1);

    // Needs every widget above, since it dereferences them without a check. The load comes last
    // for the same reason: a QCoro task starts at once, so _initData runs up to its first
    // suspension inside this constructor.
    applyState();
    startDetached(_initData(), "loading the support page");
}

QList<FeedbackItemCard *> FeedbackScreen::historyCards() const
{
    // Reads the cards back from the layout, so they come in display order, which is the order of
    // m_state.myFeedback after a load.
    QList<FeedbackItemCard *> cards;
    for (int i = 0; i < m_historyColumn->count(); ++i) {
        if (auto *card = qobject_cast<FeedbackItemCard *>(m_historyColumn->itemAt(i)->widget()))
            cards.append(card);
    }
    return cards;
}

QCoro::Task<> FeedbackScreen::_initData()
{
    const QPointer<FeedbackScreen> self(this);
    // Each load takes a new number, and only the newest may write its results. If load 1 is
    // waiting when a refresh starts load 2, the counter is 2; load 1 resumes, compares 1 with 2
    // and ends without touching the spinner or the state.
    const quint64 generation = ++m_loadGeneration;
    // The pointer is tested first, because m_loadGeneration belongs to the page and cannot be read
    // once the page is gone.
    const auto superseded = [&] { return !self || generation != m_loadGeneration; };
    m_state.isLoading = true;
    applyState();

    QVariant info;
    try {
        info = co_await PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo"));
    } catch (const std::exception &) {
        // No device information: the device keeps what it had.
    }
    if (superseded())
        co_return;
    // The results are gathered in local copies of the current state. A load that is superseded
    // halfway therefore leaves no mix of new and old values, and a step that brings nothing new
    // keeps the earlier value.
    QString deviceId = m_state.deviceId;
    QJsonObject deviceInfo = m_state.deviceInfo;
    // After a failed call info is still invalid, so the known device is kept. A map without "id"
    // does replace it, with an empty id.
    if (info.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = info.toMap();
        deviceId = map.contains(QStringLiteral("id")) ? platformValueAsText(map.value(QStringLiteral("id"))) : QString();
        deviceInfo = {};
        // Copies a fixed set of keys instead of the whole reply. A key that the map lacks is
        // stored as JSON null, so the object has the same keys each time.
        for (const QString &key : FeedbackService::deviceInfoKeys())
            deviceInfo.insert(key, QJsonValue::fromVariant(map.value(key)));
    }
    FeedbackCooldown cooldown = m_state.cooldown;
    QList<FeedbackItem> items = m_state.myFeedback;
    // Both requests are made for a particular device. With an empty id they are skipped, and the
    // previous cooldown and list stay on display.
    if (!deviceId.isEmpty()) {
        cooldown = co_await FeedbackService::instance().checkCooldown(deviceId);
        // Repeated after every await, because the page may have been deleted or a newer load
        // started during each of them.
        if (superseded())
            co_return;
        items = co_await FeedbackService::instance().getMyFeedback(deviceId);
        if (superseded())
            co_return;
    }
    // There is no await from here to the end, so no other load can come in between these
    // assignments.
    m_state.deviceId = deviceId;
    m_state.deviceInfo = deviceInfo;
    m_state.cooldown = cooldown;
    m_state.myFeedback = items;
    m_state.isLoading = false;
    // The cards are rebuilt only here. applyState also runs on a type change and during a send,
    // where the list is unchanged.
    rebuildHistory();
    applyState();
    // Emitted once the widgets show the new state; a superseded load never gets this far.
    emit loaded();
}

QCoro::Task<> FeedbackScreen::_confirmAndSubmit()
{
    const QPointer<FeedbackScreen> self(this);
    const QColor amber = QColor::fromRgba(AppPalette::amber);
    if (m_name->text().trimmed().isEmpty()) {
        AdminDialogs::showToast(this, QStringLiteral("يرجى إدخال اسمك أولاً"), kToastIcon, amber);
        co_return;
    }
    // Trimmed before the test, so a text of spaces and line breaks alone does not open the dialog.
    if (m_message->toPlainText().trimmed().isEmpty()) {
        AdminDialogs::showToast(this, QStringLiteral("يرجى كتابة تفاصيل المشكلة أو الفكرة"), kToastIcon, amber);
        co_return;
    }
    // Without a navigator the question cannot be asked, so nothing is sent.
    AppNavigator *navigator = AppDialogs::rootNavigator(this);
    if (!navigator)
        co_return;
    const std::optional<bool> confirmed =
        co_await navigator->showModal<bool>(new FeedbackConfirmDialog, FeedbackConfirmDialog::routeOptions());
    // The page may have been deleted while the dialog was open, so self comes first. A dialog
    // closed without a value counts as a refusal.
    if (!self || !confirmed.value_or(false))
        co_return;
    // The fields are not passed along: _executeSubmit reads them itself, after the confirmation.
    co_await _executeSubmit();
}

QCoro::Task<> FeedbackScreen::_executeSubmit()
{
    // The button loses its handler during a send, but a confirmation that was already open could
    // still arrive here. It ends without a second request.
    if (m_state.isSubmitting)
        co_return;
    const QPointer<FeedbackScreen> self(this);
    m_state.isSubmitting = true;
    // Shows the loading look and removes the tap handler before the request starts.
    applyState();
    const bool ok = co_await FeedbackService::instance().submitFeedback(
        m_state.deviceId, m_state.deviceInfo, m_message->toPlainText().trimmed(), m_state.selectedType,
        m_name->text().trimmed());
    if (!self)
        co_return;
    // Reset for both outcomes, before either is handled, so that the button works again after a
    // failed send.
    m_state.isSubmitting = false;
    applyState();
    if (ok) {
        AdminDialogs::showToast(this, QStringLiteral("تم إرسال رسالتك بنجاح وسيقوم المطور بمراجعتها"));
        // Only the message is cleared; the name and the chosen type stay. After a failure the text
        // is kept too, so the user can try again.
        m_message->clear();
        emit submitted(true);
        // Asks for the cooldown and the list again after the send. It runs detached, so this
        // coroutine ends without waiting for it.
        startDetached(_initData(), "reloading the support page after a send");
    } else {
        AdminDialogs::showToast(this, QStringLiteral("تعذر إرسال الرسالة، يرجى التحقق من اتصال الإنترنت"),
                                kToastIcon, QColor::fromRgba(kRedAccent));
        emit submitted(false);
    }
}

void FeedbackScreen::selectType(const QString &type)
{
    // The value is one of the two strings bound to the choice buttons in applyState, and
    // _executeSubmit sends it as it is.
    m_state.selectedType = type;
    applyState();
}

void FeedbackScreen::rebuildHistory()
{
    // takeAt hands over the layout item and returns null once the layout is empty, which ends the
    // loop. Deleting an item does not delete its widget, so the card has to be deleted separately,
    // and before the item that leads to it.
    while (QLayoutItem *item = m_historyColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const FeedbackItem &item : m_state.myFeedback)
        m_historyColumn->addWidget(new FeedbackItemCard(item));
}

void FeedbackScreen::applyState()
{
    // The top bar lies outside the stack, so the menu and refresh buttons stay usable during a
    // load.
    m_stack->setCurrentIndex(m_state.isLoading ? 0 : 1);

    const bool open = m_state.cooldown.canSubmit;
    const QColor amber = QColor::fromRgba(AppPalette::amber);
    const QColor violet = QColor::fromRgba(AppPalette::violet);
    // The cast relies on glassCard having created this widget as an AppGlassCard.
    static_cast<AppGlassCard *>(m_statusCard)->setLook(open ? violet : amber, std::nullopt);
    m_statusIcon->setGlyph(open ? QStringLiteral("support_agent") : QStringLiteral("timer"));
    m_statusIcon->setColor(open ? QColor::fromRgba(AppPalette::lilac) : amber);
    // Computed once, so the status line and the send button show the same remaining time.
    const QString remaining = m_state.cooldown.remainingFormatted();
    m_statusTitle->setText(open ? QStringLiteral("صوتك مسموع ورأيك يصنع الفرق")
                                : QStringLiteral("تم تسجيل رسالتك اليوم بنجاح"));
    m_statusLine->setText(open ? QStringLiteral("نسعد باقتراحاتك لتطوير ڤيلمو الميديا، ونحل أي مشكلة تواجهك فوراً.")
                               : QStringLiteral("متبقي لك رسالة جديدة بعد ") + remaining + QStringLiteral("."));
    // The colour changes with the cooldown, so the style is applied again on every run: amber
    // while waiting, the normal text colour otherwise.
    applyTextStyle(m_statusLine, TextStyle{open ? QColor::fromRgba(AppPalette::dialogText) : amber, 12});

    // Builds the full options for one choice. With selectedType "idea", the idea button gets amber
    // and a white label, while the bug button turns grey and subtle. The tap handler copies type,
    // because it outlives this call.
    const auto choice = [this](const QString &type, const QString &label, const QString &icon, QRgb colour) {
        const bool selected = m_state.selectedType == type;
        return AppLuxuryButton::Options{
            .label = label,
            .onTap = [this, type] { selectType(type); },
            .icon = icon,
            .color = selected ? QColor::fromRgba(colour) : QColor::fromRgba(AppPalette::grey),
            .labelColor = selected ? std::optional<QColor>(QColor::fromRgba(AppPalette::white)) : std::nullopt,
            .height = 44,
            .isSubtle = !selected,
        };
    };
    m_bugChoice->setOptions(choice(QStringLiteral("bug"), QStringLiteral("بلاغ عن مشكلة"),
                                   QStringLiteral("bug_report"), kRose));
    m_ideaChoice->setOptions(choice(QStringLiteral("idea"), QStringLiteral("فكرة وتطوير"),
                                    QStringLiteral("lightbulb"), AppPalette::amber));

    // Three cases follow: open and idle gives a working button; open and submitting gives the same
    // look with the loading state and no handler; during a cooldown the button is grey, shows the
    // remaining time and has no handler.
    const bool enabled = open && !m_state.isSubmitting;
    m_send->setOptions(AppLuxuryButton::Options{
        .label = open ? QStringLiteral("إرسال للمراجعة الفنية")
                      : QStringLiteral("متاح الإرسال غداً (") + remaining + QStringLiteral(")"),
        .onTap = enabled ? std::function<void()>([this] { startDetached(_confirmAndSubmit(), "sending a message"); })
                         : std::function<void()>(),
        .icon = open ? QStringLiteral("send") : QStringLiteral("lock_clock"),
        .color = open ? violet : QColor::fromRgba(kGreyTop),
        .secondColor = open ? QColor::fromRgba(0xFF6D28D9) : QColor::fromRgba(kGreyBottom),
        .labelColor = QColor::fromRgba(AppPalette::white),
        .isLoading = m_state.isSubmitting,
        .height = 50,
    });

    // Follows the list in the state, so the hint disappears as soon as a load brings at least one
    // message.
    m_emptyBox->setVisible(m_state.myFeedback.isEmpty());
}
