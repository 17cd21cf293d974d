/*
 * Asks whether to go on with a download, in a dialog that shows a card with a preview, a row of
 * facts and a title. The entry function starts a coroutine that builds the card and two buttons,
 * waits for the dialog's answer and then runs at most one of the two callbacks. While it is built,
 * the card turns the options into chips, a referer and a text direction through the helpers at the
 * top. The chips row measures, wraps and paints from one placement routine, so its height, boxes
 * and glows agree.
 */
#include "home/download_confirmation_sheet.h"

#include "platform/bidi_text.h"

#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/fitted_scroll_area.h"
#include "kit/glass_painting.h"
#include "kit/network_image_view.h"
#include "kit/svg_logo.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace DownloadConfirmationSheet {

// Matches a lower-cased part of the name, so "TikTok Video" counts as tiktok. A missing or other
// name gives no referer. The card passes the result along with the preview's address.
std::optional<QString> resolvePreviewReferer(const std::optional<QString> &platformName)
{
    const QString name = platformName.value_or(QString()).toLower();
    if (name.contains(QStringLiteral("pinterest")))
        return QStringLiteral("https://www.pinterest.com/");
    if (name.contains(QStringLiteral("tiktok")))
        return QStringLiteral("https://www.tiktok.com/");
    if (name.contains(QStringLiteral("instagram")))
        return QStringLiteral("https://www.instagram.com/");
    return std::nullopt;
}

// 65 gives "01:05" and 3725 gives "01:02:05". Two digits are a minimum, so 100 hours keep all
// three. A missing, zero or negative duration gives an empty string, which the card takes as a
// sign to leave the duration chip out.
QString formatDuration(std::optional<qint64> seconds)
{
    if (!seconds || *seconds < 1)
        return {};
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const qint64 hours = *seconds / 3600;
    const qint64 minutes = (*seconds % 3600) / 60;
    const qint64 rest = *seconds % 60;
    if (hours == 0)
        return two(minutes) + QLatin1Char(':') + two(rest);
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
}

// Picks the direction by which script has more letters. A tie goes right to left, and so does a
// title of digits or signs alone, where both counts are 0. Five Arabic letters followed by "video"
// are such a tie; one more Latin letter would turn the line left to right.
Qt::LayoutDirection titleDirection(const QString &title)
{
    int arabic = 0;
    int latin = 0;
    // UCS-4 gives whole code points, so a character outside the basic plane is looked at once and
    // not as two surrogates.
    for (const char32_t c : title.toUcs4()) {
        // The Arabic block, its supplement and the two presentation form blocks. Accented Latin
        // letters fall in neither count.
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF))
            ++arabic;
        else if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
            ++latin;
    }
    return latin > arabic ? Qt::LeftToRight : Qt::RightToLeft;
}

// Chooses the look by the first part of the name that matches, so the order of the tests matters.
// Each branch sets either logoAsset or glyph, and paintChip draws the logo when there is one. More
// than one fill colour becomes a horizontal gradient, and a glow is set just for the first three
// platforms. An unknown name ends in the generic branch.
PlatformBadgeStyle platformBadgeStyle(const QString &platformName)
{
    const QString name = platformName.trimmed().toLower();
    const QColor white = QColor::fromRgba(AppPalette::white);
    PlatformBadgeStyle style;
    style.labelColor = white;
    // A branch that sets no border keeps this one, and paintChip then draws no outline because its
    // alpha is 0.
    style.border = Qt::transparent;
    if (name.contains(QStringLiteral("tiktok"))) {
        style.logoAsset = QStringLiteral(":/assets/icons/tiktok-brands-solid-full.svg");
        style.markSize = 13;
        style.markColor = white;
        style.fill = {QColor::fromRgba(0xFF1E2230), QColor::fromRgba(0xFF11141E)};
        style.border = withOpacity(0xFF25F4EE, 40);
        style.glow = withOpacity(0xFF25F4EE, 40);
    } else if (name.contains(QStringLiteral("instagram"))) {
        style.logoAsset = QStringLiteral(":/assets/icons/instagram-brands-solid-full.svg");
        style.markSize = 13;
        style.markColor = white;
        style.fill = {QColor::fromRgba(0xFF833AB4), QColor::fromRgba(0xFFFD1D1D), QColor::fromRgba(0xFFF77737)};
        style.glow = withOpacity(0xFFE1306C, 45);
    } else if (name.contains(QStringLiteral("youtube"))) {
        style.glyph = QStringLiteral("play_arrow");
        style.markSize = 15;
        style.markColor = QColor::fromRgba(0xFFFF4D4D);
        style.fill = {withOpacity(0xFFFF0000, 25)};
        style.border = withOpacity(0xFFFF0000, 50);
        style.glow = withOpacity(0xFFFF0000, 30);
    } else if (name.contains(QLatin1Char('x')) || name.contains(QStringLiteral("twitter"))) {
        // A single x anywhere in the name leads here, so a platform whose name contains that
        // letter needs its test above this one.
        style.logoAsset = QStringLiteral(":/assets/icons/x-solid-full.svg");
        style.markSize = 11;
        style.markColor = white;
        style.fill = {withOpacity(AppPalette::white, 8)};
        style.border = withOpacity(AppPalette::white, 20);
    } else if (name.contains(QStringLiteral("facebook"))) {
        style.glyph = QStringLiteral("facebook");
        style.markSize = 14;
        style.markColor = QColor::fromRgba(0xFF4C9EFF);
        style.fill = {withOpacity(0xFF1877F2, 22)};
        style.border = withOpacity(0xFF1877F2, 50);
    } else if (name.contains(QStringLiteral("snapchat"))) {
        style.logoAsset = QStringLiteral(":/assets/icons/snapchat-brands-solid-full.svg");
        style.markSize = 13;
        style.markColor = QColor::fromRgba(0xFFFFFC00);
        style.fill = {withOpacity(0xFFFFFC00, 18)};
        style.border = withOpacity(0xFFFFFC00, 45);
        style.labelColor = QColor::fromRgba(0xFFFFFC00);
    } else if (name.contains(QStringLiteral("pinterest"))) {
        style.glyph = QStringLiteral("push_pin");
        style.markSize = 14;
        style.markColor = QColor::fromRgba(0xFFFF4757);
        style.fill = {withOpacity(0xFFE60023, 22)};
        style.border = withOpacity(0xFFE60023, 55);
        style.labelColor = QColor::fromRgba(0xFFFF6B81);
    } else if (name.contains(QStringLiteral("telegram"))) {
        style.logoAsset = QStringLiteral(":/assets/icons/telegram-brands-solid-full.svg");
        style.markSize = 13;
        // markColor keeps its default here, and the chip hands it on to paintSvgLogo as it is.
        style.fill = {withOpacity(0xFF229ED9, 20)};
        style.border = withOpacity(0xFF229ED9, 45);
    } else {
        style.glyph = QStringLiteral("public");
        style.markSize = 14;
        style.markColor = QColor::fromRgba(AppPalette::lilac);
        style.fill = {withOpacity(AppPalette::violet, 20)};
        style.border = withOpacity(AppPalette::lilac, 35);
        style.labelColor = QColor::fromRgba(AppPalette::lilac);
    }
    return style;
}

} // namespace DownloadConfirmationSheet

namespace {

using namespace DownloadConfirmationSheet;

// Chips have this one height on each line, and with the gap it sets the distance between lines:
// the second starts at y = 30.
constexpr qreal kChipHeight = 24;
// The least space between neighbours in a line, and the exact space between lines.
constexpr qreal kChipGap = 6;
constexpr qreal kBadgeRadius = 9;

// One pill of the chips row.
struct Chip
{
    QString glyph;
    QString logoAsset;
    qreal markSize = 13;
    // When unset, a glyph takes labelColor instead; a logo gets the unset value passed through.
    std::optional<QColor> markColor;
    QString label;
    QColor labelColor;
    QFont font;
    // The side the mark stands on: right of the label for right to left, left of it otherwise. It
    // is separate from the direction of the row.
    Qt::LayoutDirection direction = Qt::RightToLeft;
    qreal padding = 8;
    qreal markGap = 5;
    QList<QColor> fill;
    QColor border;
    // Painted by the layer beneath the row, not by paintChip, since it reaches outside the chip's
    // box.
    std::optional<QColor> glow;

    // A place of the row that holds nothing.
    bool isEmpty() const { return label.isEmpty() && glyph.isEmpty() && logoAsset.isEmpty(); }
    // Must use the same padding, mark and gap as paintChip, or labels would be cut short or leave
    // a hole. With the defaults, a label 40 wide makes a chip of 16 + 13 + 5 + 40 = 74. An empty
    // place is 0 wide and takes no padding.
    qreal width() const
    {
        return isEmpty() ? 0 : 2 * padding + markSize + markGap + QFontMetricsF(font).horizontalAdvance(label);
    }
};

QFont chipFont(int weight = QFont::DemiBold)
{
    // The colour is left invalid because just the font is taken from the style.
    return TextStyle{QColor(), 11.5, weight}.font();
}

Chip durationChip(const QString &text)
{
    Chip chip;
    chip.glyph = QStringLiteral("schedule");
    chip.markColor = withOpacity(AppPalette::white, 75);
    chip.label = text;
    chip.labelColor = withOpacity(AppPalette::white, 88);
    chip.font = chipFont();
    // Clock digits read left to right, so the mark goes to their left.
    chip.direction = Qt::LeftToRight;
    chip.fill = {withOpacity(AppPalette::white, 7)};
    chip.border = withOpacity(AppPalette::white, 12);
    return chip;
}

Chip imageChip()
{
    const QColor green = QColor::fromRgba(0xFF22C55E);
    Chip chip;
    chip.glyph = QStringLiteral("image");
    chip.markColor = green;
    chip.label = QStringLiteral("صورة");
    chip.labelColor = green;
    chip.font = chipFont(QFont::Bold);
    chip.fill = {withOpacity(green, 14)};
    chip.border = withOpacity(green, 35);
    return chip;
}

// Borrows the colours and direction of the duration chip and changes the glyph.
Chip sizeChip(const QString &text)
{
    // "597.0 KB" reads left to right inside the right-to-left row.
    Chip chip = durationChip(isolatedLeftToRight(text));
    chip.glyph = QStringLiteral("data_usage");
    return chip;
}

Chip platformChip(const QString &name)
{
    const PlatformBadgeStyle style = platformBadgeStyle(name);
    Chip chip;
    chip.glyph = style.glyph;
    chip.logoAsset = style.logoAsset;
    chip.markSize = style.markSize;
    chip.markColor = style.markColor;
    // The label keeps the name's own capitals; lower case is used for matching alone.
    chip.label = name.trimmed();
    chip.labelColor = style.labelColor;
    chip.font = TextStyle{QColor(), 11.5, QFont::Bold, 0.3}.font();
    chip.direction = Qt::RightToLeft;
    chip.padding = 10;
    chip.fill = style.fill;
    chip.border = style.border;
    chip.glow = style.glow;
    return chip;
}

// The duration or image chip at the reading start, the size in the middle
// and the platform badge at the reading end, with the free space between
// them; chips that do not fit move to a further line.
class ChipsRow : public QWidget
{
public:
    explicit ChipsRow(QList<Chip> chips, QWidget *parent = nullptr) : QWidget(parent), m_chips(std::move(chips))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Without this flag a layout would not ask heightForWidth(), and a row that wraps would be
        // given the height of one line.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        QStringList labels;
        // Empty places are left out, so the accessible name has no doubled separators.
        for (const Chip &chip : std::as_const(m_chips)) {
            if (!chip.isEmpty())
                labels.append(chip.label);
        }
        setAccessibleName(labels.join(QStringLiteral(" · ")));
        // Glows are painted on a sibling under the row, because the row's own painting is clipped
        // to its bounds. The layer reaches 12 pixels past each side, and a glow wider than that
        // would be cut off there. The boxes are computed again at paint time, so they follow the
        // current width.
        OverflowLayer::attach(this, OverflowLayer::Stacking::Below, QMargins(12, 12, 12, 12),
                              [this](QPainter &painter, const QRectF &owner) {
                                  const QList<QRectF> boxes = placed(width());
                                  for (qsizetype i = 0; i < m_chips.size(); ++i) {
                                      if (!m_chips[i].glow)
                                          continue;
                                      GlassPainting::paintBoxShadows(
                                          painter, boxes[i].translated(owner.topLeft()), kBadgeRadius,
                                          {{*m_chips[i].glow, 8, 0, QPointF(0, 2)}});
                                  }
                              });
    }

    const QList<Chip> &chips() const { return m_chips; }

    // The chips' boxes at width, in reading order.
    QList<QRectF> placed(qreal width) const
    {
        QList<QRectF> boxes;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        qsizetype lineStart = 0;
        qreal y = 0;
        while (lineStart < m_chips.size()) {
            qsizetype end = lineStart;
            qreal used = 0;
            while (end < m_chips.size()) {
                const qreal next = used + (end > lineStart ? kChipGap : 0) + m_chips[end].width();
                // The first chip of a line is taken however wide it is, which keeps the outer loop
                // moving. An empty place never starts a new line. At width 200, chips of 60, 90
                // and 80 break before the third, since 242 is too much.
                if (end > lineStart && next > width && !m_chips[end].isEmpty())
                    break;
                used = next;
                ++end;
            }
            const qsizetype count = end - lineStart;
            // A lone chip has no neighbour to be spaced from and stays at the reading start; the
            // test also avoids dividing by zero. qMax keeps the gap from shrinking when empty
            // places push used past the width.
            const qreal gap = count > 1 ? kChipGap + qMax<qreal>(0, width - used) / (count - 1) : 0;
            qreal x = 0;
            for (qsizetype i = lineStart; i < end; ++i) {
                // A chip wider than the row is cut to it, and paintChip then elides its label.
                const qreal w = qMin(m_chips[i].width(), width);
                // x counts from the reading start, so it is mirrored for a right-to-left row.
                const qreal left = rtl ? width - x - w : x;
                boxes.append(QRectF(left, y, w, kChipHeight));
                x += w + gap;
            }
            y += kChipHeight + kChipGap;
            lineStart = end;
        }
        return boxes;
    }

    // Adds one gap per chip, one more than the line needs, so at this width the chips stay on a
    // single line.
    QSize sizeHint() const override
    {
        qreal width = 0;
        for (const Chip &chip : m_chips)
            width += chip.width() + kChipGap;
        return {qCeil(width), heightForWidth(qCeil(width))};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QList<QRectF> boxes = placed(width);
        // The last box gives the height even when its place is empty, because empty boxes keep the
        // full chip height. Two lines come to 30 + 24 = 54.
        return boxes.isEmpty() ? 0 : qCeil(boxes.last().bottom());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QList<QRectF> boxes = placed(width());
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            if (!m_chips[i].isEmpty())
                paintChip(painter, m_chips[i], boxes[i]);
        }
    }

private:
    static void paintChip(QPainter &painter, const Chip &chip, const QRectF &box)
    {
        const QBrush fill = chip.fill.size() > 1 ? QBrush(GlassPainting::horizontalGradient(box, chip.fill))
                                                 : QBrush(chip.fill.value(0, Qt::transparent));
        GlassPainting::paintRoundedBox(painter, box, kBadgeRadius, fill, chip.border, chip.border.alpha() ? 1 : 0);
        // The mark first, then the label, in the chip's direction.
        const QRectF inner = box.adjusted(chip.padding, 0, -chip.padding, 0);
        const bool rtl = chip.direction == Qt::RightToLeft;
        const QRectF mark(rtl ? inner.right() - chip.markSize : inner.left(),
                          box.center().y() - chip.markSize / 2, chip.markSize, chip.markSize);
        if (!chip.logoAsset.isEmpty())
            paintSvgLogo(painter, mark, chip.logoAsset, chip.markColor);
        else
            GlassPainting::paintIcon(painter, mark.center(), chip.glyph, chip.markSize,
                                     chip.markColor.value_or(chip.labelColor));
        const QRectF text = rtl ? inner.adjusted(0, 0, -(chip.markSize + chip.markGap), 0)
                                : inner.adjusted(chip.markSize + chip.markGap, 0, 0, 0);
        painter.setFont(chip.font);
        painter.setPen(chip.labelColor);
        // The label was measured to fit exactly, so the extra pixel keeps rounding from eliding a
        // label that has its full width.
        const QString shown = QFontMetricsF(chip.font).elidedText(chip.label, Qt::ElideRight, text.width() + 1);
        // AlignAbsolute makes left and right physical sides. Without it Qt would swap them in a
        // right-to-left layout and push the label over to the wrong end.
        painter.drawText(text, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                         shown);
    }

    QList<Chip> m_chips;
};

// Shared by the placeholder widget and the failed preview, so both look alike. The glyph sits 9
// above the centre to make room for the label: in a box 110 high its centre is at 46 and the label
// runs from 68 to 86.
void paintMediaPlaceholder(QPainter &painter, const QRectF &box, const QString &label)
{
    const QPointF glyphCenter(box.center().x(), box.center().y() - 9);
    GlassPainting::paintIcon(painter, glyphCenter, QStringLiteral("video_collection"), 36,
                             withOpacity(AppPalette::grey, 60));
    const TextStyle style{withOpacity(AppPalette::white, 30), 11};
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(QRectF(box.left() + 8, glyphCenter.y() + 22, box.width() - 16, 18),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
}

// One colour for the placeholder and for the preview's own background.
QColor previewFill()
{
    return withOpacity(AppPalette::slate, 85);
}

// The slate box that stands for a preview there is none of.
class MediaPlaceholder : public QWidget
{
public:
    MediaPlaceholder(QString label, QWidget *parent = nullptr) : QWidget(parent), m_label(std::move(label))
    {
        setFixedHeight(110);
        setAccessibleName(m_label);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box = rect();
        // Rounds just the top corners, by the same 16 as the card, since the details follow
        // directly below.
        painter.setClipPath(NetworkImageView::roundedPath(box, NetworkImageView::Corners::top(16)));
        painter.fillRect(box, previewFill());
        paintMediaPlaceholder(painter, box, m_label);
    }

private:
    QString m_label;
};

} // namespace

// The card of the sheet: the preview on top, the chips row and the title below.
class ConfirmationCard : public QWidget
{
public:
    ConfirmationCard(const std::optional<QString> &thumbnailUrl, const QString &title,
                     const DownloadConfirmationOptions &options, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("confirmationCard"));
        auto *column = new QVBoxLayout(this);
        // There is no side margin here, so the preview reaches the card's edges; the details bring
        // their own margins.
        column->setContentsMargins(0, 0, 0, 12);
        column->setSpacing(0);

        const QString placeholderLabel = options.platformName.value_or(QStringLiteral("معاينة الوسائط"));
        // An address of blanks counts as none and leads to the placeholder.
        const QString address = thumbnailUrl.value_or(QString()).trimmed();
        if (!address.isEmpty()) {
            NetworkImageView::Options preview;
            preview.request = {address, resolvePreviewReferer(options.platformName), 0};
            preview.aspectRatio = 16.0 / 9.0;
            preview.corners = NetworkImageView::Corners::top(16);
            preview.fill = previewFill();
            preview.spinnerSize = 24;
            preview.spinnerColor = QColor::fromRgba(AppPalette::lilac);
            // The label is captured by value because the view may call this long after the
            // constructor has returned.
            preview.paintFailure = [placeholderLabel](QPainter &painter, const QRectF &box) {
                paintMediaPlaceholder(painter, box, placeholderLabel);
            };
            auto *view = new NetworkImageView(preview, this);
            view->setObjectName(QStringLiteral("preview"));
            column->addWidget(view);
        } else {
            auto *placeholder = new MediaPlaceholder(placeholderLabel, this);
            placeholder->setObjectName(QStringLiteral("placeholder"));
            column->addWidget(placeholder);
        }

        auto *details = new QVBoxLayout;
        details->setContentsMargins(12, 12, 12, 0);
        details->setSpacing(10);
        // Three places: the reading start, the middle and the reading end.
        QList<Chip> chips(3);
        // A known duration wins over isImage; the image chip appears just when there is no
        // duration to show.
        const QString duration = formatDuration(options.durationSeconds);
        if (!duration.isEmpty())
            chips[0] = durationChip(duration);
        else if (options.isImage)
            chips[0] = imageChip();
        const QString size = options.fileSize.value_or(QString()).trimmed();
        if (!size.isEmpty())
            chips[1] = sizeChip(size);
        const QString platform = options.platformName.value_or(QString()).trimmed();
        if (!platform.isEmpty())
            chips[2] = platformChip(platform);
        // With no facts at all the row is not created, so the details layout leaves no spacing for
        // it.
        if (std::any_of(chips.cbegin(), chips.cend(), [](const Chip &chip) { return !chip.isEmpty(); })) {
            auto *row = new ChipsRow(chips, this);
            row->setObjectName(QStringLiteral("chips"));
            details->addWidget(row);
        }
        QString shownTitle = title.trimmed();
        if (shownTitle.isEmpty())
            shownTitle = QStringLiteral("ملف وسائط جاهز للتحميل");
        auto *titleLine =
            new AppTextBlock(shownTitle, TextStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::DemiBold}, 1.35, this);
        titleLine->setObjectName(QStringLiteral("title"));
        // Set from shownTitle, not title, so the Arabic fallback text is judged by its own letters
        // and runs right to left.
        titleLine->setMaxLines(2);
        // Its direction follows its script, not the page's.
        titleLine->setLayoutDirection(titleDirection(shownTitle));
        details->addWidget(titleLine);
        column->addLayout(details);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        GlassPainting::paintRoundedBox(
            painter, box, 16,
            GlassPainting::diagonalGradient(box, {withOpacity(0xFF1E293B, 92), withOpacity(0xFF0F172A, 96)}),
            withOpacity(AppPalette::lilac, 22), 1);
    }
};

namespace {

// Parameters are taken by value because the coroutine outlives its caller's frame; references
// would dangle after the first suspension. The context is held weakly and read just before the
// dialog is shown.
QCoro::Task<> runConfirmationSheet(QPointer<QWidget> context, std::function<void()> onCancel,
                                   std::function<void()> onConfirm, std::optional<QString> thumbnailUrl,
                                   QString title, DownloadConfirmationOptions options)
{
    // Stays empty until the dialog answers, and an empty answer ends like a refusal.
    std::optional<bool> answer;
    try {
        auto *card = new ConfirmationCard(thumbnailUrl, title, options);
        auto *body = new FittedScrollArea(card);
        body->setObjectName(QStringLiteral("confirmationBody"));
        // The buttons hold the body weakly, so a tap that comes after it was destroyed passes null
        // to close() and not a dangling pointer.
        QPointer<QWidget> bodyHandle(body);
        auto *cancel = new AppOutlinedButton({QStringLiteral("إلغاء"),
                                              [bodyHandle] { AppDialogs::close(bodyHandle.data(), false); },
                                              QStringLiteral("close"), withOpacity(AppPalette::white, 24),
                                              withOpacity(AppPalette::white, 70), 12, 40});
        cancel->setObjectName(QStringLiteral("cancelButton"));
        AppLuxuryButton::Options download;
        download.label = QStringLiteral("تحميل الآن");
        download.onTap = [bodyHandle] { AppDialogs::close(bodyHandle.data(), true); };
        download.icon = QStringLiteral("download");
        download.color = QColor::fromRgba(AppPalette::violet);
        download.height = 40;
        download.borderRadius = 14;
        auto *confirm = new AppLuxuryButton(download);
        confirm->setObjectName(QStringLiteral("confirmButton"));
        AppDialogOptions dialog;
        dialog.actions = {cancel, confirm};
        const QString icon = QStringLiteral("file_download");
        const QString heading = QStringLiteral("تأكيد التحميل");
        // Suspends here until the dialog is done. The buttons close it with false or true, and
        // that value decides which callback runs.
        answer = co_await AppDialogs::show<bool>(context.data(), body, icon, heading, dialog);
    } catch (...) {
        // A failure while building or showing the dialog counts as no answer, so the caller still
        // hears back through onCancel.
        answer.reset();
    }
    // An empty optional does not equal true, so just an explicit confirmation starts the download.
    // The callbacks run outside the try block, so an exception thrown by onConfirm does not lead
    // to onCancel as well. Either callback may be empty.
    if (answer == true) {
        if (onConfirm)
            onConfirm();
    } else if (onCancel) {
        onCancel();
    }
}

} // namespace

// Returns as soon as the coroutine first suspends, without waiting for the answer. The task is
// dropped on purpose: a QCoro task starts at once and runs on without its handle, so the outcome
// is reported by the callbacks alone.
void showDownloadConfirmationSheet(QWidget *context, std::function<void()> onCancel, std::function<void()> onConfirm,
                                   std::optional<QString> thumbnailUrl, QString title,
                                   DownloadConfirmationOptions options)
{
    runConfirmationSheet(context, std::move(onCancel), std::move(onConfirm), std::move(thumbnailUrl),
                         std::move(title), std::move(options));
}
