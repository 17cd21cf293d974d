#include "services/share_apps.h"

const QList<ShareApp> &availableShareApps()
{
    static const QList<ShareApp> apps{
        {QStringLiteral("واتساب"), QStringLiteral("com.whatsapp"),
         QStringLiteral("assets/icons/whatsapp-brands-solid-full.svg"), QStringLiteral("chat"), QColor::fromRgba(0xFF25D366)},
        {QStringLiteral("واتساب أعمال"), QStringLiteral("com.whatsapp.w4b"), QStringLiteral("assets/icons/whatsappB.svg"),
         QStringLiteral("business_center"), QColor::fromRgba(0xFF128C7E)},
        {QStringLiteral("تيليجرام"), QStringLiteral("org.telegram.messenger"),
         QStringLiteral("assets/icons/telegram-brands-solid-full.svg"), QStringLiteral("send"), QColor::fromRgba(0xFF229ED9)},
        {QStringLiteral("ماسنـجر"), QStringLiteral("com.facebook.orca"),
         QStringLiteral("assets/icons/facebook-messenger-brands-solid-full.svg"), QStringLiteral("forum"),
         QColor::fromRgba(0xFF0084FF)},
        {QStringLiteral("إنستغرام"), QStringLiteral("com.instagram.android"),
         QStringLiteral("assets/icons/instagram-brands-solid-full.svg"), QStringLiteral("camera_alt"),
         QColor::fromRgba(0xFFE4405F)},
        {QStringLiteral("سناب شات"), QStringLiteral("com.snapchat.android"),
         QStringLiteral("assets/icons/snapchat-brands-solid-full.svg"), QStringLiteral("photo_camera_front"),
         QColor::fromRgba(0xFFFFFC00)},
        {QStringLiteral("فيسبوك"), QStringLiteral("com.facebook.katana"), QString(), QStringLiteral("facebook"),
         QColor::fromRgba(0xFF1877F2)},
        {QStringLiteral("تيك توك"), QStringLiteral("com.zhiliaoapp.musically"),
         QStringLiteral("assets/icons/tiktok-brands-solid-full.svg"), QStringLiteral("music_note"),
         QColor::fromRgba(0xFF111111)},
        {QStringLiteral("إكس"), QStringLiteral("com.twitter.android"), QStringLiteral("assets/icons/x-solid-full.svg"),
         QStringLiteral("alternate_email"), QColor::fromRgba(0xFF000000)},
    };
    return apps;
}
