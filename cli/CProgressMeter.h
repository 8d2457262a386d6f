#pragma once
// The progress line of a run on standard error, redrawn in place: percent, MiB/s, time left and
// which chip is being copied. Drawn only when standard error is a terminal; elsewhere the
// program stays quiet.

#include "framework/core/Types.h"

#include <chrono>
#include <string>

class CProgressMeter {
public:
    // A run of nTotalBlocks progress steps over nChipTotal chips, every chip but the last
    // nBlocksPerChip steps long. bShown FALSE keeps the meter silent.
    CProgressMeter(UINT nTotalBlocks, UINT nChipTotal, UINT nBlocksPerChip, BOOL bShown);

    // Redraws the line for nBlocks steps done.
    void Show(UINT nBlocks);
    // Ends the line, if one was drawn, so that the next message starts on its own.
    void Finish();

    // The line for nBlocks steps done after fSeconds.
    static std::string FormatLine(UINT nBlocks, UINT nTotalBlocks, UINT nChip, UINT nChipTotal, double fSeconds);

private:
    UINT m_nTotalBlocks;
    UINT m_nChipTotal;
    UINT m_nBlocksPerChip;
    BOOL m_bShown;
    BOOL m_bDrawn = FALSE;
    size_t m_nLastWidth = 0;
    std::chrono::steady_clock::time_point m_start;
};
