/*
 * Turns the block count of a run into the text shown under its bar. Start stores the run's size
 * and resets the throttle, and Update converts blocks to bytes, lets the hashing hold that figure
 * back, and joins the byte, speed, time and chip parts it has grounds to show. Start has to come
 * before Update, because the totals, the start time and the time of the last line live in the
 * object between calls.
 */
#include "dialogs/CProgressLine.h"

#include "chips/ChipLayout.h"
#include "chips/RunProgress.h"
#include "res/Resource.h"

#include <algorithm>

namespace {
CString Loaded(UINT nID)
{
    CString str;
    str.LoadString(nID);
    return str;
}

CString Formatted(UINT nID, const CString& strA, const CString& strB = CString())
{
    CString str;
    str.Format(Loaded(nID), strA, strB);
    return str;
}

// Speed and time left need this much of the run to mean anything.
constexpr std::chrono::milliseconds MEASURED{1000};
}

void CProgressLine::Start(ULONGLONG nTotalBytes, UINT nBlockTotal, UINT nChips, UINT nBlocksPerChip, Clock::time_point tStart,
                          std::function<ULONGLONG()> hashed)
{
    m_hashed = std::move(hashed);
    m_nTotalBytes = nTotalBytes;
    m_nBlockTotal = nBlockTotal;
    m_nChips = nChips;
    m_nBlocksPerChip = nBlocksPerChip;
    m_tStart = m_tLast = tStart;
    m_bShown = FALSE;
    m_nPercent = 0;
}

BOOL CProgressLine::Update(UINT nBlocks, Clock::time_point t, CString& strLine)
{
    const ULONGLONG nCopied = BytesOfBlocks(nBlocks, m_nBlockTotal, 0, m_nTotalBytes);
    // Without a hashing callback the full total stands in for the hashed bytes, so that only the
    // copy limits the figure.
    const ULONGLONG nDone = RunBytesDone(nCopied, m_hashed ? m_hashed() : m_nTotalBytes, m_nTotalBytes);
    const BOOL bEnd = nDone >= m_nTotalBytes;
    // The first line and the one at the end pass the interval check, so text appears at once and
    // the final figure is not held back.
    if (m_bShown && !bEnd && t - m_tLast < INTERVAL) return FALSE;
    m_bShown = TRUE;
    m_tLast = t;

    // A run of zero bytes counts as complete, which also avoids dividing by zero.
    m_nPercent = m_nTotalBytes == 0 ? 100 : UINT(nDone * 100 / m_nTotalBytes);
    const CString strSep(u"  \u00B7  ");
    strLine = Formatted(IDS_PROGRESS_BYTES, FormatBytes(nDone), FormatBytes(m_nTotalBytes));

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(t - m_tStart);
    if (elapsed >= MEASURED && nDone > 0) {
        const ULONGLONG nPerSecond = nDone * 1000 / ULONGLONG(elapsed.count());
        strLine += strSep + Formatted(IDS_PROGRESS_SPEED, FormatBytes(nPerSecond));
        // Rounded up to whole seconds: 10 bytes left at 4 a second give (10 + 3) / 4 = 3. The
        // speed itself can be cut to 0, hence a divisor of at least 1.
        const ULONGLONG nLeft = (m_nTotalBytes - nDone + nPerSecond - 1) / std::max<ULONGLONG>(nPerSecond, 1);
        strLine += strSep + Formatted(IDS_PROGRESS_LEFT, FormatDuration(nLeft));
    }
    if (m_nChips > 0 && m_nBlocksPerChip > 0) {
        const ULONGLONG nChipBytes = ULONGLONG(m_nBlocksPerChip) * BLOCK_SIZE;
        // Counted from 1 and capped: at the end of 10 full chips the division gives 10 and the sum
        // would be 11.
        const UINT nChip = UINT(std::min<ULONGLONG>(nDone / nChipBytes + 1, m_nChips));
        CString strChip, strChips;
        strChip.Format(u"%u", nChip);
        strChips.Format(u"%u", m_nChips);
        strLine += strSep + Formatted(IDS_PROGRESS_CHIP, strChip, strChips);
    }
    return TRUE;
}

CString CProgressLine::FormatBytes(ULONGLONG nBytes)
{
    static const LPCWSTR s_units[] = {u"KiB", u"MiB", u"GiB", u"TiB"};
    CString str;
    if (nBytes < 1024) {
        str.Format(u"%u B", UINT(nBytes));
        return str;
    }
    // Tenths (or hundredths below ten) of the largest unit that keeps the figure at 1 or more.
    int nUnit = 0;
    ULONGLONG nScale = 1024;
    while (nUnit < 3 && nBytes >= nScale * 1024) {
        nScale *= 1024;
        ++nUnit;
    }
    // The division cuts instead of rounding: 10239 bytes give 999 and read 9.99 KiB, while 10240
    // give 1000 and read 10.0 KiB.
    const ULONGLONG nHundredths = nBytes * 100 / nScale;
    if (nHundredths < 1000) str.Format(u"%u.%02u %s", UINT(nHundredths / 100), UINT(nHundredths % 100), s_units[nUnit]);
    else str.Format(u"%u.%u %s", UINT(nHundredths / 100), UINT(nHundredths / 10 % 10), s_units[nUnit]);
    return str;
}

CString CProgressLine::FormatDuration(ULONGLONG nSeconds)
{
    CString str;
    if (nSeconds >= 3600)
        str.Format(u"%u:%02u:%02u", UINT(nSeconds / 3600), UINT(nSeconds / 60 % 60), UINT(nSeconds % 60));
    else
        str.Format(u"%u:%02u", UINT(nSeconds / 60), UINT(nSeconds % 60));
    return str;
}
