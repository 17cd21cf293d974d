#pragma once

#include <windows.h>

// DwmSetWindowAttribute's shape, so that a test can record the calls.
using WindowAttributeSetter = HRESULT(WINAPI *)(HWND window, DWORD attribute, LPCVOID value, DWORD size);

// The dark frame: dark mode, caption, border and caption text colours, set in
// this order. Their results are ignored: older Windows lacks some of them and
// keeps its own colours.
void ApplyFrameTheme(HWND frame, WindowAttributeSetter set = nullptr);

// Applies the theme to `frame` again when `message` tells it that the accent
// colour changed, which resets the caption colours. True when it did.
bool FollowFrameTheme(HWND frame, const MSG &message, WindowAttributeSetter set = nullptr);
