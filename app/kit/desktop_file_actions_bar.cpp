/*
 * Builds a wrapping row of three tinted pills that open an item, open its folder and copy its
 * path. The constructor fixes labels, icons and tap handlers from the options, so these have to be
 * complete by then. folderToOpen() and textToCopy() decide what the last two actions work on, a
 * folder path winning over the file path. Both actions are coroutines started from the taps and
 * report through toasts, the folder one only when it fails.
 */
#include "kit/desktop_file_actions_bar.h"

#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "kit/flow_layout.h"
#include "kit/glass_painting.h"
#include "platform/media_file_kind.h"
#include "platform/platform_bridge.h"
#include "platform/detached_task.h"
#include "kit/tap_surface.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr QRgb kOpenColour = 0xFFA78BFA;
constexpr QRgb kFolderColour = 0xFF22D3EE;
constexpr QRgb kCopyColour = 0xFFE2E8F0;
} // namespace

// One tinted pill: the colour at 10% as fill, a 1-px border of it at 35%,
// icon and label in the colour.
class FileActionButton : public QWidget
{
public:
    FileActionButton(QString label, QString icon, QColor colour, bool compact, QWidget *parent)
        : QWidget(parent), m_label(std::move(label)), m_icon(std::move(icon)), m_colour(std::move(colour)),
          m_compact(compact)
    {
        setAccessibleName(m_label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_tap = new TapSurface(this);
    }

    const QString &label() const { return m_label; }
    const QString &icon() const { return m_icon; }
    TapSurface *tap() const { return m_tap; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        // In the compact form a label 60.4 wide gives 2 * 10 + 15 + 6 + 60.4 = 101.4, rounded up
        // to 102. The 6 between icon and label has to match the one in paintEvent(), or the text
        // no longer fits its room.
        const qreal width = padding().width() * 2 + iconSize() + 6 + metrics.horizontalAdvance(m_label);
        const qreal height = padding().height() * 2 + qMax(iconSize(), metrics.height());
        return QSize(qCeil(width), qCeil(height));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        GlassPainting::paintRoundedBox(painter, box, 11, withOpacity(m_colour, 10), withOpacity(m_colour, 35), 1);
        // The tap effect is clipped to the same rounded box, so it stays out of the corners, and
        // is drawn before icon and label so that they lie on top.
        QPainterPath clip;
        clip.addRoundedRect(box, 11, 11);
        m_tap->paint(painter, clip);

        // Icon first in the reading direction, then the label.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // At a width of 100 in the normal size this spans 12 to 88. Left to right, the icon is
        // centred on 20 and the text starts at 34; right to left, the icon is centred on 80 and
        // the text ends at 66.
        const QRectF inner = QRectF(rect()).adjusted(padding().width(), 0, -padding().width(), 0);
        const qreal iconCentreX = rtl ? inner.right() - iconSize() / 2 : inner.left() + iconSize() / 2;
        GlassPainting::paintIcon(painter, QPointF(iconCentreX, inner.center().y()), m_icon, iconSize(), m_colour);
        QRectF text = inner;
        if (rtl)
            text.setRight(inner.right() - iconSize() - 6);
        else
            text.setLeft(inner.left() + iconSize() + 6);
        painter.setFont(labelFont());
        painter.setPen(m_colour);
        painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine, m_label);
    }

private:
    qreal iconSize() const { return m_compact ? 15 : 16; }
    QSizeF padding() const { return m_compact ? QSizeF(10, 7) : QSizeF(12, 9); }
    QFont labelFont() const { return uiFont(m_compact ? 11.5 : 12, QFont::DemiBold); }

    QString m_label;
    QString m_icon;
    QColor m_colour;
    bool m_compact;
    TapSurface *m_tap;
};

DesktopFileActionsBar::DesktopFileActionsBar(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the parent's layout ask heightForWidth(), as the height grows when the buttons wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *flow = new FlowLayout(this, 8, 8);
    const bool compact = m_options.compact;
    // The order counts: the handlers below and buttons() go by position.
    m_buttons = {
        new FileActionButton(openLabel(), openIcon(), QColor::fromRgba(kOpenColour), compact, this),
        new FileActionButton(QStringLiteral("فتح المجلد"), QStringLiteral("folder_open"),
                             QColor::fromRgba(kFolderColour), compact, this),
        new FileActionButton(QStringLiteral("نسخ المسار"), QStringLiteral("content_copy"),
                             QColor::fromRgba(kCopyColour), compact, this),
    };
    for (FileActionButton *button : std::as_const(m_buttons))
        flow->addWidget(button);
    // With neither path the buttons stay in the row but get no handlers.
    if (!isActive())
        return;
    // Without a host handler the open button still takes the tap and does nothing.
    const auto onOpen = m_options.onOpen;
    m_buttons[0]->tap()->setOnTap([onOpen] {
        if (onOpen)
            onOpen();
    });
    // Both run unobserved; each absorbs its own failures.
    m_buttons[1]->tap()->setOnTap([this] { startDetached(openContainingFolder(), "opening a folder"); });
    m_buttons[2]->tap()->setOnTap([this] { startDetached(copyPath(), "copying a path"); });
}

bool DesktopFileActionsBar::isActive() const
{
    return !m_options.path.isEmpty() || !m_options.folderPath.isEmpty();
}

QString DesktopFileActionsBar::openLabel() const
{
    if (!m_options.openLabel.isEmpty())
        return m_options.openLabel;
    return MediaFileKind::isImage(m_options.path) ? QStringLiteral("عرض") : QStringLiteral("تشغيل");
}

QString DesktopFileActionsBar::openIcon() const
{
    if (!m_options.openIcon.isEmpty())
        return m_options.openIcon;
    return MediaFileKind::isImage(m_options.path) ? QStringLiteral("image") : QStringLiteral("play_arrow");
}

QString DesktopFileActionsBar::folderToOpen() const
{
    if (!m_options.folderPath.isEmpty())
        return m_options.folderPath;
    // For a file /a/b/c.mp4 this is /a/b; a relative path is resolved against the current
    // directory.
    if (!m_options.path.isEmpty())
        return QFileInfo(m_options.path).absolutePath();
    return {};
}

QString DesktopFileActionsBar::textToCopy() const
{
    return m_options.folderPath.isEmpty() ? m_options.path : m_options.folderPath;
}

QCoro::Task<> DesktopFileActionsBar::openContainingFolder()
{
    const QString folder = folderToOpen();
    if (folder.isEmpty())
        co_return;
    const QVariantMap arguments{{QStringLiteral("path"), folder}};
    // The bar may be deleted while the call is awaited. After the co_await only locals and this
    // guarded pointer are used, not the members.
    const QPointer<DesktopFileActionsBar> self(this);
    bool opened = false;
    try {
        // A reply that does not equal true and a std::exception both leave opened false and end in
        // the same toast; success shows nothing.
        opened = (co_await PlatformBridge::instance().invoke(QStringLiteral("openFolder"), arguments)) == QVariant(true);
    } catch (const std::exception &) {
    }
    if (!opened && self)
        AppToast::show(self, QStringLiteral("تعذر فتح المجلد، ربما نُقل أو حُذف أو لم يعد قرصه متصلاً"),
                       AppToastOptions::failure());
}

QCoro::Task<> DesktopFileActionsBar::copyPath()
{
    // Nothing is awaited here, so the bar needs no guard as in openContainingFolder().
    const QString text = textToCopy();
    if (text.isEmpty())
        co_return;
    // The same test as in textToCopy(), so the toast names the kind of path that was copied.
    const bool isFolder = !m_options.folderPath.isEmpty();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    AppToast::show(this, isFolder ? QStringLiteral("تم نسخ مسار المجلد إلى الحافظة")
                                  : QStringLiteral("تم نسخ مسار الملف إلى الحافظة"));
}

QList<QWidget *> DesktopFileActionsBar::buttons() const
{
    // Copied into a list of the base type, because the header only declares FileActionButton and
    // callers could not use it as a widget.
    return {m_buttons.cbegin(), m_buttons.cend()};
}

int DesktopFileActionsBar::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}
