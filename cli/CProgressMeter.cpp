#include "cli/CProgressMeter.h"

#include "chips/ChipLayout.h"
#include "framework/core/Terminal.h"

#include <algorithm>
#include <cstdio>

CProgressMeter::CProgressMeter(UINT nTotalBlocks, UINT nChipTotal, UINT nBlocksPerChip, BOOL bShown)
    : m_nTotalBlocks(nTotalBlocks), m_nChipTotal(nChipTotal), m_nBlocksPerChip(nBlocksPerChip), m_bShown(bShown),
      m_start(std::chrono::steady_clock::now())
{
}

std::string CProgressMeter::FormatLine(UINT nBlocks, UINT nTotalBlocks, UINT nChip, UINT nChipTotal, double fSeconds)
{
    const double fDone = nTotalBlocks ? std::min(1.0, double(nBlocks) / nTotalBlocks) : 1.0;
    const double fMiB = double(nBlocks) * BLOCK_SIZE / 1048576.0;
    const double fRate = fSeconds > 0 ? fMiB / fSeconds : 0;
    char left[32] = "--:--";
    if (fRate > 0 && nBlocks > 0) {
        const double fLeftMiB = double(nTotalBlocks > nBlocks ? nTotalBlocks - nBlocks : 0) * BLOCK_SIZE / 1048576.0;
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
    if (!m_bShown) return;
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    UINT nChip = m_nBlocksPerChip ? nBlocks / m_nBlocksPerChip + 1 : 1;
    nChip = std::clamp<UINT>(nChip, 1, std::max<UINT>(1, m_nChipTotal));
    std::string line = "\r" + FormatLine(nBlocks, m_nTotalBlocks, nChip, m_nChipTotal, fSeconds);
    // A line as wide as the terminal would wrap, and each redraw would then start a new one.
    const int nColumns = AfxTerminalWidth(STDERR_STREAM);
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
