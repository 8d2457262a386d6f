#pragma once
// The line under a run's progress bar: bytes done of the total, speed, time left and the chip
// being copied ("12.0 MiB of 40.0 MiB  ·  8.3 MiB/s  ·  0:03 left  ·  chip 5 of 11"), from the
// block counts of the progress messages. It changes at most a few times a second, so a fast run
// does not spend its time redrawing text.

#include "framework/core/CString.h"

#include <chrono>

class CProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    // The shortest time between two lines.
    static constexpr std::chrono::milliseconds INTERVAL{250};

    // A run of nTotalBytes in nBlockTotal blocks, nChips chips of nBlocksPerChip blocks (the last
    // may be shorter), begun at tStart.
    void Start(ULONGLONG nTotalBytes, UINT nBlockTotal, UINT nChips, UINT nBlocksPerChip, Clock::time_point tStart);
    // The line for nBlocks blocks done at time t: FALSE, with strLine unchanged, while less than
    // INTERVAL has passed since the last line, unless the run has reached its end.
    BOOL Update(UINT nBlocks, Clock::time_point t, CString& strLine);
    // Whole percent of the run done at the last line.
    UINT GetPercent() const { return m_nPercent; }

    // "0 B", "512 B", "1.50 MiB", "64.0 KiB", "512.3 MiB": hundredths below ten, else tenths.
    static CString FormatBytes(ULONGLONG nBytes);
    // "0:07", "12:34", "1:02:03".
    static CString FormatDuration(ULONGLONG nSeconds);

private:
    ULONGLONG m_nTotalBytes = 0;
    UINT m_nBlockTotal = 0;
    UINT m_nChips = 0;
    UINT m_nBlocksPerChip = 0;
    Clock::time_point m_tStart;
    Clock::time_point m_tLast;
    BOOL m_bShown = FALSE;
    UINT m_nPercent = 0;
};
