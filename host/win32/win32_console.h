#pragma once

// Where the program's standard output went when it started.
enum class ConsoleAttachment {
    None,   // started from the desktop: no console
    Parent, // started from a console: attached to it
    Debug,  // started under a debugger without a console: a new console of its own
};

// The entry point's first step. Attaches to the parent's console; when there
// is none and a debugger is attached, opens one with AttachDebugConsole.
// Standard output and error that are already redirected to a file or a pipe
// stay where they are; the others are reopened on the console. Must run
// before QApplication: Qt decides once whether its messages go to a console.
ConsoleAttachment AttachHostConsole();

// Gives the program a console of its own and points standard output and
// error at it. False when no console could be created.
bool AttachDebugConsole();
