#pragma once
// The progress line of a run on standard error, redrawn in place: percent, MiB/s, time left and
// which chip is being worked on. Drawn only when standard error is a terminal; elsewhere the
// program stays quiet.

#include "framework/core/Types.h"

#include <chrono>
#include <functional>
#include <string>

class CProgressMeter {
public:
    // A run of nTotalBytes in nTotalBlocks progress steps over nChipTotal chips, every chip but
    // the last nChipSize bytes long. bShown FALSE keeps the meter silent.
    CProgressMeter(ULONGLONG nTotalBytes, UINT nTotalBlocks, UINT nChipTotal, ULONGLONG nChipSize, BOOL bShown);

    // The run's bytes are hashed as well, and hashed tells how many so far (called on the thread
    // that draws): the line then shows the slower of the copy and the hashing (RunBytesDone).
    void FollowHashing(std::function<ULONGLONG()> hashed);
    // Redraws the line for nBlocks steps of the copy done.
    void Show(UINT nBlocks);
    // Redraws it for the copy's last count, with the hashing's read afresh.
    void Redraw() { Show(m_nLastBlocks); }
    // Ends the line, if one was drawn, so that the next message starts on its own.
    void Finish();

    // The line for nDone bytes of nTotal done after fSeconds.
    static std::string FormatLine(ULONGLONG nDone, ULONGLONG nTotal, UINT nChip, UINT nChipTotal, double fSeconds);

private:
    ULONGLONG m_nTotalBytes;
    UINT m_nTotalBlocks;
    UINT m_nChipTotal;
    ULONGLONG m_nChipSize;
    BOOL m_bShown;
    std::function<ULONGLONG()> m_hashed;
    UINT m_nLastBlocks = 0;
    BOOL m_bDrawn = FALSE;
    size_t m_nLastWidth = 0;
    std::chrono::steady_clock::time_point m_start;
};
