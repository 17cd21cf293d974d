// The test's stand-in for corvanta: a GUI program that runs the host's start
// steps and writes what it saw to the file named by VELMO_PROBE_REPORT.
//
// VELMO_PROBE_MODE=arguments: one line per CommandLineArgumentsUtf8 entry,
// its UTF-8 bytes in hex ("-" for an empty text), after a line holding the
// program path.
// VELMO_PROBE_MODE=console: the console step, then the line
// "probe line <pid>" on standard output; the report says how the console
// was attached, whether the process has one and whether that console shows
// the line, and how many processes share that console.

#include "win32_console.h"
#include "win32_text.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring environment(const wchar_t *name)
{
    std::wstring value(32767, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::string hex(const std::string &bytes)
{
    if (bytes.empty())
        return "-";
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The whole screen buffer of the console this process is attached to; false
// when it has none.
bool readConsole(std::wstring &text)
{
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
        text.assign(cells, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, text.data(), cells, COORD{0, 0}, &read);
        text.resize(read);
    }
    CloseHandle(output);
    return true;
}

const char *attachmentName(ConsoleAttachment attachment)
{
    switch (attachment) {
    case ConsoleAttachment::None:
        return "none";
    case ConsoleAttachment::Parent:
        return "parent";
    case ConsoleAttachment::Debug:
        return "debug";
    }
    return "?";
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const std::wstring reportPath = environment(L"VELMO_PROBE_REPORT");
    const std::wstring mode = environment(L"VELMO_PROBE_MODE");
    std::vector<std::string> report;

    if (mode == L"arguments") {
        report.push_back(ProgramPathUtf8());
        for (const std::string &argument : CommandLineArgumentsUtf8())
            report.push_back(hex(argument));
    } else if (mode == L"console") {
        const ConsoleAttachment attachment = AttachHostConsole();
        const std::string line = "probe line " + std::to_string(GetCurrentProcessId());
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
        std::wstring shown;
        const bool hasConsole = readConsole(shown);
        const std::wstring wideLine(line.begin(), line.end());
        report.push_back(std::string("attachment=") + attachmentName(attachment));
        report.push_back(std::string("console=") + (hasConsole ? "yes" : "no"));
        DWORD sharers[16];
        report.push_back("sharers=" + std::to_string(hasConsole ? GetConsoleProcessList(sharers, 16) : 0));
        report.push_back(std::string("shown=") + (shown.find(wideLine) != std::wstring::npos ? "yes" : "no"));
        report.push_back("line=" + line);
    } else {
        return 2;
    }

    FILE *file = _wfopen(reportPath.c_str(), L"wb");
    if (!file)
        return 3;
    for (const std::string &entry : report)
        std::fprintf(file, "%s\n", entry.c_str());
    std::fclose(file);
    return 0;
}
