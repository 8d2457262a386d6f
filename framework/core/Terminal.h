#pragma once
// The standard streams of a program run from a terminal.

#include "framework/core/Types.h"

constexpr int STDIN_STREAM = 0;
constexpr int STDOUT_STREAM = 1;
constexpr int STDERR_STREAM = 2;

// TRUE when the stream is a terminal, so that a line that redraws itself makes sense there.
BOOL AfxIsTerminal(int nStream);
// The terminal's width in columns, or 0 when the stream is no terminal or does not say.
int AfxTerminalWidth(int nStream);
// TRUE when the user's locale (LC_ALL, LC_CTYPE, LANG) encodes characters as UTF-8, so that a
// terminal shows them; otherwise only ASCII is sure to show.
BOOL AfxLocaleIsUtf8();
// Writes all bytes to the stream; nothing is buffered, so a redrawn line shows at once. 0 when
// every byte was written, else the errno of the write that failed.
int AfxWriteStream(int nStream, const char* pData, size_t nCount);

// What AfxReadStream returns when nothing arrived within its wait.
constexpr long long STREAM_WAITED = -2;
// Reads up to nCount bytes from the stream (a pipe, a terminal, a file), waiting at most
// nWaitMillis for the first of them, so that a reader of a stalled pipe can look for a cancel
// between waits. The count read, which may be fewer than asked whenever the writer sent fewer;
// 0 at the end of the stream; STREAM_WAITED when nothing came in time (or a signal came); -1 with
// the errno in nError when the read failed.
long long AfxReadStream(int nStream, void* pData, size_t nCount, int nWaitMillis, int& nError);
