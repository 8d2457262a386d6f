#pragma once
// The line under a run's progress bar: bytes done of the total, speed, time left and the chip
// being worked on ("12.0 MiB of 40.0 MiB  ·  8.3 MiB/s  ·  0:03 left  ·  chip 5 of 11"), from the
// block counts of the progress messages, and, for a run whose bytes are hashed too, from the
// slower of the copy and the hashing (RunBytesDone). It changes at most a few times a second, so
// a fast run does not spend its time redrawing text.

#include "framework/core/CString.h"

#include <chrono>
#include <functional>

class CProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    // The shortest time between two lines.
    static constexpr std::chrono::milliseconds INTERVAL{250};

    // A run of nTotalBytes in nBlockTotal blocks, nChips chips of nBlocksPerChip blocks (the last
    // may be shorter), begun at tStart. hashed, when given, tells the bytes of the run hashed so
    // far; Update calls it on its own thread.
    void Start(ULONGLONG nTotalBytes, UINT nBlockTotal, UINT nChips, UINT nBlocksPerChip, Clock::time_point tStart,
               std::function<ULONGLONG()> hashed = {});
    // The line for nBlocks blocks copied at time t: FALSE, with strLine unchanged, while less than
    // INTERVAL has passed since the last line, unless the run has reached its end.
    BOOL Update(UINT nBlocks, Clock::time_point t, CString& strLine);
    // TRUE when Start was given a hashing to follow.
    BOOL FollowsHashing() const { return m_hashed != nullptr; }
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
    std::function<ULONGLONG()> m_hashed;
    Clock::time_point m_tStart;
    Clock::time_point m_tLast;
    BOOL m_bShown = FALSE;
    UINT m_nPercent = 0;
};
