#pragma once

#include "kit/app_theme.h"

#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <QList>

#include <functional>

class AppGlassCard;
class KitSpinner;
class QHBoxLayout;
class QLabel;
class TapSurface;

// The colours that carry meaning on the Telegram page.
namespace TelegramColors {
inline constexpr QRgb accent = 0xFF229ED9;     // Telegram marks, channels, the "all" tabs, downloads
inline constexpr QRgb accentDeep = 0xFF1B72A4; // the download button's second colour
inline constexpr QRgb amber = 0xFFF59E0B;      // protected content, audio
inline constexpr QRgb green = 0xFF10B981;      // groups, photos, direct download
inline constexpr QRgb violet = 0xFFA78BFA;     // videos
inline constexpr QRgb pink = 0xFFE879F9;       // documents, sizes
inline constexpr QRgb red = 0xFFEF4444;        // errors and signing out
inline constexpr QRgb failureToast = 0xFFFF5252;
} // namespace TelegramColors

namespace TelegramLayout {
// A row on owner with no margins and that spacing.
QHBoxLayout *bareRow(QWidget *owner, int spacing);
} // namespace TelegramLayout

// The glass card at the top of the chats list and the gallery: a leading
// widget, the heading over the count and its mark, then the actions.
struct TelegramHeaderCard
{
    AppGlassCard *card = nullptr;
    QLabel *heading = nullptr;
    QLabel *count = nullptr;

    static TelegramHeaderCard build(QWidget *leading, QWidget *mark, const QList<QWidget *> &actions);
};

// The Telegram logo on a circle tinted in the accent, with its border and glow.
class TelegramLogoBadge : public QWidget
{
    Q_OBJECT
public:
    explicit TelegramLogoBadge(int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
};

// A tab pill: active, a gradient of its colour with a border and a soft glow,
// the icon in its colour and a white bold label; inactive, a dark slate fill,
// a faint violet border and grey icon and label. The change is animated.
class TelegramTabPill : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 180;

    TelegramTabPill(QColor color, QString icon, QString label, std::function<void()> onTap,
                    QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    QString label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_icon;
    QString m_label;
    bool m_active = false;
    qreal m_progress = 0; // 0 inactive, 1 active
    QVariantAnimation *m_animation;
    TapSurface *m_tap;
};

// A small square action of the page headers, tinted in its colour, with its
// tooltip.
class TelegramHeaderAction : public QWidget
{
    Q_OBJECT
public:
    TelegramHeaderAction(QColor color, QString icon, std::function<void()> onTap, QString tooltip,
                         QWidget *parent = nullptr);

    void setMirrored(bool mirrored) { m_mirrored = mirrored; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_icon;
    bool m_mirrored = false;
    TapSurface *m_tap;
};

// A turning ring in the accent, centred, with an optional line of text under it.
class TelegramProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TelegramProgressIndicator(QString text = {}, int ringSize = 36, QWidget *parent = nullptr);

    bool isRunning() const;
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_text;
    int m_ringSize;
    KitSpinner *m_spinner;
};

// The dark bar across the top of the chats list and the gallery.
class TelegramHeaderBar : public QWidget
{
    Q_OBJECT
public:
    explicit TelegramHeaderBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A large faint icon over a centred text, for lists with nothing to show.
class TelegramEmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit TelegramEmptyState(QWidget *parent = nullptr);

    void setContent(const QString &icon, const QString &text, const QColor &textColor);
    QString icon() const { return m_icon; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    class QLabel *m_label;
};

// A scrolling list or grid that builds only the cells it shows: the cells of
// the rows in view (and one more above and below) exist, the others are made
// when they scroll in and dropped when they scroll out.
class TelegramLazyGrid : public QScrollArea
{
    Q_OBJECT
public:
    struct Layout
    {
        int columns = 1;
        int rowSpacing = 0;
        int columnSpacing = 0;
        int fixedRowHeight = 0;      // when not 0, every row is this tall
        qreal cellAspect = 1;        // otherwise cell width / height
        QMargins padding;
        int maxContentWidth = 0;     // when not 0, the cells stand centred within this width
    };
    using CellFactory = std::function<QWidget *(int index)>;

    TelegramLazyGrid(Layout layout, CellFactory factory, QWidget *parent = nullptr);

    // Drops every cell and shows count cells from the start.
    void reset(int count);
    int count() const { return m_count; }
    // The cell of index while it exists, else null.
    QWidget *cellAt(int index) const;
    QList<int> builtIndexes() const;
    QRect cellRect(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowHeight() const;
    // The cells' area: the viewport less the padding, at most maxContentWidth, centred.
    QRect contentArea() const;
    void relayout();
    void fill();

    Layout m_layout;
    CellFactory m_factory;
    int m_count = 0;
    QMap<int, QWidget *> m_cells;
};
