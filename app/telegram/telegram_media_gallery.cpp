#include "telegram/telegram_media_gallery.h"

#include "kit/app_button_base.h"
#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/glass_painting.h"
#include "telegram/telegram_view_parts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using TelegramRecords::MediaKind;

namespace {

QColor colour(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

QColor kindColour(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Video:
        return colour(TelegramColors::violet);
    case MediaKind::Photo:
        return colour(TelegramColors::green);
    case MediaKind::Audio:
        return colour(TelegramColors::amber);
    case MediaKind::Other:
        break;
    }
    return colour(TelegramColors::accent);
}

QString kindIcon(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Video:
        return QStringLiteral("movie");
    case MediaKind::Photo:
        return QStringLiteral("image");
    case MediaKind::Audio:
        return QStringLiteral("audiotrack");
    case MediaKind::Other:
        break;
    }
    return QStringLiteral("insert_drive_file");
}

struct KindTab
{
    QString label;
    QString key;
    QRgb colour;
    QString icon;
};

const QList<KindTab> &kindTabs()
{
    static const QList<KindTab> tabs{
        {QStringLiteral("الكل"), QStringLiteral("all"), TelegramColors::accent, QStringLiteral("apps")},
        {QStringLiteral("فيديوهات"), QStringLiteral("video"), TelegramColors::violet, QStringLiteral("movie")},
        {QStringLiteral("صور"), QStringLiteral("photo"), TelegramColors::green, QStringLiteral("image")},
        {QStringLiteral("صوتيات"), QStringLiteral("audio"), TelegramColors::amber, QStringLiteral("audiotrack")},
        {QStringLiteral("مستندات وملفات"), QStringLiteral("doc"), TelegramColors::pink,
         QStringLiteral("insert_drive_file")},
    };
    return tabs;
}

} // namespace

using TelegramLayout::bareRow;

// ---------------------------------------------------------------- preview

TelegramMediaPreview::TelegramMediaPreview(const TelegramMediaItem &item, QWidget *parent)
    : QWidget(parent), m_item(item), m_kind(TelegramRecords::kindOf(item)), m_spinner(new KitSpinner(this))
{
    const QString thumb = TelegramRecords::text(item, QStringLiteral("thumb"));
    m_thumbExists = !thumb.isEmpty() && QFileInfo(thumb).isFile();
    if (m_thumbExists)
        m_thumbnail.load(thumb); // stays null when the file does not decode
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int TelegramMediaPreview::heightForWidth(int width) const
{
    return qRound(width * 21.0 / 32.0);
}

bool TelegramMediaPreview::showsPlayMark() const
{
    return m_kind == MediaKind::Video && m_thumbExists;
}

QString TelegramMediaPreview::badgeText() const
{
    switch (m_kind) {
    case MediaKind::Video:
        return QStringLiteral("فيديو");
    case MediaKind::Photo:
        return QStringLiteral("صورة");
    case MediaKind::Audio:
        return QStringLiteral("صوت");
    case MediaKind::Other:
        break;
    }
    return TelegramRecords::docExtension(m_item);
}

QString TelegramMediaPreview::fallbackCaption() const
{
    return TelegramRecords::flag(m_item, QStringLiteral("is_doc")) ? TelegramRecords::docExtension(m_item) : QString();
}

void TelegramMediaPreview::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_spinner->setRunning(busy);
    update();
}

void TelegramMediaPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, 16, 16);
    painter.setClipPath(clip);
    painter.fillRect(box, colour(0xFF0B1020));
    if (!m_thumbnail.isNull()) {
        const QSizeF scaled = QSizeF(m_thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                          m_thumbnail);
    } else {
        paintFallback(painter, box);
    }
    if (showsPlayMark()) {
        const QRectF mark(box.center() - QPointF(20, 20), QSizeF(40, 40));
        painter.setPen(QPen(withOpacity(AppPalette::white, 60), 1.2));
        painter.setBrush(withOpacity(AppPalette::black, 45));
        painter.drawEllipse(mark);
        GlassPainting::paintIcon(painter, mark.center(), QStringLiteral("play_arrow"), 26, colour(AppPalette::white));
    }
    paintBadge(painter, box);
    if (m_busy) {
        painter.fillRect(box, withOpacity(AppPalette::black, 60));
        m_spinner->paint(painter, QRectF(box.center() - QPointF(13, 13), QSizeF(26, 26)),
                         colour(TelegramColors::accent), 2.6);
    }
}

void TelegramMediaPreview::paintFallback(QPainter &painter, const QRectF &box) const
{
    const QColor tint = kindColour(m_kind);
    const QString caption = fallbackCaption();
    const qreal diameter = qMin<qreal>(56, box.height() * 0.5);
    const QPointF center = box.center() - QPointF(0, caption.isEmpty() ? 0 : 10);
    const QRectF circle(center - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    GlassPainting::paintRoundedBox(painter, circle, diameter / 2,
                                   GlassPainting::diagonalGradient(circle, {withOpacity(tint, 26), withOpacity(tint, 10)}),
                                   withOpacity(tint, 45), 1);
    GlassPainting::paintIcon(painter, circle.center(), kindIcon(m_kind), diameter * 0.5, tint);
    if (caption.isEmpty())
        return;
    painter.setFont(uiFont(12, QFont::Bold));
    painter.setPen(tint);
    painter.drawText(QRectF(box.left(), circle.bottom() + 4, box.width(), 20), Qt::AlignCenter, caption);
}

void TelegramMediaPreview::paintBadge(QPainter &painter, const QRectF &box) const
{
    const QColor tint = kindColour(m_kind);
    const QString text = badgeText();
    const QFont font = uiFont(10.5, QFont::Bold);
    const qreal textWidth = qMin<qreal>(QFontMetricsF(font).horizontalAdvance(text), box.width() * 0.5);
    const qreal width = textWidth + 14 + 4 + 16;
    const QRectF pill(box.right() - 8 - width, box.top() + 8, width, 22);
    GlassPainting::paintRoundedBox(painter, pill, 11, withOpacity(AppPalette::black, 62), withOpacity(tint, 45), 1);
    GlassPainting::paintIcon(painter, QPointF(pill.right() - 8 - 7, pill.center().y()), kindIcon(m_kind), 13, tint);
    painter.setFont(font);
    painter.setPen(tint);
    const QRectF textBox(pill.left() + 8, pill.top(), textWidth, pill.height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignRight,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, textWidth + 0.5));
}

// ---------------------------------------------------------------- tile

TelegramMediaTile::TelegramMediaTile(const TelegramMediaItem &item, bool busy, std::function<void()> onDownload,
                                     QWidget *parent)
    : QWidget(parent), m_onDownload(std::move(onDownload))
{
    m_preview = new TelegramMediaPreview(item);
    m_name = new AppTextBlock(TelegramRecords::presentText(item, QStringLiteral("file_name")).value_or(QStringLiteral("ملف")),
                              TextStyle{colour(AppPalette::white), 13, QFont::Bold});
    m_name->setMaxLines(1);
    m_size = plainLabel(TelegramRecords::text(item, QStringLiteral("size_str")),
                        TextStyle{colour(TelegramColors::pink), 11.5, QFont::Medium});
    m_date = plainLabel(TelegramRecords::shortDate(TelegramRecords::text(item, QStringLiteral("date"))),
                        TextStyle{withOpacity(AppPalette::white, 50), 11.5});
    auto *meta = new QWidget;
    auto *metaRow = bareRow(meta, 6);
    metaRow->addWidget(m_size);
    metaRow->addStretch(1);
    metaRow->addWidget(m_date);
    m_button = new AppLuxuryButton(AppLuxuryButton::Options{});

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_preview);
    auto *below = new QWidget;
    auto *belowColumn = new QVBoxLayout(below);
    belowColumn->setContentsMargins(10, 8, 10, 10);
    belowColumn->setSpacing(6);
    belowColumn->addWidget(m_name);
    belowColumn->addWidget(meta);
    belowColumn->addStretch(1);
    belowColumn->addWidget(m_button);
    column->addWidget(below, 1);

    AppGlassCard::Options card;
    card.borderRadius = 16;
    auto *glass = new AppGlassCard(content, card);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(glass);
    m_busy = !busy;
    setBusy(busy);
}

void TelegramMediaTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_preview->setFixedHeight(m_preview->heightForWidth(width()));
}

void TelegramMediaTile::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_preview->setBusy(busy);
    AppLuxuryButton::Options options;
    options.label = busy ? QStringLiteral("جاري التحميل...") : QStringLiteral("تحميل");
    options.icon = busy ? QStringLiteral("hourglass_top") : QStringLiteral("download");
    options.color = colour(TelegramColors::accent);
    options.secondColor = colour(TelegramColors::accentDeep);
    options.height = 34;
    options.borderRadius = 10;
    options.isLoading = busy;
    if (!busy)
        options.onTap = m_onDownload;
    m_button->setOptions(options);
}

QString TelegramMediaTile::nameText() const
{
    return m_name->text();
}

QString TelegramMediaTile::sizeText() const
{
    return m_size->text();
}

QString TelegramMediaTile::dateText() const
{
    return m_date->text();
}

// ---------------------------------------------------------------- gallery

const QStringList &TelegramMediaGallery::filterKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const KindTab &tab : kindTabs())
            all.append(tab.key);
        return all;
    }();
    return keys;
}

TelegramMediaGallery::TelegramMediaGallery(Handlers handlers, QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    m_back = new TelegramHeaderAction(colour(AppPalette::white), QStringLiteral("arrow_back"),
                                      [this] { m_handlers.onBack(); }, QStringLiteral("رجوع للقنوات"));
    m_back->setMirrored(true); // back points to the right in right-to-left
    AppBadgePill::Options mark;
    mark.label = QStringLiteral("تنزيل مباشر متاح");
    mark.icon = QStringLiteral("shield");
    mark.color = colour(TelegramColors::green);
    m_directMark = new AppBadgePill(mark);
    m_refresh = new TelegramHeaderAction(colour(TelegramColors::accent), QStringLiteral("refresh"),
                                         [this] { m_handlers.onRefresh(); }, QStringLiteral("تحديث الوسائط"));
    const TelegramHeaderCard headerCard = TelegramHeaderCard::build(m_back, m_directMark, {m_refresh});
    m_heading = headerCard.heading;
    m_count = headerCard.count;
    AppGlassCard *card = headerCard.card;

    auto *tabStrip = new QWidget;
    auto *tabRow = bareRow(tabStrip, 8);
    for (const KindTab &kind : kindTabs()) {
        auto *pill = new TelegramTabPill(colour(kind.colour), kind.icon, kind.label,
                                         [this, key = kind.key] { m_handlers.onFilterChanged(key); });
        pill->setObjectName(QStringLiteral("tab-") + kind.key);
        m_tabs.append(pill);
        tabRow->addWidget(pill);
    }
    tabRow->addStretch(1);
    auto *tabScroll = new QScrollArea;
    tabScroll->setWidget(tabStrip);
    tabScroll->setWidgetResizable(true);
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setFixedHeight(40);
    tabScroll->viewport()->setAutoFillBackground(false);
    tabStrip->setAutoFillBackground(false);

    auto *header = new TelegramHeaderBar;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 10);
    headerColumn->setSpacing(12);
    headerColumn->addWidget(card);
    headerColumn->addWidget(tabScroll);

    TelegramLazyGrid::Layout layout;
    layout.columns = 2;
    layout.rowSpacing = 12;
    layout.columnSpacing = 10;
    layout.cellAspect = 0.7;
    layout.padding = QMargins(16, 14, 16, 20);
    layout.maxContentWidth = 600; // a wide window would stretch the tall tiles far beyond their content
    m_grid = new TelegramLazyGrid(layout, [this](int index) -> QWidget * {
        const TelegramMediaItem item = m_shown.at(index);
        const std::optional<qint64> id = TelegramRecords::messageId(item);
        return new TelegramMediaTile(item, id && m_data.downloadingIds.contains(*id),
                                     [this, item] { m_handlers.onDownload(item); });
    });
    m_loading = new TelegramProgressIndicator(QStringLiteral("جاري استكشاف وسائط القناة..."));
    m_empty = new TelegramEmptyState;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_loading, 1);
    column->addWidget(m_grid, 1);
    column->addWidget(m_empty, 1);
    setData(m_data);
}

void TelegramMediaGallery::setData(const Data &data)
{
    const QString heading = TelegramRecords::presentText(data.dialog, QStringLiteral("title")).value_or(QStringLiteral("الوسائط"));
    m_heading->setText(heading);
    m_count->setText(QString::number(data.items.size()) + QStringLiteral(" عنصر مستكشف"));
    m_directMark->setVisible(TelegramRecords::flag(data.dialog, QStringLiteral("is_restricted")));
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setActive(filterKeys().at(i) == data.filter);

    QList<TelegramMediaItem> shown;
    for (const TelegramMediaItem &item : data.items) {
        if (TelegramRecords::matchesFilter(item, data.filter))
            shown.append(item);
    }
    const bool rebuild = shown != m_shown || data.dialog != m_data.dialog || m_grid->count() != shown.size();
    m_data = data;
    m_shown = shown;
    m_loading->setVisible(data.isLoading);
    m_grid->setVisible(!data.isLoading && !m_shown.isEmpty());
    m_empty->setVisible(!data.isLoading && m_shown.isEmpty());
    if (data.failure.isEmpty())
        m_empty->setContent(QStringLiteral("folder_open"), QStringLiteral("لا توجد وسائط متوفرة في هذه القناة للفلتر المحدد"),
                      withOpacity(AppPalette::white, 55));
    else
        m_empty->setContent(QStringLiteral("error_outline"), data.failure, colour(TelegramColors::red));
    if (rebuild) {
        m_grid->reset(int(m_shown.size()));
        return;
    }
    for (const int index : m_grid->builtIndexes()) {
        const std::optional<qint64> id = TelegramRecords::messageId(m_shown.at(index));
        static_cast<TelegramMediaTile *>(m_grid->cellAt(index))->setBusy(id && m_data.downloadingIds.contains(*id));
    }
}

QString TelegramMediaGallery::heading() const
{
    return m_heading->text();
}

QString TelegramMediaGallery::countText() const
{
    return m_count->text();
}

bool TelegramMediaGallery::showsDirectDownloadMark() const
{
    return m_directMark->isVisibleTo(this);
}

TelegramTabPill *TelegramMediaGallery::tab(const QString &key) const
{
    const qsizetype index = filterKeys().indexOf(key);
    return index < 0 ? nullptr : m_tabs.at(index);
}

TelegramMediaTile *TelegramMediaGallery::tileAt(int index) const
{
    return static_cast<TelegramMediaTile *>(m_grid->cellAt(index));
}
