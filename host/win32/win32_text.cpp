/*
 * Turns the UTF-16 texts Windows supplies into UTF-8 strings. The argument list and the program
 * path both pass through one converter, which measures first, then fills a buffer of that size,
 * and answers any failure with an empty string.
 */
#include "win32_text.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {
constexpr size_t maxConvertedUnits = 32767;
}

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int units = static_cast<int>(wcsnlen(text, maxConvertedUnits));
    if (units == 0)
        return {};
    // The explicit length leaves out the terminator, so size counts text bytes only.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), size, nullptr, nullptr) == 0)
        return {};
    return utf8;
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int count = 0;
    wchar_t **split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(split[i]));
    // The array and its strings are one block, freed once after all are copied.
    LocalFree(split);
    return arguments;
}

std::string ProgramPathUtf8()
{
    // Long paths can exceed MAX_PATH; the buffer grows until the path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A truncated path returns the full buffer size, so only a smaller length proves it
        // fitted.
        if (length < path.size()) {
            path.resize(length);
            return WideToUtf8(path.c_str());
        }
        // Doubling runs 260, 520 and so on to 33,280, where it gives up.
        if (path.size() >= maxConvertedUnits + 1)
            return {};
        path.resize(path.size() * 2);
    }
}
