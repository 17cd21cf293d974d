#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the engine found about the link, beside its preview and title.
struct DownloadConfirmationOptions
{
    std::optional<qint64> durationSeconds; // a chip from 1 second on
    std::optional<QString> fileSize;       // shown as it is
    bool isImage = false;                  // the image chip, when there is no duration
    std::optional<QString> platformName;   // badge, preview Referer, placeholder label
};

// Asks before an ordinary link is downloaded. Returns at once; when the
// dialog has closed exactly one handler runs: onConfirm for "تحميل الآن",
// onCancel for every other way of closing it.
void showDownloadConfirmationSheet(QWidget *context, std::function<void()> onCancel,
                                   std::function<void()> onConfirm, std::optional<QString> thumbnailUrl,
                                   QString title, DownloadConfirmationOptions options = {});

// The sheet's rules, apart from its widgets.
namespace DownloadConfirmationSheet {

// The Referer of the preview request: a site's root address, or none.
std::optional<QString> resolvePreviewReferer(const std::optional<QString> &platformName);

// "00:59", "01:00:00", "100:00:00"; empty below one second.
QString formatDuration(std::optional<qint64> seconds);

// Left to right only when the text holds more Latin letters than Arabic ones.
Qt::LayoutDirection titleDirection(const QString &title);

// The platform badge's mark and colours.
struct PlatformBadgeStyle
{
    QString logoAsset;            // a resource path, or empty for a glyph
    QString glyph;                // icon font glyph when there is no logo
    qreal markSize = 14;
    std::optional<QColor> markColor; // none: the logo in its own colours
    QList<QColor> fill;           // one colour, or the stops of a left-to-right gradient
    QColor border;                // transparent for none
    std::optional<QColor> glow;
    QColor labelColor;

    friend bool operator==(const PlatformBadgeStyle &, const PlatformBadgeStyle &) = default;
};
PlatformBadgeStyle platformBadgeStyle(const QString &platformName);

} // namespace DownloadConfirmationSheet
