/*
 * Turns a platform name, a duration or a title into what a preview shows or sends: a referer, a
 * time text, a reading direction, the look of a badge. The functions are independent of each other
 * and keep no state. Platform names are compared in lower case and by substring, so a longer name
 * such as "TikTok Video" still finds its platform, and an unknown one gets a defined fallback.
 */
#include "download_confirmation_sheet.h"

#include "app_theme.h"

namespace DownloadConfirmationSheet {

// A missing name is treated as an empty one, which matches nothing and gives no referer.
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

// Gives an empty text for a missing, zero or negative duration. 65 seconds become "01:05"; 3725
// are 1 hour, 2 minutes and 5 seconds, so "01:02:05".
QString formatDuration(std::optional<qint64> seconds)
{
    if (!seconds || *seconds < 1)
        return {};
    // Pads to at least two digits; a larger number isn't cut, so 100 hours keep all three.
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const qint64 hours = *seconds / 3600;
    const qint64 minutes = (*seconds % 3600) / 60;
    const qint64 rest = *seconds % 60;
    if (hours == 0)
        return two(minutes) + QLatin1Char(':') + two(rest);
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
}

Qt::LayoutDirection titleDirection(const QString &title)
{
    int arabic = 0;
    int latin = 0;
    // Walks over whole code points, so a character outside the basic plane counts once and not as
    // two surrogates. Spaces, the digits 0 to 9 and emoji count for neither side.
    for (const char32_t c : title.toUcs4()) {
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF))
            ++arabic;
        else if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
            ++latin;
    }
    // Latin letters need a strict majority. A tie, an empty title or one made only of digits reads
    // right to left.
    return latin > arabic ? Qt::LeftToRight : Qt::RightToLeft;
}

PlatformBadgeStyle platformBadgeStyle(const QString &platformName)
{
    const QString name = platformName.trimmed().toLower();
    const QColor white = QColor::fromRgba(AppPalette::white);
    PlatformBadgeStyle style;
    // Defaults that a branch overrides only where it differs: Instagram, for one, keeps the
    // transparent border, and the label stays white unless a branch recolours it.
    style.labelColor = white;
    style.border = Qt::transparent;
    // The first match wins, so the order of the branches counts. The test for the letter x further
    // down accepts any name that contains one, and a new platform with an x in its name has to be
    // placed before it.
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
        // The fill is a list of colours: three here, two for TikTok and one in the other branches.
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
        // The only branch that leaves markColor as the style was created with.
        style.logoAsset = QStringLiteral(":/assets/icons/telegram-brands-solid-full.svg");
        style.markSize = 13;
        style.fill = {withOpacity(0xFF229ED9, 20)};
        style.border = withOpacity(0xFF229ED9, 45);
    } else {
        // Also reached by an empty or blank name.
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
