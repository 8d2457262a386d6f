/*
 * Reads the pieces of a join on a second thread, makes one CRC-32 over them in order, and decides
 * whether the joined output may take its name. Start launches the reading; its thread fills
 * m_result and then sets m_bDone. Approve waits for that flag before it looks at the result, so
 * the result needs no lock. It then checks that the files read are the files the worker copied,
 * and after that the size and the CRC.
 */
#include "cli/CCrcCheck.h"

#include "chips/ChipSizing.h"
#include "chips/WorkerRun.h"
#include "framework/core/CSequentialReader.h"
#include "res/Resource.h"

#include <chrono>
#include <zlib.h>

PIECESCRC CrcOfPieces(const std::vector<CString>& vecPieces, const std::function<BOOL()>& stop)
{
    PIECESCRC result;
    std::vector<BYTE> buffer(BLOCK_SIZE);
    // With a null buffer zlib returns the starting value. The CRC is then carried from piece to
    // piece without a restart, so it equals that of all the bytes joined in one file.
    uLong crc = crc32_z(0L, Z_NULL, 0);
    for (const CString& strPiece : vecPieces) {
        CSequentialReader reader;
        FILEIDENTITY opened;
        // The identity is taken before the first read and compared after the last, so a write at
        // any point between the two can show.
        if (!reader.Open(strPiece, &result.error) || !reader.GetIdentity(opened)) {
            result.end = CrcEnd::openFailed;
            return result;
        }
        for (;;) {
            if (stop()) {
                result.end = CrcEnd::stopped;
                return result;
            }
            const UINT nRead = reader.Read(buffer.data(), BLOCK_SIZE, &result.error);
            if (nRead == CSequentialReader::readFailed) {
                result.end = CrcEnd::readFailed;
                return result;
            }
            if (nRead == 0) break;
            crc = crc32_z(crc, buffer.data(), nRead);
            result.nBytes += nRead;
        }
        FILEIDENTITY now;
        if (!reader.GetIdentity(now) || !now.IsUnchanged(opened)) {
            result.end = CrcEnd::changed;
            result.strChanged = strPiece;
            return result;
        }
        // Reached only by a piece read to its end and unchanged, so read[i] always belongs to
        // vecPieces[i].
        result.read.push_back(opened);
    }
    result.nCrc = uint32_t(crc);
    return result;
}

CCrcCheck::CCrcCheck(std::vector<CString> vecPieces, const CString& strSidecar, BOOL bHasSize, ULONGLONG nSize, BOOL bHasCrc,
                     uint32_t nCrc)
    : m_vecPieces(std::move(vecPieces)), m_strSidecar(strSidecar), m_bHasSize(bHasSize), m_nSize(nSize), m_bHasCrc(bHasCrc),
      m_nCrc(nCrc)
{
}


CCrcCheck::~CCrcCheck()
{
    // The thread uses this object's members and must end before they go. The flag is tested before
    // each block, so the join does not wait for the remaining pieces.
    m_bStop.store(true);
    if (m_thread.joinable()) m_thread.join();
}

BOOL CCrcCheck::Start()
{
    try {
        m_thread = std::thread([this] {
            m_result = CrcOfPieces(m_vecPieces, [this] { return BOOL(m_bStop.load()); });
            // Stored last: whoever sees TRUE here also sees the finished result.
            m_bDone.store(true);
        });
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

MergeVerdict CCrcCheck::Approve(CWorkerRun& run, WORKERFAILURE& why)
{
    // The reading may lag the copy; a cancel meanwhile is seen within a few milliseconds.
    while (!m_bDone.load() && run.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Tested before m_result is touched, because after a cancel the thread may still be writing
    // it.
    if (!run.IsRunning()) {
        m_bStop.store(true);
        return MergeVerdict::stopped;
    }
    switch (m_result.end) {
    case CrcEnd::done: break;
    case CrcEnd::stopped: return MergeVerdict::stopped;
    case CrcEnd::changed:
        why = WORKERFAILURE::Message(IDP_CHIP_CHANGED, {m_result.strChanged});
        return MergeVerdict::refused;
    default:
        why = WORKERFAILURE::File(m_result.error, m_result.end == CrcEnd::openFailed ? FileAction::open : FileAction::read);
        return MergeVerdict::refused;
    }
    // The CRC speaks for the joined bytes only when it was made of the very files the worker
    // copied, unchanged.
    for (size_t i = 0; i < m_vecPieces.size(); ++i)
        if (i >= m_result.read.size() || !CopiedFrom(UINT(i + 1), m_result.read[i])) {
            why = WORKERFAILURE::Message(IDP_CHIP_CHANGED, {m_vecPieces[i]});
            return MergeVerdict::refused;
        }
    // Only this test and the next set m_bMismatch, so FoundMismatch stays FALSE for a piece that
    // changed or would not read.
    if (m_bHasSize && m_result.nBytes != m_nSize) {
        m_bMismatch = TRUE;
        why = WORKERFAILURE::Message(IDP_PIECES_SIZE_MISMATCH, {m_strSidecar});
        return MergeVerdict::refused;
    }
    if (m_bHasCrc && m_result.nCrc != m_nCrc) {
        m_bMismatch = TRUE;
        why = WORKERFAILURE::Message(IDP_PIECES_CRC_MISMATCH, {m_strSidecar});
        return MergeVerdict::refused;
    }
    return MergeVerdict::approved;
}
