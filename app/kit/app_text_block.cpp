/*
 * Lays out and paints wrapped text with a chosen line height and an optional limit on lines.
 * shownText() first cuts the text to that limit for a given width, then layoutText() breaks it
 * into lines and either measures or draws them. Height calculation and painting take the same two
 * steps, so the space asked for matches what is drawn.
 */
#include "kit/app_text_block.h"

#include "platform/bidi_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

AppTextBlock::AppTextBlock(QString text, TextStyle style, qreal lineHeight, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_lineHeight(lineHeight)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AppTextBlock::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The height may change with the text, so the parent layout has to ask again; update() alone
    // would repaint in the old space.
    updateGeometry();
    update();
}

void AppTextBlock::setMaxLines(int maxLines)
{
    if (maxLines == m_maxLines)
        return;
    m_maxLines = maxLines;
    updateGeometry();
    update();
}

namespace {
// QTextLayout breaks lines only at U+2028, not at "\n"; the swap keeps every index.
QString withLineSeparators(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}
} // namespace

QString AppTextBlock::shownText(qreal width) const
{
    // A limit of 0 or less means unlimited.
    if (m_maxLines <= 0 || width <= 0)
        return m_text;
    // A trial layout that is never drawn: it counts the lines and notes where the last allowed one
    // begins.
    QTextLayout layout(withLineSeparators(m_text), m_style.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int lastStart = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++lines == m_maxLines)
            lastStart = line.textStart();
    }
    layout.endLayout();
    if (lines <= m_maxLines)
        return m_text;
    // The lines before the last allowed one stay; the rest is cut to one line.
    const QString rest = m_text.mid(lastStart).simplified();
    return m_text.left(lastStart) + QFontMetricsF(m_style.font()).elidedText(rest, Qt::ElideRight, width);
}

QString AppTextBlock::displayedText(const QString &text)
{
    return isolateLeftToRightRuns(text);
}

// Returns the total height. Without a painter it only measures; with one it also draws at origin,
// restoring the painter's state afterwards.
qreal AppTextBlock::layoutText(const QString &text, const TextStyle &style, qreal lineHeight, qreal width,
                               Qt::LayoutDirection direction, QPainter *painter, QPointF origin)
{
    const QFont font = style.font();
    QTextLayout layout(withLineSeparators(displayedText(text)), font);
    // The text layout takes physical alignments only.
    QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeading));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A line box of lineHeight times the font size, the glyphs centred in it.
    const qreal box = lineHeight > 0 ? lineHeight * style.size : QFontMetricsF(font).lineSpacing();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(0.0, width));
        // With a size of 14 and a factor of 1.5 each box is 21 high; a line of 17 is moved down by
        // 2. If the box is lower than the line, the offset is negative and neighbouring lines move
        // closer together.
        line.setPosition(QPointF(0, y + (box - line.height()) / 2));
        y += box;
    }
    layout.endLayout();
    if (painter) {
        painter->save();
        painter->setPen(style.color);
        layout.draw(painter, origin);
        painter->restore();
    }
    return y;
}

int AppTextBlock::heightForWidth(int width) const
{
    return int(std::ceil(layoutText(shownText(width), m_style, m_lineHeight, width, layoutDirection())));
}

QSize AppTextBlock::sizeHint() const
{
    // The width the text would need on a single line.
    const int natural = int(std::ceil(QFontMetricsF(m_style.font()).horizontalAdvance(m_text)));
    return QSize(natural, heightForWidth(natural));
}

QSize AppTextBlock::minimumSizeHint() const
{
    // At the largest possible width nothing has to wrap, so this is the least height the text can
    // take. The real height for a narrower width comes from heightForWidth().
    return QSize(0, heightForWidth(QWIDGETSIZE_MAX));
}

void AppTextBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    layoutText(shownText(width()), m_style, m_lineHeight, width(), layoutDirection(), &painter);
}
