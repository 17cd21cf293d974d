/*
 * Finds a console for the process and points the standard streams at it. Both entry points, on
 * success, go through one helper that leaves streams redirected to a file or pipe alone and clears
 * the C++ stream states.
 */
#include "win32_console.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>

namespace {

bool isRedirected(DWORD standardHandle)
{
    const HANDLE handle = GetStdHandle(standardHandle);
    // A program without a console may have no standard handle at all; that counts as not
    // redirected.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void reopenStandardStreamsOnConsole()
{
    const bool outputReopened = !isRedirected(STD_OUTPUT_HANDLE) && std::freopen("CONOUT$", "w", stdout) != nullptr;
    // If standard error cannot open the console itself, descriptor 2 becomes a duplicate of the
    // output just reopened.
    if (!isRedirected(STD_ERROR_HANDLE) && !std::freopen("CONOUT$", "w", stderr) && outputReopened)
        _dup2(_fileno(stdout), 2);
    // The C++ streams write through the C ones; clear what a write into the
    // void before the console existed may have left set.
    std::ios::sync_with_stdio(true);
    for (std::ostream *stream : {&std::cout, &std::cerr, &std::clog})
        stream->clear();
    for (std::wostream *stream : {&std::wcout, &std::wcerr, &std::wclog})
        stream->clear();
}

} // namespace

bool AttachDebugConsole()
{
    if (!AllocConsole())
        return false;
    reopenStandardStreamsOnConsole();
    return true;
}

ConsoleAttachment AttachHostConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        reopenStandardStreamsOnConsole();
        return ConsoleAttachment::Parent;
    }
    // The debugger test comes first, so an ordinary desktop start creates no console.
    if (IsDebuggerPresent() && AttachDebugConsole())
        return ConsoleAttachment::Debug;
    return ConsoleAttachment::None;
}
