#pragma once
// The program's command line, acted on before the window would open (see CommandLine):
//
//     if (const auto status = RunCommandLine(argc, argv)) {
//         return *status;
//     }
//
// With no arguments it does nothing and returns nothing: the program opens its window as it
// always has. Otherwise it does what the command line asks (help, version, or an export on Qt's
// offscreen platform, with no window and no display) and returns the exit status: 0 when done,
// 1 when the file could not be written, 2 for a bad command line. Messages go to stderr, one line
// each, prefixed with the program's name; a successful export prints nothing.

#include <optional>

std::optional<int> RunCommandLine(int argc, char** argv);
