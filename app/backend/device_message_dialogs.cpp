/*
 * Builds two dialogs on one shared card: the unban notice and the operators' direct message. The
 * card's constructor sets up the column, the padding and the height calculation, and each dialog
 * then fills that column from top to bottom. Their buttons close the route the dialog lies in, and
 * the value passed there is what the opener receives: none for the notice, true for the message.
 */
#include "backend/device_message_dialogs.h"

#include "backend/backend_badge.h"
#include "kit/app_buttons.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "services/backend_values.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 22;

QLabel *bodyLabel(const QString &text)
{
    auto *label = plainLabel(text, TextStyle{QColor::fromRgba(AppPalette::dialogText), 13});
    label->setWordWrap(true);
    // Leading follows the layout direction, so the text starts at the right in these cards.
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

// The two dialogs share these margins and differ only in whether a tap on the barrier dismisses
// them.
ModalRouteOptions dialogRoute(bool barrierDismissible)
{
    ModalRouteOptions options;
    options.barrierDismissible = barrierDismissible;
    options.margins = QMargins(24, 24, 24, 24);
    return options;
}

} // namespace

DeviceDialogCard::DeviceDialogCard(QColor border, QWidget *parent) : QWidget(parent), m_border(border)
{
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(420);
    // The card paints itself; its texts lie on it without a background.
    setStyleSheet(QStringLiteral("background: transparent;"));
    // The dialogs fetch this layout through layout() and cast it to QVBoxLayout, so its type must
    // stay the same in all of them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(14);
}

QSize DeviceDialogCard::sizeHint() const
{
    // The height depends on how the texts wrap, so it is worked out for the preferred width of
    // 380. The card may still grow to its maximum of 420.
    return QSize(380, heightForWidth(380));
}

int DeviceDialogCard::heightForWidth(int width) const
{
    // The column counts the padding, the gaps and the wrapped labels. A longer message therefore
    // makes the card taller instead of being cut off.
    return layout()->totalHeightForWidth(width);
}

void DeviceDialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), 20, QColor::fromRgba(AppPalette::slate), m_border, 1.5);
}

UnbanDialog::UnbanDialog(QString message, QWidget *parent)
    : DeviceDialogCard(QColor::fromRgba(AppPalette::green), parent)
{
    const QColor green = QColor::fromRgba(AppPalette::green);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new GlyphLabel(QStringLiteral("check_circle"), 28, green));
    heading->addWidget(plainLabel(QStringLiteral("تم إلغاء الحظر بنجاح"),
                                  TextStyle{QColor::fromRgba(AppPalette::white), 16, QFont::Bold}),
                       1);
    m_message = bodyLabel(message);
    // The route is looked up when the button is tapped, because the dialog is not yet on a route
    // while it is being constructed.
    m_continue = new AppLuxuryButton(AppLuxuryButton::Options{
        .label = QStringLiteral("متابعة استخدام التطبيق"),
        .onTap = [this] { ModalRoute::of(this)->close(); },
        .color = green,
        .secondColor = QColor::fromRgba(0xFF059669),
        .labelColor = QColor::fromRgba(AppPalette::white),
        .height = 44,
    });
    // The cast holds because the base constructor has already installed a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addLayout(heading);
    column->addWidget(m_message);
    column->addWidget(m_continue);
}

ModalRouteOptions UnbanDialog::routeOptions()
{
    return dialogRoute(true);
}

AdminMessageDialog::AdminMessageDialog(const QJsonObject &message, QWidget *parent)
    : DeviceDialogCard(QColor::fromRgba(AppPalette::violet), parent)
{
    using BackendValues::textOr;
    QString title = textOr(message.value(QStringLiteral("title"))).trimmed();
    // The title was trimmed first, so a missing title and one of spaces alone both get the default
    // heading.
    if (title.isEmpty())
        title = QStringLiteral("رسالة من الإدارة");
    const QString sentAt = textOr(message.value(QStringLiteral("sent_at"))).trimmed();

    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new BackendBadge(QStringLiteral("campaign"), 22, QColor::fromRgba(AppPalette::white),
                                        QColor::fromRgba(AppPalette::violet), 42));
    m_title = plainLabel(title, TextStyle{QColor::fromRgba(AppPalette::white), 16, QFont::Bold});
    // The title comes from the message and can be long, so it wraps beside the badge.
    m_title->setWordWrap(true);
    heading->addWidget(m_title, 1);

    m_message = bodyLabel(textOr(message.value(QStringLiteral("message"))).trimmed());
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addLayout(heading);
    column->addWidget(m_message);
    // Without a time the whole row is left out and m_sentAt keeps its null.
    if (!sentAt.isEmpty()) {
        auto *time = new QHBoxLayout;
        time->setSpacing(4);
        // Pushes the clock and the time to the far end of the row, which is the left side here.
        time->addStretch(1);
        time->addWidget(new GlyphLabel(QStringLiteral("access_time"), 13, QColor::fromRgba(AppPalette::grey)));
        // The time as the operators wrote it: left to right inside the Arabic card.
        m_sentAt = plainLabel(QChar(0x2066) + sentAt + QChar(0x2069),
                              TextStyle{QColor::fromRgba(AppPalette::grey), 11});
        time->addWidget(m_sentAt);
        column->addLayout(time);
    }
    // The true passed on closing is the value that showAdminDirectMessageDialog waits for and
    // returns.
    m_done = new AppLuxuryButton(AppLuxuryButton::Options{
        .label = QStringLiteral("تم"),
        .onTap = [this] { ModalRoute::of(this)->close(QVariant::fromValue(true)); },
        .color = QColor::fromRgba(0xFF7C3AED),
        .secondColor = QColor::fromRgba(0xFF6D28D9),
        .labelColor = QColor::fromRgba(AppPalette::white),
        .height = 44,
    });
    column->addWidget(m_done);
}

ModalRouteOptions AdminMessageDialog::routeOptions()
{
    // Together with the empty back handler this leaves the button as the dialog's own way out, so
    // its result means the message was acknowledged.
    return dialogRoute(false);
}
