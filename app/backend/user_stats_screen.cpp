/*
 * Builds the statistics page once and then only rewrites the texts of its labels. The constructor
 * lays out the cards, shows the spinner and starts the first load; a pull on the scroll area runs
 * the same load again. That load asks the platform for the device id, reads the row with that id
 * from the backend and merges what it finds into m_state. applyState() then copies m_state into
 * the labels and picks the visible page, so a new number needs a place in both the merge and
 * applyState(). Platform counts and their cards are tied together by key text alone.
 */
#include "backend/user_stats_screen.h"

#include "backend/backend_badge.h"
#include "kit/app_cards.h"
#include "kit/app_refresh_scroll_area.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/glyph_label.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/backend_values.h"
#include "services/number_helper.h"
#include "services/platform_stats.h"
#include "services/supabase_service.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace BackendValues;

namespace {

struct PlatformCard
{
    // Matched exactly, case included, against the names in platformCounts, so a spelling that
    // differs from startKeys() would leave the card at zero. It is read as Latin-1.
    const char *key;
    QString name;
    // Written as 0xAARRGGBB and read with fromRgba(), which honours the alpha byte: without the
    // leading FF the colour would be transparent.
    QRgb colour;
    QString glyph;  // an icon of the font, or
    QString asset;  // an SVG asset
    // Matters only for an SVG asset; the icon of a font card is painted white whatever this says.
    bool tintWhite;
};

// The cards in the order they fill the grid. The list is made on the first call and shared after
// that.
const QList<PlatformCard> &platformCards()
{
    static const QList<PlatformCard> cards{
        {"YouTube", QStringLiteral("يوتيوب"), 0xFFFF0000, QStringLiteral("play_arrow"), {}, true},
        {"TikTok", QStringLiteral("تيك توك"), 0xFF25F4EE, {}, QStringLiteral(":/assets/icons/tiktok-brands-solid-full.svg"), true},
        {"Instagram", QStringLiteral("إنستغرام"), 0xFFE1306C, {}, QStringLiteral(":/assets/icons/instagram-brands-solid-full.svg"), true},
        {"Facebook", QStringLiteral("فيسبوك"), 0xFF1877F2, {}, QStringLiteral(":/assets/icons/facebook-messenger-brands-solid-full.svg"), true},
        {"X / Twitter", QStringLiteral("منصة إكس"), 0xFFE2E8F0, {}, QStringLiteral(":/assets/icons/x-solid-full.svg"), true},
        {"Telegram", QStringLiteral("تيليجرام"), 0xFF229ED9, {}, QStringLiteral(":/assets/icons/telegram-brands-solid-full.svg"), false},
        {"Pinterest", QStringLiteral("بنترست"), 0xFFE60023, QStringLiteral("push_pin"), {}, true},
    };
    return cards;
}

// The keys m_state starts with. Their order differs from that of the cards, which does no harm
// because applyState() looks counts up by key and not by position.
const QStringList &startKeys()
{
    static const QStringList keys{QStringLiteral("YouTube"),     QStringLiteral("TikTok"),
                                  QStringLiteral("Instagram"),   QStringLiteral("Facebook"),
                                  QStringLiteral("X / Twitter"), QStringLiteral("Pinterest"),
                                  QStringLiteral("Telegram")};
    return keys;
}

// A left-to-right value (a size, a speed, a platform name with its count)
// kept in its own order inside the right-to-left page.
QString isolated(const QString &value)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without the pair, the Arabic
    // around the value could move the unit to the other side of its number.
    return QChar(0x2066) + value + QChar(0x2069);
}

// A value of either direction (a platform name, "صور TikTok"), isolated by its
// first strong letter.
QString firstStrongIsolated(const QString &value)
{
    // U+2068 lets the text choose its own direction: "-- MB/s" runs left to right because its
    // first strong letter is M, while an Arabic name runs right to left.
    return QChar(0x2068) + value + QChar(0x2069);
}

QString videos(qint64 count)
{
    return NumberHelper::format(count) + QStringLiteral(" فيديو");
}

// A bold white value that shrinks its font until the text fits its width.
class FittedValue : public QLabel
{
public:
    FittedValue(qreal size) : m_size(size)
    {
        setTextFormat(Qt::PlainText);
        applyTextStyle(this, TextStyle{QColor::fromRgba(AppPalette::white), size, QFont::Bold});
        // The width comes from the layout and not from the text. Otherwise a long value would
        // widen its tile instead of shrinking its font.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setValue(const QString &text)
    {
        setText(text);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // A value may be set before the layout has given the label its width, and the width
        // changes with the window, so the fit is repeated on each resize.
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // Starts from the full size each time, so a shorter text or a wider label gets its large
        // font back. From 20 the loop tries 19.5, 19 and so on, and stops at 9 even if the text is
        // still too wide.
        qreal size = m_size;
        QFont font = uiFont(size, QFont::Bold);
        while (size > 9 && QFontMetricsF(font).horizontalAdvance(text()) > width()) {
            size -= 0.5;
            font = uiFont(size, QFont::Bold);
        }
        setFont(font);
    }

    qreal m_size;
};

QLabel *greyLine(const QString &text, qreal size)
{
    auto *label = plainLabel(text, TextStyle{QColor::fromRgba(AppPalette::grey), size});
    // Lets the label be narrower than its text, so that a long caption doesn't push its card
    // wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget *glassCard(QWidget *child, qreal radius = 20, std::optional<QColor> accent = std::nullopt)
{
    return new AppGlassCard(child, AppGlassCard::Options{
                                       .padding = QMargins(16, 16, 16, 16),
                                       .borderRadius = radius,
                                       .accentColor = accent,
                                   });
}

// One of the two tiles of the summary card: icon, value, label.
QWidget *summaryTile(const QString &glyph, QColor colour, FittedValue *value, const QString &label)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new GlyphLabel(glyph, 24, colour), 0, Qt::AlignLeading);
    column->addWidget(value);
    column->addWidget(greyLine(label, 11));
    return new AppSubCard(box, AppSubCard::Options{.padding = QMargins(12, 12, 12, 12)});
}

} // namespace

UserStatsScreen::UserStatsScreen(QWidget *parent) : QWidget(parent)
{
    // Child widgets inherit this direction, and the layouts mirror with it: the first item of a
    // row stands on the right.
    setLayoutDirection(Qt::RightToLeft);
    // Seeding the keys with zero fixes their place at the head of the list. A later load replaces
    // these counts where they stand and appends unknown platforms behind them.
    for (const QString &key : startKeys())
        m_state.platformCounts.append({key, 0});

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(14);

    // 1. The summary card.
    auto *summary = new QWidget;
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryColumn->setSpacing(16);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new BackendBadge(QStringLiteral("insights"), 22, QColor::fromRgba(AppPalette::white),
                                        QColor::fromRgba(AppPalette::violet), 44));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(QStringLiteral("إحصائياتي ونشاطي"),
                                 TextStyle{QColor::fromRgba(AppPalette::white), 16, QFont::Bold}));
    auto *subtitle = greyLine(QStringLiteral("ملخص التحميلات وحجم البيانات المحفوظة على هذا الجهاز"), 11);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    heading->addLayout(titles, 1);
    summaryColumn->addLayout(heading);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // Kept as FittedValue here for summaryTile(); the members hold them as plain QLabel pointers
    // because the class is local to this source file.
    auto *total = new FittedValue(20);
    auto *data = new FittedValue(20);
    m_totalValue = total;
    m_dataValue = data;
    tiles->addWidget(summaryTile(QStringLiteral("video_library"), QColor::fromRgba(AppPalette::lilac), total,
                                 QStringLiteral("إجمالي التنزيلات")),
                     1);
    tiles->addWidget(summaryTile(QStringLiteral("data_usage"), QColor::fromRgba(0xFF38BDF8), data,
                                 QStringLiteral("البيانات المستهلكة")),
                     1);
    summaryColumn->addLayout(tiles);
    column->addWidget(glassCard(summary, 22));

    // 2. Favourite platform and speed.
    const auto infoCard = [](const QString &glyph, QRgb colour, const QString &label, AppTextBlock *value) {
        auto *box = new QWidget;
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(8);
        boxColumn->addWidget(new BackendBadge(glyph, 20, QColor::fromRgba(colour),
                                              withOpacity(colour, 15), 40),
                             0, Qt::AlignLeading);
        boxColumn->addWidget(greyLine(label, 11));
        boxColumn->addWidget(value);
        return glassCard(box);
    };
    const TextStyle valueStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold};
    m_favoriteValue = new AppTextBlock(QString(), valueStyle);
    m_speedValue = new AppTextBlock(QString(), valueStyle);
    // These two values are cut at one line, unlike the summary values, which shrink to fit.
    for (AppTextBlock *value : {m_favoriteValue, m_speedValue}) {
        value->setMaxLines(1);
        // The card's width decides, not the text's: a long text is cut.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(infoCard(QStringLiteral("auto_awesome"), 0xFFA855F7, QStringLiteral("المنصة الأكثر استخداماً"),
                             m_favoriteValue),
                    1);
    pair->addWidget(infoCard(QStringLiteral("speed"), 0xFFF59E0B, QStringLiteral("متوسط سرعة التنزيل"), m_speedValue),
                    1);
    column->addLayout(pair);

    // 3. The section heading.
    auto *section = new QHBoxLayout;
    section->setSpacing(8);
    // A badge without a glyph, used as a small lilac bullet before the heading.
    section->addWidget(new BackendBadge(QString(), 0, Qt::transparent, QColor::fromRgba(AppPalette::lilac), 8),
                       0, Qt::AlignVCenter);
    section->addWidget(plainLabel(QStringLiteral("توزيع التحميلات حسب المنصات"),
                                  TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold}),
                       1);
    column->addLayout(section);

    // 4. The platform cards, two a row.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    for (const PlatformCard &card : platformCards()) {
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const QColor colour = QColor::fromRgba(card.colour);
        // The asset decides: the glyph is used only when no asset is given. Telegram is the one
        // asset card that passes no tint.
        row->addWidget(card.asset.isEmpty()
                           ? new BackendBadge(card.glyph, 20, QColor::fromRgba(AppPalette::white), colour, 40)
                           : BackendBadge::withAsset(card.asset,
                                                     card.tintWhite ? std::optional<QColor>(Qt::white) : std::nullopt,
                                                     20, colour, 40));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(greyLine(card.name, 11));
        auto *value = plainLabel(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold});
        texts->addWidget(value);
        row->addLayout(texts, 1);
        // Remembers the label under its key; applyState() and platformValue() find it through this
        // list.
        m_platformValues.append({QString::fromLatin1(card.key), value});
        auto *cardWidget = new AppGlassCard(box, AppGlassCard::Options{.padding = QMargins(12, 12, 12, 12),
                                                                       .borderRadius = 18});
        // Two cards a row: index 2 goes to row 1, column 0, and index 6, the last, to row 3,
        // column 0, where it stands alone on the right.
        grid->addWidget(cardWidget, index / 2, index % 2);
        ++index;
    }
    column->addLayout(grid);
    column->addStretch(1);

    m_scroll = new AppRefreshScrollArea(content, [this] { return _loadUserStats(); });
    m_spinner = new AppProgressIndicator(QColor::fromRgba(AppPalette::lilac), 40);
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // applyState() selects these pages by number, so the spinner has to be added first (0) and the
    // scroll area second (1).
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_scroll);

    // Has to wait until the stack and all value labels exist, since it writes to each of them. It
    // shows the spinner, as loading starts out true.
    applyState();
    // A constructor can't await. The QCoro task begins running at the call itself, so the widgets
    // must be complete by now.
    startDetached(_loadUserStats(), "loading the statistics page");
}

// Exactly 1024 already counts as GB, and 1536 is formatted as 1.5 GB. There is no larger unit:
// 2097152 MB becomes 2048 GB.
QString UserStatsScreen::_formatDataSize(double megabytes)
{
    if (megabytes >= 1024)
        return NumberHelper::format(megabytes / 1024) + QStringLiteral(" GB");
    return NumberHelper::format(megabytes) + QStringLiteral(" MB");
}

// Returns null for a key that has no card, which includes the extra platforms a row may bring.
QLabel *UserStatsScreen::platformValue(const QString &key) const
{
    for (const auto &[name, label] : m_platformValues) {
        if (name == key)
            return label;
    }
    return nullptr;
}

// Replaces the count of a known key or appends a new one, so each key occurs once in the list.
// Nothing is ever removed.
void UserStatsScreen::setCount(const QString &key, qint64 count)
{
    for (auto &entry : m_state.platformCounts) {
        if (entry.first == key) {
            entry.second = count;
            return;
        }
    }
    m_state.platformCounts.append({key, count});
}

QCoro::Task<> UserStatsScreen::_loadUserStats()
{
    // The screen can be destroyed while the coroutine is suspended. This pointer lives in the
    // coroutine's own frame and turns null then, so it is tested after each co_await before a
    // member is touched.
    const QPointer<UserStatsScreen> self(this);
    QVariant info;
    try {
        info = co_await PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo"));
    } catch (const std::exception &) {
        // No device information: the numbers stay as they are.
    }
    if (!self)
        co_return;
    // Anything but a map, including the empty value left by a failed call, gives an empty id. The
    // request is then skipped, but the code below still ends the loading state.
    const QString id = info.typeId() == QMetaType::QVariantMap
        ? platformValueAsText(info.toMap().value(QStringLiteral("id")))
        : QString();
    if (!id.isEmpty()) {
        // The id is encoded so that a character such as & stays part of the value and can't start
        // another query parameter.
        const std::optional<QJsonValue> reply = co_await SupabaseService::get(
            SupabaseService::restBaseUrl() + QStringLiteral("/devices?id=eq.") + SupabaseService::encodeComponent(id.trimmed())
            + QStringLiteral("&select=total_downloads,total_downloaded_mb,saved_statuses_count,favorite_platform,"
                             "avg_download_speed,platform_stats,quick_downloads_count,in_app_downloads_count"));
        if (!self)
            co_return;
        // The answer is a list of rows, of which the first is used. An empty list or no reply
        // leaves the state as it was.
        if (reply && reply->isArray() && !reply->toArray().isEmpty() && reply->toArray().first().isObject()) {
            const QJsonObject row = reply->toArray().first().toObject();
            // Each field is taken over only when its reader yields a value, so a field that can't
            // be read keeps its earlier number or text.
            if (const auto total = truncatedInteger(row.value(QStringLiteral("total_downloads"))))
                m_state.totalDownloads = *total;
            if (const auto mb = real(row.value(QStringLiteral("total_downloaded_mb"))))
                m_state.totalDownloadedMb = *mb;
            if (const auto favourite = text(row.value(QStringLiteral("favorite_platform"))))
                m_state.favoritePlatform = *favourite;
            if (const auto speed = text(row.value(QStringLiteral("avg_download_speed"))))
                m_state.downloadSpeed = *speed;
            // Platforms that the row doesn't name keep their previous count, and those without a
            // card are held in the state but not shown.
            for (const auto &[key, count] : PlatformStats::parseStored(row.value(QStringLiteral("platform_stats"))))
                setCount(key, count);
        }
    }
    // Reached without an id or a usable row too, so the spinner gives way to the starting values.
    // A refresh doesn't set loading back to true, which keeps the page visible meanwhile.
    m_state.loading = false;
    // Comes before the signal, so that listeners find the labels up to date.
    applyState();
    emit loaded();
}

void UserStatsScreen::applyState()
{
    m_stack->setCurrentIndex(m_state.loading ? 0 : 1);
    // The cast holds because the constructor stores FittedValue objects in both members.
    // setValue() is needed here, as a plain setText() would not fit the font again.
    static_cast<FittedValue *>(m_totalValue)->setValue(videos(m_state.totalDownloads));
    static_cast<FittedValue *>(m_dataValue)->setValue(isolated(_formatDataSize(m_state.totalDownloadedMb)));
    m_favoriteValue->setText(firstStrongIsolated(m_state.favoritePlatform));
    m_speedValue->setText(firstStrongIsolated(m_state.downloadSpeed));
    for (const auto &[key, label] : m_platformValues) {
        // A card whose key has no entry shows zero.
        qint64 count = 0;
        for (const auto &[name, value] : m_state.platformCounts) {
            if (name == key)
                count = value;
        }
        label->setText(videos(count));
    }
}
