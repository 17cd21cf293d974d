#pragma once

#include <string>
#include <vector>

// One UTF-16 text as UTF-8: empty for none, for invalid UTF-16 (a lone
// surrogate) and on any failure. Reads at most 32,767 units, the longest
// command line Windows allows.
std::string WideToUtf8(const wchar_t *text);

// The process's arguments as UTF-8, split by the shell's rules, without the
// program name. An argument that cannot be converted stays as an empty text
// at its place; a command line that cannot be split gives no arguments.
std::vector<std::string> CommandLineArgumentsUtf8();

// The full path of the running program as UTF-8 (empty on failure): the
// program name that QApplication expects first.
std::string ProgramPathUtf8();
