#pragma once
// The standard streams of a program run from a terminal.

#include "framework/core/Types.h"

constexpr int STDOUT_STREAM = 1;
constexpr int STDERR_STREAM = 2;

// TRUE when the stream is a terminal, so that a line that redraws itself makes sense there.
BOOL AfxIsTerminal(int nStream);
// Writes all bytes to the stream; nothing is buffered, so a redrawn line shows at once.
void AfxWriteStream(int nStream, const char* pData, size_t nCount);
