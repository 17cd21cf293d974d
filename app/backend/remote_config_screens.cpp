/*
 * Turns remote configuration JSON into two surfaces: a full page that takes the place of all
 * others, and a modal dialog over the current one. RemoteConfigScreens is the way in; it looks up
 * the root navigator from the caller's widget and does nothing when there is none. The
 * constructors read colours, texts and buttons from the JSON with local fallbacks, so absent keys
 * still give a usable surface. Buttons then close the route, open an address or close the window.
 */
#include "backend/remote_config_screens.h"

#include "backend/backend_badge.h"
#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_theme.h"
#include "platform/json_text.h"
#include "services/remote_config_manager.h"

#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

QColor colourOf(const QJsonObject &part, const char *key, QRgb fallback)
{
    return RemoteConfigManager::_parseColor(part.value(QLatin1String(key)), QColor::fromRgba(fallback));
}

// Only a missing or null value gives the fallback. A key that is present with an empty string does
// not, which is why the dialog tests its texts for emptiness.
QString textOf(const QJsonObject &part, const char *key, const QString &fallback = {})
{
    const QJsonValue value = part.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    return jsonValueAsText(value);
}

void closeApp(QWidget *from)
{
    // The path of the window's own close button.
    if (QWidget *window = from->window())
        window->close();
}

QLabel *wrapped(const QString &text, const TextStyle &style)
{
    QLabel *label = plainLabel(text, style);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

RemoteBlockingScreen::RemoteBlockingScreen(const QJsonObject &config, QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background for this widget, so paintEvent() has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A missing or mistyped "dialog" becomes an empty object, and the defaults below then apply.
    const QJsonObject dialog = config.value(QStringLiteral("dialog")).toObject();
    m_background = colourOf(dialog, "background_color", 0xFF0F172A);
    // Every status other than "maintenance", an absent one included, gets the red tone and the
    // block glyph.
    const bool maintenance = config.value(QStringLiteral("app_status")).toString() == QLatin1String("maintenance");
    const QColor tone = QColor::fromRgba(maintenance ? 0xFFFFC107 : 0xFFFF5252);
    m_glyph = maintenance ? QStringLiteral("construction") : QStringLiteral("block");
    auto *badge = new BackendBadge(m_glyph, 64, tone, withOpacity(tone, 15), 112);
    m_title = plainLabel(textOf(dialog, "title", RemoteConfigManager::kMaintenanceTitle),
                         TextStyle{colourOf(dialog, "title_color", 0xFFFFFFFF), 20, QFont::Bold});
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_message = wrapped(textOf(dialog, "message", RemoteConfigManager::kMaintenanceMessage),
                        TextStyle{colourOf(dialog, "message_color", 0xFF9E9E9E), 14});
    m_close = new AppLuxuryButton(AppLuxuryButton::Options{
        .label = QStringLiteral("إغلاق التطبيق"),
        .onTap = [this] { closeApp(this); },
        .color = QColor::fromRgba(0xFF7C3AED),
        .labelColor = QColor::fromRgba(AppPalette::white),
        .height = 50,
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the equal one at the end centre the content vertically.
    column->addStretch(1);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(m_title);
    column->addSpacing(14);
    column->addWidget(m_message);
    column->addSpacing(36);
    if (config.value(QStringLiteral("app_status")).toString() == QLatin1String("update_required")) {
        // Only the first configured button is used here. An empty array gives an undefined value,
        // then an empty object and an empty url, so the update button is left out and m_update is
        // not assigned.
        const QJsonObject button = dialog.value(QStringLiteral("buttons")).toArray().first().toObject();
        const QString url = button.value(QStringLiteral("url")).toString();
        if (!url.isEmpty()) {
            m_update = new AppOutlinedButton(AppOutlinedButton::Options{
                .label = button.value(QStringLiteral("text")).toString(),
                .onTap = [url] { RemoteConfigManager::_openUrl(url); },
                .icon = QStringLiteral("system_update"),
                .height = 46,
            });
            column->addWidget(m_update);
            column->addSpacing(12);
        }
    }
    column->addWidget(m_close);
    column->addStretch(1);
}

void RemoteBlockingScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background);
}

// Only a JSON false locks the dialog. A missing key, the string "false" or the number 0 all leave
// it cancellable.
bool RemoteDynamicDialog::isCancellable(const QJsonObject &dialog)
{
    const QJsonValue value = dialog.value(QStringLiteral("is_cancellable"));
    return !value.isBool() || value.toBool();
}

ModalRouteOptions RemoteDynamicDialog::routeOptions(const QJsonObject &dialog)
{
    ModalRouteOptions options = AppDialogs::routeOptions();
    options.barrierColor = QColor(0, 0, 0, 166);
    // The same rule decides handleBackRequest(), so a tap outside and the back action agree.
    options.barrierDismissible = isCancellable(dialog);
    return options;
}

RemoteDynamicDialog::RemoteDynamicDialog(const QJsonObject &dialog, QWidget *parent)
    : QWidget(parent), m_cancellable(isCancellable(dialog)), m_border(colourOf(dialog, "border_color", 0xFF8B5CF6))
{
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(420);
    // The height never grows beyond the size hint, so a short dialog stays compact instead of
    // stretching over the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 22);
    column->setSpacing(12);

    if (const std::optional<QString> glyph = RemoteConfigManager::_parseIcon(dialog.value(QStringLiteral("icon")))) {
        const QColor iconColour = colourOf(dialog, "icon_color", 0xFFA78BFA);
        m_icon = new BackendBadge(*glyph, 32, iconColour, QColor::fromRgba(0xFF0C0E1B), 68);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
    }
    // No fallback text here, unlike on the blocking screen: a dialog without a title simply has no
    // title label.
    const QString title = textOf(dialog, "title");
    if (!title.isEmpty()) {
        m_title = wrapped(title, TextStyle{colourOf(dialog, "title_color", 0xFFFFFFFF), 18, QFont::Bold});
        column->addWidget(m_title);
    }
    const QJsonArray features = dialog.value(QStringLiteral("features")).toArray();
    // An entry that is not an object still makes a tile, with empty texts and the default glyph,
    // and it is counted too.
    for (const QJsonValue &entry : features) {
        const QJsonObject feature = entry.toObject();
        auto *tile = new QWidget;
        tile->setAutoFillBackground(true);
        QPalette palette = tile->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(0xFF131528));
        tile->setPalette(palette);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        const QString glyph =
            RemoteConfigManager::_parseIcon(feature.value(QStringLiteral("icon"))).value_or(QStringLiteral("auto_awesome"));
        row->addWidget(new BackendBadge(glyph, 18, m_border, withOpacity(m_border, 16), 34), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *featureTitle = plainLabel(textOf(feature, "title"), TextStyle{Qt::white, 13.5, QFont::Bold});
        featureTitle->setWordWrap(true);
        QLabel *subtitle = plainLabel(textOf(feature, "subtitle"), TextStyle{QColor::fromRgba(0xFF94A3B8), 12});
        subtitle->setWordWrap(true);
        texts->addWidget(featureTitle);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        column->addWidget(tile);
        ++m_features;
    }
    const QString message = textOf(dialog, "message");
    // The message stands in for the feature list: as soon as one feature is configured, the
    // message is not shown.
    if (features.isEmpty() && !message.isEmpty()) {
        m_message = wrapped(message, TextStyle{colourOf(dialog, "message_color", 0xFFCBD5E1), 13.5});
        column->addWidget(m_message);
    }
    const QJsonArray buttons = dialog.value(QStringLiteral("buttons")).toArray();
    if (!buttons.isEmpty())
        column->addSpacing(6);
    for (const QJsonValue &entry : buttons) {
        const QJsonObject button = entry.toObject();
        const QColor fill = colourOf(button, "background_color", 0xFF7C3AED);
        QColor second = fill;
        // Scales the configured alpha instead of replacing it: an opaque fill ends at 0.82, a half
        // transparent one at 0.41.
        second.setAlphaF(fill.alphaF() * 0.82);
        // The click handler keeps its own copy of the button's JSON, as the loop's object is gone
        // by the time of a click.
        auto *widget = new AppLuxuryButton(AppLuxuryButton::Options{
            .label = textOf(button, "text", QStringLiteral("حسناً")),
            .onTap = [this, button] { act(button); },
            .color = fill,
            .secondColor = second,
            .labelColor = colourOf(button, "text_color", 0xFFFFFFFF),
            .height = 46,
        });
        m_buttons.append(widget);
        column->addWidget(widget);
    }
}

// Ignores the request when the dialog is locked. Its own buttons do not look at this flag, so a
// "dismiss" button closes a locked dialog as well.
void RemoteDynamicDialog::handleBackRequest()
{
    if (m_cancellable)
        if (ModalRoute *route = ModalRoute::of(this))
            route->dismiss();
}

// A button without an action dismisses. An action that matches none of the three names does
// nothing and leaves the dialog open.
void RemoteDynamicDialog::act(const QJsonObject &button)
{
    const QString action = textOf(button, "action", QStringLiteral("dismiss"));
    if (action == QLatin1String("dismiss")) {
        if (ModalRoute *route = ModalRoute::of(this))
            route->dismiss();
    } else if (action == QLatin1String("open_url")) {
        const QString url = textOf(button, "url");
        // Without an address the dialog stays open, since closing it would look as if the button
        // had worked.
        if (url.isEmpty())
            return;
        // The route closes before the address is opened. The url is a local copy, so the last call
        // needs neither the dialog nor the button's JSON to be alive.
        if (ModalRoute *route = ModalRoute::of(this))
            route->dismiss();
        RemoteConfigManager::_openUrl(url);
    } else if (action == QLatin1String("exit")) {
        closeApp(this);
    }
}

void RemoteDynamicDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 26, 26);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(0xFF1E1B38));
    fill.setColorAt(0.5, QColor::fromRgba(0xFF131528));
    fill.setColorAt(1, QColor::fromRgba(0xFF0C0E1B));
    painter.fillPath(path, fill);
    // The clip keeps the glow inside the rounded corners. It is lifted again before the border is
    // drawn, otherwise the outer half of the line would be cut off.
    painter.save();
    painter.setClipPath(path);
    // Centred on the middle of the top edge, so only the lower half of the circle is visible. At
    // the full width of 420 px its radius is about 189 px.
    QRadialGradient glow(QPointF(box.center().x(), box.top()), box.width() * 0.45);
    glow.setColorAt(0, withOpacity(m_border, 20));
    glow.setColorAt(1, Qt::transparent);
    painter.fillRect(box, glow);
    painter.restore();
    painter.setPen(QPen(withOpacity(m_border, 45), 1));
    painter.drawPath(path);
}

// True only when the widget is itself one of the navigator's pages; a child inside a page does not
// count, and null gives false.
bool RemoteConfigScreens::isShown(QWidget *context)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    return navigator && navigator->pages().contains(context);
}

// The screen is created only once a navigator is found, so nothing is left without an owner.
// Replacing the pages, instead of opening a route above them, leaves no page to go back to.
void RemoteConfigScreens::showBlockingScreen(QWidget *context, const QJsonObject &config)
{
    if (AppNavigator *navigator = AppDialogs::rootNavigator(context))
        navigator->replaceAll(new RemoteBlockingScreen(config));
}

// The same JSON goes to the widget and to its route options, so both derive the same answer on
// whether it can be cancelled.
void RemoteConfigScreens::showDynamicDialog(QWidget *context, const QJsonObject &dialog)
{
    if (AppNavigator *navigator = AppDialogs::rootNavigator(context))
        navigator->openRoute(new RemoteDynamicDialog(dialog), RemoteDynamicDialog::routeOptions(dialog));
}
