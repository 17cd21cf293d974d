#include "telegram/telegram_view_parts.h"

#include "kit/app_button_base.h"
#include "kit/app_cards.h"
#include "kit/glass_painting.h"
#include "kit/svg_logo.h"
#include "kit/tap_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

QHBoxLayout *TelegramLayout::bareRow(QWidget *owner, int spacing)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

TelegramHeaderCard TelegramHeaderCard::build(QWidget *leading, QWidget *mark, const QList<QWidget *> &actions)
{
    TelegramHeaderCard header;
    auto *content = new QWidget;
    auto *row = TelegramLayout::bareRow(content, 12);
    row->addWidget(leading);
    auto *texts = new QWidget;
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(4);
    header.heading = plainLabel(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 16, QFont::Bold});
    header.heading->setMinimumWidth(1);
    auto *counts = new QWidget;
    auto *countRow = TelegramLayout::bareRow(counts, 8);
    header.count = plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 60), 12.5});
    countRow->addWidget(header.count);
    countRow->addWidget(mark);
    countRow->addStretch(1);
    textColumn->addWidget(header.heading);
    textColumn->addWidget(counts);
    row->addWidget(texts, 1);
    for (QWidget *action : actions)
        row->addWidget(action);
    AppGlassCard::Options options;
    options.padding = QMargins(14, 12, 14, 12);
    options.accentColor = QColor::fromRgba(TelegramColors::accent);
    options.borderRadius = 18;
    header.card = new AppGlassCard(content, options);
    return header;
}

namespace {

constexpr auto kLogoAsset = ":/assets/icons/telegram-brands-solid-full.svg";

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

// ---------------------------------------------------------------- logo

TelegramLogoBadge::TelegramLogoBadge(int diameter, QWidget *parent) : QWidget(parent), m_diameter(diameter)
{
    const int glow = diameter / 4;
    setFixedSize(diameter + 2 * glow, diameter + 2 * glow);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TelegramLogoBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = QColor::fromRgba(TelegramColors::accent);
    const QRectF circle(QPointF((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0),
                        QSizeF(m_diameter, m_diameter));
    GlassPainting::paintBoxShadows(painter, circle, m_diameter / 2.0,
                                   {{withOpacity(accent, 30), m_diameter / 4.0, 0, QPointF(0, 2)}});
    GlassPainting::paintRoundedBox(painter, circle, m_diameter / 2.0,
                                   GlassPainting::diagonalGradient(circle, {withOpacity(accent, 28),
                                                                            withOpacity(accent, 8)}),
                                   withOpacity(accent, 45), 1.2);
    const qreal logo = m_diameter * 0.56;
    painter.drawPixmap(circle.center() - QPointF(logo / 2, logo / 2),
                       tintedSvgMark(QString::fromLatin1(kLogoAsset), logo, accent, devicePixelRatioF()));
}

// ---------------------------------------------------------------- tab pill

TelegramTabPill::TelegramTabPill(QColor color, QString icon, QString label, std::function<void()> onTap,
                                 QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_icon(std::move(icon)), m_label(std::move(label)),
      m_animation(new QVariantAnimation(this)), m_tap(new TapSurface(this, std::move(onTap)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void TelegramTabPill::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(active ? 1.0 : 0.0);
    if (isVisible())
        m_animation->start();
    else
        m_progress = active ? 1 : 0;
    update();
}

void TelegramTabPill::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

QSize TelegramTabPill::sizeHint() const
{
    const QFontMetricsF metrics(uiFont(12.5, QFont::Bold));
    return QSize(qCeil(metrics.horizontalAdvance(m_label) + 18 + 6 + 28), 36);
}

void TelegramTabPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = box.height() / 2;
    const qreal t = m_progress;
    if (t > 0)
        GlassPainting::paintBoxShadows(painter, box, radius, {{withOpacity(m_color, 22 * t), 10, 0, QPointF(0, 2)}});
    const QColor inactiveFill = withOpacity(AppPalette::slate, 60);
    const QList<QColor> fill{mix(inactiveFill, withOpacity(m_color, 32), t),
                             mix(inactiveFill, withOpacity(m_color, 12), t)};
    GlassPainting::paintRoundedBox(painter, box, radius, GlassPainting::diagonalGradient(box, fill),
                                   mix(withOpacity(AppPalette::lilac, 14), withOpacity(m_color, 70), t), 1.1);
    m_tap->paint(painter, [&] {
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        return path;
    }());

    const QColor grey = QColor::fromRgba(AppPalette::grey);
    const QFont font = uiFont(12.5, t > 0.5 ? QFont::Bold : QFont::Medium);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_label);
    const qreal content = 18 + 6 + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal start = (width() - content) / 2;
    const qreal iconCenter = rtl ? width() - start - 9 : start + 9;
    GlassPainting::paintIcon(painter, QPointF(iconCenter, height() / 2.0), m_icon, 17, mix(grey, m_color, t));
    const QRectF textBox(rtl ? start : start + 24, 0, textWidth + 1, height());
    painter.setFont(font);
    painter.setPen(mix(grey, QColor::fromRgba(AppPalette::white), t));
    painter.drawText(textBox, Qt::AlignCenter, m_label);
}

// ---------------------------------------------------------------- header action

TelegramHeaderAction::TelegramHeaderAction(QColor color, QString icon, std::function<void()> onTap, QString tooltip,
                                           QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_icon(std::move(icon)), m_tap(new TapSurface(this, std::move(onTap)))
{
    setFixedSize(38, 38);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void TelegramHeaderAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    GlassPainting::paintRoundedBox(painter, box, 12,
                                   GlassPainting::diagonalGradient(box, {withOpacity(m_color, 22),
                                                                         withOpacity(m_color, 10)}),
                                   withOpacity(m_color, 40), 1);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    m_tap->paint(painter, clip);
    if (m_mirrored) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    GlassPainting::paintIcon(painter, box.center(), m_icon, 20, m_color);
}

// ---------------------------------------------------------------- progress

TelegramProgressIndicator::TelegramProgressIndicator(QString text, int ringSize, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_ringSize(ringSize), m_spinner(new KitSpinner(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TelegramProgressIndicator::isRunning() const
{
    return m_spinner->isRunning();
}

void TelegramProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spinner->setRunning(true);
}

void TelegramProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spinner->setRunning(false);
}

void TelegramProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal textHeight = m_text.isEmpty() ? 0 : 34;
    const QPointF center(width() / 2.0, (height() - textHeight) / 2.0);
    const qreal s = m_ringSize;
    m_spinner->paint(painter, QRectF(center - QPointF(s / 2, s / 2), QSizeF(s, s)),
                     QColor::fromRgba(TelegramColors::accent), s / 10);
    if (m_text.isEmpty())
        return;
    painter.setFont(uiFont(14, QFont::Medium));
    painter.setPen(withOpacity(AppPalette::white, 70));
    painter.drawText(QRectF(0, center.y() + s / 2 + 14, width(), 22), Qt::AlignCenter, m_text);
}

// ---------------------------------------------------------------- header bar

TelegramHeaderBar::TelegramHeaderBar(QWidget *parent) : QWidget(parent) {}

void TelegramHeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, withOpacity(AppPalette::page, 92));
    fill.setColorAt(1, withOpacity(AppPalette::page, 70));
    painter.fillRect(rect(), fill);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(AppPalette::white, 6));
}

// ---------------------------------------------------------------- empty state

TelegramEmptyState::TelegramEmptyState(QWidget *parent)
    : QWidget(parent), m_label(plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 55), 14}, this))
{
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 96, 24, 24);
    column->addStretch(1);
    column->addWidget(m_label);
    column->addStretch(2);
}

void TelegramEmptyState::setContent(const QString &icon, const QString &text, const QColor &textColor)
{
    m_icon = icon;
    m_label->setText(text);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, textColor);
    m_label->setPalette(palette);
    update();
}

QString TelegramEmptyState::text() const
{
    return m_label->text();
}

void TelegramEmptyState::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainting::paintIcon(painter, QPointF(width() / 2.0, m_label->geometry().top() - 48), m_icon, 72,
                             withOpacity(AppPalette::white, 16));
}

// ---------------------------------------------------------------- lazy grid

TelegramLazyGrid::TelegramLazyGrid(Layout layout, CellFactory factory, QWidget *parent)
    : QScrollArea(parent), m_layout(layout), m_factory(std::move(factory))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(new QWidget);
    widget()->setAutoFillBackground(false); // setWidget turned it on
    AppTheme::styleSlimScrollBar(verticalScrollBar());
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
}

void TelegramLazyGrid::reset(int count)
{
    qDeleteAll(m_cells);
    m_cells.clear();
    m_count = count;
    verticalScrollBar()->setValue(0);
    relayout();
}

QWidget *TelegramLazyGrid::cellAt(int index) const
{
    return m_cells.value(index);
}

QList<int> TelegramLazyGrid::builtIndexes() const
{
    return m_cells.keys();
}

QRect TelegramLazyGrid::contentArea() const
{
    int width = viewport()->width() - m_layout.padding.left() - m_layout.padding.right();
    if (m_layout.maxContentWidth > 0)
        width = qMin(width, m_layout.maxContentWidth);
    const int left = m_layout.padding.left()
        + (viewport()->width() - m_layout.padding.left() - m_layout.padding.right() - width) / 2;
    return QRect(left, m_layout.padding.top(), qMax(0, width), 0);
}

int TelegramLazyGrid::rowHeight() const
{
    if (m_layout.fixedRowHeight > 0)
        return m_layout.fixedRowHeight;
    const int cellWidth = (contentArea().width() - (m_layout.columns - 1) * m_layout.columnSpacing) / m_layout.columns;
    return qMax(1, qRound(cellWidth / m_layout.cellAspect));
}

QRect TelegramLazyGrid::cellRect(int index) const
{
    const QRect area = contentArea();
    const int cellWidth = (area.width() - (m_layout.columns - 1) * m_layout.columnSpacing) / m_layout.columns;
    const int row = index / m_layout.columns;
    int column = index % m_layout.columns;
    if (layoutDirection() == Qt::RightToLeft)
        column = m_layout.columns - 1 - column;
    return QRect(area.left() + column * (cellWidth + m_layout.columnSpacing),
                 area.top() + row * (rowHeight() + m_layout.rowSpacing), cellWidth, rowHeight());
}

void TelegramLazyGrid::relayout()
{
    const int rows = (m_count + m_layout.columns - 1) / m_layout.columns;
    const int height = rows == 0 ? 0
                                 : m_layout.padding.top() + m_layout.padding.bottom() + rows * rowHeight()
                                       + (rows - 1) * m_layout.rowSpacing;
    widget()->resize(viewport()->width(), height);
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        it.value()->setGeometry(cellRect(it.key()));
    fill();
}

void TelegramLazyGrid::fill()
{
    if (m_count == 0)
        return;
    const int stride = rowHeight() + m_layout.rowSpacing;
    const int top = verticalScrollBar()->value() - m_layout.padding.top();
    const int firstRow = qMax(0, top / stride - 1);
    const int lastRow = (top + viewport()->height()) / stride + 1;
    const int first = firstRow * m_layout.columns;
    const int last = qMin(m_count - 1, (lastRow + 1) * m_layout.columns - 1);
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (m_cells.contains(index))
            continue;
        QWidget *cell = m_factory(index);
        cell->setParent(widget());
        cell->setGeometry(cellRect(index));
        cell->show();
        m_cells.insert(index, cell);
    }
}

void TelegramLazyGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}
