#pragma once
// The CRC-32 (zlib's) of another tool's numbered pieces, and the check a join of them passes
// before its output is named when their sidecar gives the set's CRC-32 or size: the pieces are
// read on a thread of their own while the worker joins the same pieces, and the joined file
// takes its name only when what was read matches.

#include "chips/MergeWorker.h"
#include "framework/core/CFileException.h"
#include "framework/core/CFolder.h"
#include "framework/core/CString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

enum class CrcEnd { done, openFailed, readFailed, changed, stopped };

struct PIECESCRC {
    CrcEnd end = CrcEnd::done;
    uint32_t nCrc = 0;        // of all pieces in order, when done
    ULONGLONG nBytes = 0;     // bytes read
    CFileException error;     // when a piece would not open or read
    std::vector<FILEIDENTITY> read;  // each piece's file as it was read, from its first byte to its last
    CString strChanged;       // the piece that was written to or replaced while it was read
};

// Reads the pieces in order; stop is asked before every block and ends the reading when TRUE.
PIECESCRC CrcOfPieces(const std::vector<CString>& vecPieces, const std::function<BOOL()>& stop);

class CCrcCheck : public CMergeCheck {
public:
    // The pieces in order; the set's size and CRC-32 as the sidecar strSidecar gives them, each
    // when known.
    CCrcCheck(std::vector<CString> vecPieces, const CString& strSidecar, BOOL bHasSize, ULONGLONG nSize, BOOL bHasCrc,
              uint32_t nCrc);
    ~CCrcCheck() override;
    CCrcCheck(const CCrcCheck&) = delete;
    CCrcCheck& operator=(const CCrcCheck&) = delete;

    // Starts the reading; FALSE when its thread could not be started.
    BOOL Start();
    MergeVerdict Approve(CWorkerRun& run, WORKERFAILURE& why) override;
    // TRUE when the check refused because the bytes did not match (not because a read failed).
    BOOL FoundMismatch() const { return m_bMismatch; }

private:
    std::vector<CString> m_vecPieces;
    CString m_strSidecar;
    BOOL m_bHasSize;
    ULONGLONG m_nSize;
    BOOL m_bHasCrc;
    uint32_t m_nCrc;
    BOOL m_bMismatch = FALSE;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDone{false};
    PIECESCRC m_result;  // written by the thread before m_bDone
    std::thread m_thread;
};
