/*
 * Shows one message in a rounded, tinted box whose colours and glyph depend on whether it is an
 * error. lookFor is the single source of those colours: setStatus takes the glyph and text colours
 * from it, and paintEvent the fill and border, reading the stored m_isError. Setting an empty
 * message hides the widget.
 */
#include "home/download_status_banner.h"

#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr QRgb redAccent = 0xFFFF5252;
constexpr QRgb lightRed = 0xFFFCA5A5;
constexpr qreal radius = 14;
} // namespace

DownloadStatusBanner::Look DownloadStatusBanner::lookFor(bool isError)
{
    if (isError)
        return {withOpacity(redAccent, 12), withOpacity(redAccent, 45), QStringLiteral("error_outline"),
                QColor::fromRgba(redAccent), QColor::fromRgba(lightRed)};
    return {withOpacity(AppPalette::violet, 14), withOpacity(AppPalette::lilac, 40), QStringLiteral("info_outline"),
            QColor::fromRgba(AppPalette::lilac), QColor::fromRgba(AppPalette::white)};
}

DownloadStatusBanner::DownloadStatusBanner(std::function<void()> onClose, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(10);
    // Must come after the layout is installed, since setStatus fetches it through layout(). It
    // creates the glyph and the text, so the close button added next lands at the end.
    setStatus(QString(), false);
    m_close = new AppFieldIconButton({QStringLiteral("close"), std::move(onClose), QStringLiteral("إغلاق"),
                                      withOpacity(AppPalette::white, 60), 18},
                                     this);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    hide();
}

void DownloadStatusBanner::setStatus(const QString &message, bool isError)
{
    const Look look = lookFor(isError);
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The glyph and the text take the look; they are rebuilt only when it changes.
    if (!m_text || isError != m_isError) {
        // Deleting a widget also takes it out of the layout, so positions 0 and 1 are free again
        // in front of the close button. On the first call both pointers are null and the deletes
        // do nothing.
        delete m_icon;
        delete m_text;
        m_icon = new AppFieldIcon(look.icon, look.iconColor, 20, this);
        m_text = new AppTextBlock(message, {look.textColor, 12.5, QFont::DemiBold}, 1.4, this);
        row->insertWidget(0, m_icon, 0, Qt::AlignVCenter);
        row->insertWidget(1, m_text, 1, Qt::AlignVCenter);
    }
    m_message = message;
    m_isError = isError;
    m_text->setText(message);
    setVisible(!message.isEmpty());
    // The box colours come from m_isError at paint time, so a changed state needs a repaint.
    update();
}

void DownloadStatusBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Look look = lookFor(m_isError);
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), radius, look.tint, look.border, 1.1);
}
