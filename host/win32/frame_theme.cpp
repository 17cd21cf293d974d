#include "frame_theme.h"

#include <dwmapi.h>

namespace {

// By number: the SDK headers at hand lack these attributes.
struct FrameAttribute
{
    DWORD number;
    DWORD value;
};

constexpr FrameAttribute frameTheme[] = {
    {20, 1},          // DWMWA_USE_IMMERSIVE_DARK_MODE
    {35, 0x00140B07}, // DWMWA_CAPTION_COLOR, RGB(7, 11, 20)
    {34, 0x0052252B}, // DWMWA_BORDER_COLOR, RGB(43, 37, 82)
    {36, 0x00F0E8E2}, // DWMWA_TEXT_COLOR, RGB(226, 232, 240)
};

} // namespace

void ApplyFrameTheme(HWND frame, WindowAttributeSetter set)
{
    if (!set)
        set = &DwmSetWindowAttribute;
    for (const FrameAttribute &attribute : frameTheme)
        set(frame, attribute.number, &attribute.value, sizeof attribute.value);
}

bool FollowFrameTheme(HWND frame, const MSG &message, WindowAttributeSetter set)
{
    if (message.hwnd != frame || message.message != WM_DWMCOLORIZATIONCOLORCHANGED)
        return false;
    ApplyFrameTheme(frame, set);
    return true;
}
