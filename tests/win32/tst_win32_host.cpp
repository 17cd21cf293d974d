// The Windows host's own part, run under wine: the UTF-8 conversions, the
// command line as the probe program receives it, the console step in each
// way the program can be started, the COM apartment, the frame theme and the
// resources linked into this executable from the program's resource script.
// Ends with the line "N passed, N failed"; the exit code is 1 on a failure.

#include "com_apartment.h"
#include "frame_theme.h"
#include "win32_text.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int passedChecks = 0;
int failedChecks = 0;

void check(bool ok, const std::string &what, const std::string &detail = {})
{
    if (ok) {
        ++passedChecks;
        std::printf("PASS: %s\n", what.c_str());
    } else {
        ++failedChecks;
        std::printf("FAIL: %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    std::fflush(stdout);
}

std::string quoted(const std::vector<std::string> &texts)
{
    std::string joined = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        joined += (i ? ", \"" : "\"") + texts[i] + "\"";
    return joined + "]";
}

std::wstring folderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring ownPath()
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::wstring currentFolder()
{
    std::wstring folder(32768, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder + L"\\";
}

std::string readFile(const std::wstring &path)
{
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return {};
    std::string bytes;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, read);
    std::fclose(file);
    return bytes;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}

std::string fromHex(const std::string &hex)
{
    if (hex == "-")
        return {};
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The whole screen buffer of this process's console.
std::wstring ownConsoleText()
{
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return {};
    std::wstring text;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
        text.assign(cells, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, text.data(), cells, COORD{0, 0}, &read);
        text.resize(read);
    }
    CloseHandle(output);
    return text;
}

bool contains(const std::wstring &text, const std::string &ascii)
{
    return text.find(std::wstring(ascii.begin(), ascii.end())) != std::wstring::npos;
}

// ---------------------------------------------------------------- the probe

struct ProbeStart
{
    std::wstring mode;
    std::wstring commandLine = L"win32_host_probe.exe";
    DWORD flags = 0;
    HANDLE standardHandles = nullptr; // inheritable; none when null
    bool debugged = false;
};

struct ProbeRun
{
    bool ended = false;
    DWORD exitCode = 0;
    std::vector<std::string> report;
    std::string value(const std::string &key) const
    {
        for (const std::string &line : report) {
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        }
        return {};
    }
};

// The test is the debugger: it lets every event pass until the probe exits.
bool debugUntilExit(DWORD processId)
{
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 120000))
            return false;
        DWORD status = DBG_CONTINUE;
        if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT
            && event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
            status = DBG_EXCEPTION_NOT_HANDLED;
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
            CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
            CloseHandle(event.u.LoadDll.hFile);
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && event.dwProcessId == processId)
            return true;
    }
}

ProbeRun runProbe(const ProbeStart &start)
{
    static const std::wstring probePath = folderOf(ownPath()) + L"win32_host_probe.exe";
    const std::wstring reportPath = currentFolder() + L"probe_report.txt";
    DeleteFileW(reportPath.c_str());
    SetEnvironmentVariableW(L"VELMO_PROBE_MODE", start.mode.c_str());
    SetEnvironmentVariableW(L"VELMO_PROBE_REPORT", reportPath.c_str());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (start.standardHandles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = start.standardHandles;
        startup.hStdOutput = start.standardHandles;
        startup.hStdError = start.standardHandles;
    }
    std::wstring commandLine = start.commandLine;
    PROCESS_INFORMATION process{};
    ProbeRun run;
    const DWORD flags = start.flags | (start.debugged ? DEBUG_ONLY_THIS_PROCESS : 0);
    if (!CreateProcessW(probePath.c_str(), commandLine.data(), nullptr, nullptr, start.standardHandles != nullptr,
                        flags, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start the probe: error %lu\n", GetLastError());
        return run;
    }
    if (start.debugged)
        debugUntilExit(process.dwProcessId);
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
        run.ended = true;
        GetExitCodeProcess(process.hProcess, &run.exitCode);
    } else {
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.report = lines(readFile(reportPath));
    return run;
}

HANDLE inheritableFile(const wchar_t *path, DWORD disposition)
{
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, disposition,
                       0, nullptr);
}

// ---------------------------------------------------------------- the checks

void testWideToUtf8()
{
    struct Case
    {
        const char *name;
        std::wstring input;
        bool none;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"ASCII", L"Velmo Media", false, "Velmo Media"},
        {"Arabic", L"ڤيلمو المَيديا", false, "ڤيلمو المَيديا"},
        {"a surrogate pair", L"\xD83C\xDFAC", false, "\xF0\x9F\x8E\xAC"},
        {"none", L"", true, ""},
        {"empty", L"", false, ""},
        {"a lone high surrogate", L"\xD800", false, ""},
        {"a lone low surrogate between letters", L"a\xDC00z", false, ""},
        {"32,767 units", std::wstring(32767, L'a'), false, std::string(32767, 'a')},
        {"over 32,767 units: the rest is cut", std::wstring(40000, L'a'), false, std::string(32767, 'a')},
    };
    for (const Case &c : cases) {
        const std::string result = WideToUtf8(c.none ? nullptr : c.input.c_str());
        check(result == c.expected, std::string("WideToUtf8: ") + c.name,
              result.size() > 64 ? std::to_string(result.size()) + " bytes" : "\"" + result + "\"");
    }
}

void testCommandLineArguments()
{
    struct Case
    {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no arguments", L"win32_host_probe.exe", {}},
        {"blanks between and around", L"win32_host_probe.exe  one   two\tthree ", {"one", "two", "three"}},
        {"a quoted program name with a blank",
         L"\"C:\\Program Files\\Velmo Media\\corvanta.exe\" \"with blank\" x",
         {"with blank", "x"}},
        {"quotes inside an argument", L"win32_host_probe.exe a\"b c\"d", {"ab cd"}},
        {"backslashes before a quote", L"win32_host_probe.exe a\\\\\"b c\" d\\\"e f\\g h\\\\",
         {"a\\b c", "d\"e", "f\\g", "h\\\\"}},
        {"Arabic", L"win32_host_probe.exe ڤيلمو \"المَيديا - Velmo\"", {"ڤيلمو", "المَيديا - Velmo"}},
        {"a lone surrogate gives an empty text at its place", L"win32_host_probe.exe x \xD800 y a\xDC00z",
         {"x", "", "y", ""}},
        {"an empty argument", L"win32_host_probe.exe \"\" z \"\"", {"", "z", ""}},
    };
    for (const Case &c : cases) {
        ProbeStart start;
        start.mode = L"arguments";
        start.commandLine = c.commandLine;
        const ProbeRun run = runProbe(start);
        std::vector<std::string> arguments;
        for (size_t i = 1; i < run.report.size(); ++i)
            arguments.push_back(fromHex(run.report[i]));
        check(run.ended && run.exitCode == 0 && !run.report.empty() && arguments == c.expected,
              std::string("CommandLineArgumentsUtf8: ") + c.name, quoted(arguments));
    }

    ProbeStart start;
    start.mode = L"arguments";
    const ProbeRun run = runProbe(start);
    std::string path = run.report.empty() ? std::string() : run.report.front();
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string name = "\\win32_host_probe.exe";
    check(path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0,
          "ProgramPathUtf8: the probe's own path", path);
}

void testConsole()
{
    // Started detached from the desktop: no console.
    {
        ProbeStart start;
        start.mode = L"console";
        start.flags = DETACHED_PROCESS;
        const ProbeRun run = runProbe(start);
        check(run.ended && run.value("attachment") == "none" && run.value("console") == "no",
              "console: detached, no console", run.value("attachment") + "/" + run.value("console"));
    }
    // Started detached under a debugger (this test): a console of its own
    // with the line in it. Wine's C runtime cannot reopen a stream that had
    // no handle at start, so the probe gets NUL as its standard handles.
    {
        const HANDLE nul = inheritableFile(L"NUL", OPEN_EXISTING);
        ProbeStart start;
        start.mode = L"console";
        start.flags = DETACHED_PROCESS;
        start.standardHandles = nul;
        start.debugged = true;
        const ProbeRun run = runProbe(start);
        CloseHandle(nul);
        check(run.ended && run.value("attachment") == "debug" && run.value("console") == "yes"
                  && run.value("sharers") == "1" && run.value("shown") == "yes",
              "console: detached under a debugger, a new console with its line",
              run.value("attachment") + "/" + run.value("console") + "/" + run.value("sharers") + "/"
                  + run.value("shown"));
    }

    // Started from a console: this test's own, fresh one.
    FreeConsole();
    if (!AllocConsole()) {
        check(false, "console: the test opens a console of its own");
        return;
    }
    {
        ProbeStart start;
        start.mode = L"console";
        const ProbeRun run = runProbe(start);
        const std::string line = run.value("line");
        check(run.ended && !line.empty() && run.value("sharers") == "2" && contains(ownConsoleText(), line),
              "console: from a console, its line there", line + " with " + run.value("sharers") + " processes");
    }
    // Redirected to a file: the line goes to the file, not to the console.
    {
        const std::wstring outputPath = currentFolder() + L"probe_output.txt";
        const HANDLE file = inheritableFile(outputPath.c_str(), CREATE_ALWAYS);
        ProbeStart start;
        start.mode = L"console";
        start.standardHandles = file;
        const ProbeRun run = runProbe(start);
        CloseHandle(file);
        const std::string line = run.value("line");
        // Standard output is in text mode: the line ends in CR LF.
        check(run.ended && !line.empty() && readFile(outputPath) == line + "\r\n",
              "console: redirected to a file, its line in the file", readFile(outputPath));
        check(!line.empty() && !contains(ownConsoleText(), line), "console: redirected, nothing on the console");
    }
}

void testComApartment()
{
    std::thread([] {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        {
            const ComApartment apartment;
            check(SUCCEEDED(apartment.result()), "COM: the apartment is entered");
            const bool singleThreaded = SUCCEEDED(CoGetApartmentType(&type, &qualifier))
                                        && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
            check(singleThreaded, "COM: single-threaded for the run", std::to_string(type));
        }
        check(CoGetApartmentType(&type, &qualifier) == CO_E_NOTINITIALIZED, "COM: left when the run ends");
    }).join();

    std::thread([] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            const ComApartment apartment;
            check(apartment.result() == RPC_E_CHANGED_MODE, "COM: a multi-threaded thread is refused");
        }
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        check(SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && type == APTTYPE_MTA,
              "COM: a refused apartment leaves the thread's own alone");
        CoUninitialize();
    }).join();
}

struct AttributeCall
{
    HWND window;
    DWORD attribute;
    DWORD value;
    DWORD size;
};
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    DWORD copied = 0;
    std::memcpy(&copied, value, std::min<DWORD>(size, sizeof copied));
    attributeCalls.push_back({window, attribute, copied, size});
    return E_NOTIMPL;
}

bool recordedTheme(HWND window)
{
    const AttributeCall expected[] = {
        {window, 20, 1, 4}, {window, 35, 0x00140B07, 4}, {window, 34, 0x0052252B, 4}, {window, 36, 0x00F0E8E2, 4}};
    if (attributeCalls.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const AttributeCall &call = attributeCalls[i];
        if (call.window != expected[i].window || call.attribute != expected[i].attribute
            || call.value != expected[i].value || call.size != expected[i].size)
            return false;
    }
    return true;
}

// The window procedure sees messages as Qt's native event filter does.
LRESULT CALLBACK themedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG msg{window, message, wParam, lParam, 0, {}};
    if (FollowFrameTheme(window, msg, &recordAttribute))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

void testFrameTheme()
{
    const HWND fake = reinterpret_cast<HWND>(0x1234);
    attributeCalls.clear();
    ApplyFrameTheme(fake, &recordAttribute);
    check(recordedTheme(fake), "ApplyFrameTheme: the four attributes by number, in order");

    attributeCalls.clear();
    const MSG other{fake, WM_SETTINGCHANGE, 0, 0, 0, {}};
    const MSG elsewhere{reinterpret_cast<HWND>(0x5678), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0, 0, {}};
    const bool ignored = !FollowFrameTheme(fake, other, &recordAttribute)
                         && !FollowFrameTheme(fake, elsewhere, &recordAttribute);
    check(ignored && attributeCalls.empty(), "FollowFrameTheme: other messages and other windows change nothing");

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = themedWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VelmoThemeTestWindow";
    RegisterClassExW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"ڤيلمو المَيديا", WS_OVERLAPPEDWINDOW, 10, 10,
                                        960, 740, nullptr, nullptr, windowClass.hInstance, nullptr);
    check(window != nullptr, "ApplyFrameTheme: a real frame window");
    if (!window)
        return;
    ApplyFrameTheme(window);
    check(true, "ApplyFrameTheme: the real call returns on a real window");

    attributeCalls.clear();
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0x00FF0000, TRUE);
    check(recordedTheme(window), "ApplyFrameTheme: WM_DWMCOLORIZATIONCOLORCHANGED applies it again");
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

std::wstring versionString(const std::vector<unsigned char> &block, const std::string &translation, const wchar_t *name)
{
    const std::wstring path = L"\\StringFileInfo\\" + std::wstring(translation.begin(), translation.end()) + L"\\" + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return {};
    return std::wstring(static_cast<const wchar_t *>(value), wcsnlen(static_cast<const wchar_t *>(value), length));
}

#pragma pack(push, 2)
struct IconGroupEntry
{
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup
{
    WORD reserved;
    WORD type;
    WORD count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

int iconWidth(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

void testResources()
{
    const std::wstring path = ownPath();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    std::vector<unsigned char> block(size);
    const bool read = size > 0 && GetFileVersionInfoW(path.c_str(), 0, size, block.data());
    check(read, "resources: the version block");
    if (read) {
        WORD *translation = nullptr;
        UINT length = 0;
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length);
        char code[9] = "";
        if (translation && length >= 4)
            std::snprintf(code, sizeof code, "%04X%04X", translation[0], translation[1]);
        const std::string version = VELMO_VERSION_TEXT;
        const struct
        {
            const wchar_t *name;
            std::wstring expected;
        } strings[] = {
            {L"FileVersion", std::wstring(version.begin(), version.end())},
            {L"ProductVersion", std::wstring(version.begin(), version.end())},
            {L"ProductName", L"Velmo Media"},
            {L"FileDescription", L"ڤيلمو المَيديا - Velmo Media"},
            {L"InternalName", L"corvanta"},
            {L"OriginalFilename", L"corvanta.exe"},
        };
        for (const auto &entry : strings) {
            const std::wstring value = versionString(block, code, entry.name);
            check(value == entry.expected, "resources: " + WideToUtf8(entry.name), WideToUtf8(value.c_str()));
        }

        VS_FIXEDFILEINFO *fixed = nullptr;
        const WORD numbers[] = {VELMO_VERSION_NUMBERS};
        const bool hasFixed = VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed;
        check(hasFixed && fixed->dwFileVersionMS == DWORD(MAKELONG(numbers[1], numbers[0]))
                  && fixed->dwFileVersionLS == DWORD(MAKELONG(numbers[3], numbers[2]))
                  && fixed->dwProductVersionMS == fixed->dwFileVersionMS
                  && fixed->dwProductVersionLS == fixed->dwFileVersionLS && fixed->dwFileType == VFT_APP,
              "resources: the numeric version " VELMO_VERSION_TEXT);
    }

    const HMODULE module = GetModuleHandleW(nullptr);
    std::vector<int> sizes;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */)) {
        const auto *group = static_cast<const IconGroup *>(LockResource(LoadResource(module, found)));
        for (WORD i = 0; group && i < group->count; ++i)
            sizes.push_back(group->entries[i].width == 0 ? 256 : group->entries[i].width);
    }
    std::sort(sizes.begin(), sizes.end());
    check(sizes == std::vector<int>{16, 32, 48, 256}, "resources: icon 101 at 16, 32, 48 and 256 px",
          std::to_string(sizes.size()) + " sizes");

    const int small = GetSystemMetrics(SM_CXSMICON);
    const auto smallIcon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, small, GetSystemMetrics(SM_CYSMICON), 0));
    check(iconWidth(smallIcon) == small, "resources: icon 101 at the small size",
          std::to_string(iconWidth(smallIcon)));
    const auto defaultIcon =
        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    check(iconWidth(defaultIcon) == GetSystemMetrics(SM_CXICON), "resources: icon 101 at the default size",
          std::to_string(iconWidth(defaultIcon)));
    const auto largeIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 256, 256, 0));
    check(iconWidth(largeIcon) == 256, "resources: icon 101 at 256 px", std::to_string(iconWidth(largeIcon)));
    for (HICON icon : {smallIcon, defaultIcon, largeIcon}) {
        if (icon)
            DestroyIcon(icon);
    }

    std::string manifest;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */)) {
        const auto *text = static_cast<const char *>(LockResource(LoadResource(module, found)));
        if (text)
            manifest.assign(text, SizeofResource(module, found));
    }
    const char *clauses[] = {
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
        ">PerMonitorV2</dpiAwareness>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
    };
    for (const char *clause : clauses)
        check(manifest.find(clause) != std::string::npos, std::string("resources: the manifest holds ") + clause);
}

} // namespace

int main()
{
    testWideToUtf8();
    testCommandLineArguments();
    testComApartment();
    testFrameTheme();
    testResources();
    testConsole();
    std::printf("%d passed, %d failed\n", passedChecks, failedChecks);
    std::fflush(stdout);
    return failedChecks == 0 ? 0 : 1;
}
