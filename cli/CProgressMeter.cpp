/*
 * Turns a run's block count into one status line on standard error, which a leading carriage
 * return redraws in place. Show converts blocks to bytes, lets the hashing hold the figure back
 * when it is followed, has FormatLine make the text and fits it to the terminal. Finish ends a
 * drawn line.
 */
#include "cli/CProgressMeter.h"

#include "chips/RunProgress.h"
#include "framework/core/Terminal.h"

#include <algorithm>
#include <cstdio>

CProgressMeter::CProgressMeter(ULONGLONG nTotalBytes, UINT nTotalBlocks, UINT nChipTotal, ULONGLONG nChipSize, BOOL bShown)
    : m_nTotalBytes(nTotalBytes), m_nTotalBlocks(nTotalBlocks), m_nChipTotal(nChipTotal), m_nChipSize(nChipSize),
      m_bShown(bShown), m_start(std::chrono::steady_clock::now())
{
}

void CProgressMeter::FollowHashing(std::function<ULONGLONG()> hashed)
{
    m_hashed = std::move(hashed);
}

// The rate is the average since the start, and the time left follows from it: 50 of 200 MiB after
// 5 seconds give 25%, 10.0 MiB/s and 0:15. An empty run counts as 100%, and without a rate the
// time stays "--:--".
std::string CProgressMeter::FormatLine(ULONGLONG nDone, ULONGLONG nTotal, UINT nChip, UINT nChipTotal, double fSeconds)
{
    const double fDone = nTotal ? std::min(1.0, double(nDone) / double(nTotal)) : 1.0;
    const double fMiB = double(nDone) / 1048576.0;
    const double fRate = fSeconds > 0 ? fMiB / fSeconds : 0;
    char left[32] = "--:--";
    if (fRate > 0 && nDone > 0) {
        const double fLeftMiB = double(nTotal > nDone ? nTotal - nDone : 0) / 1048576.0;
        const long nLeft = long(fLeftMiB / fRate + 0.5);
        if (nLeft >= 3600) std::snprintf(left, sizeof left, "%ld:%02ld:%02ld", nLeft / 3600, nLeft / 60 % 60, nLeft % 60);
        else std::snprintf(left, sizeof left, "%ld:%02ld", nLeft / 60, nLeft % 60);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%3d%%  %8.1f MiB/s  %s left  chip %u of %u", int(fDone * 100), fRate, left,
                  nChip, nChipTotal);
    return line;
}

void CProgressMeter::Show(UINT nBlocks)
{
    m_nLastBlocks = nBlocks;
    if (!m_bShown) return;
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const ULONGLONG nCopied = BytesOfBlocks(nBlocks, m_nTotalBlocks, m_nChipSize, m_nTotalBytes);
    // Without hashing the total stands in for the hashed bytes, so the copy alone sets the figure.
    const ULONGLONG nDone = RunBytesDone(nCopied, m_hashed ? m_hashed() : m_nTotalBytes, m_nTotalBytes);
    const ULONGLONG nChip = m_nChipSize ? nDone / m_nChipSize + 1 : 1;
    // With three chips of 100 bytes, 250 bytes done is chip 3; 300 would give 4, which the clamp
    // brings back to 3.
    const UINT nChipShown = UINT(std::clamp<ULONGLONG>(nChip, 1, std::max<UINT>(1, m_nChipTotal)));
    std::string line = "\r" + FormatLine(nDone, m_nTotalBytes, nChipShown, m_nChipTotal, fSeconds);
    // A line as wide as the terminal would wrap, and each redraw would then start a new one.
    const int nColumns = AfxTerminalWidth(STDERR_STREAM);
    // The carriage return counts in size() but fills no column, so 80 columns leave 79 visible
    // characters.
    if (nColumns > 1 && line.size() > size_t(nColumns)) line.resize(size_t(nColumns));
    // Blanks over what a longer earlier line left.
    const size_t nWidth = line.size() - 1;
    if (nWidth < m_nLastWidth) line.append(m_nLastWidth - nWidth, ' ');
    m_nLastWidth = nWidth;
    AfxWriteStream(STDERR_STREAM, line.data(), line.size());
    m_bDrawn = TRUE;
}

void CProgressMeter::Finish()
{
    if (m_bDrawn) AfxWriteStream(STDERR_STREAM, "\n", 1);
    m_bDrawn = FALSE;
}
