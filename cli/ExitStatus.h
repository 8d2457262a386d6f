#pragma once
// The exit statuses of tarvex-cli, one per way a command can end (listed in --help and the
// manual page).

constexpr int EXIT_FINISHED = 0;       // the command did all it was asked; verify: the set is whole
constexpr int EXIT_NOT_WHOLE = 1;      // verify found the set, or merge --verify the joined file, damaged
constexpr int EXIT_BAD_ARGUMENTS = 2;  // the command line is wrong; nothing was touched
constexpr int EXIT_REFUSED = 3;        // the input was refused by a check before any file was written
constexpr int EXIT_OPEN_FAILED = 4;    // a file that had to be read would not open
constexpr int EXIT_IO_FAILED = 5;      // creating, reading or writing a file failed during the run
constexpr int EXIT_REPAIRABLE = 6;     // verify found the set damaged, and its recovery chips can repair it
constexpr int EXIT_CANCELED = 130;     // a signal cancelled the run; main then ends by that signal
