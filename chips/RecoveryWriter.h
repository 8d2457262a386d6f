#pragma once
// The split's side of recovery chips. The data chips are copied in the kernel, chip after chip,
// as a plain split copies them; beside that copy a hasher reads the source stripe by stripe (one
// stripe is the same range of every data chip, so the pages are those the copy has just read or
// is about to), hashes each chip's piece on a few threads, encodes the stripe and writes its
// parity. Only a stripe of pieces is ever in memory (at most half of STRIPE_BUDGET bytes,
// whatever the size of the file). The recovery chips are written under temporary names during
// the copy and named, headers written and flushed, only by Finish, which the worker calls after
// the data chips and before the header chip.

#include "chips/RecoveryFormat.h"
#include "chips/WorkerRun.h"

#include <memory>
#include <vector>

// Twice the most memory a stripe of a split or a repair takes.
constexpr ULONGLONG STRIPE_BUDGET = 32ull << 20;

// Bytes of each chip that one stripe holds, for n + K chips of nChipSize bytes: a power of two
// from one block to 1 MiB, so that it divides every chip size, as large as the budget allows.
UINT StripePieceSize(UINT nChips, ULONGLONG nChipSize);

class CRecoveryWriter {
public:
    explicit CRecoveryWriter(UINT nRecovery) : m_nRecovery(nRecovery) {}
    ~CRecoveryWriter();
    CRecoveryWriter(const CRecoveryWriter&) = delete;
    CRecoveryWriter& operator=(const CRecoveryWriter&) = delete;

    UINT GetRecoveryTotal() const { return m_nRecovery; }

    // Copies a whole set: fileSource (read at offsets, its position untouched) into vecChips,
    // the data chips, new and empty, of chip size nChipSize, for a source of nSourceSize bytes,
    // with the recovery chips of NAME strName created in folder beside them with mode nMode.
    // Recovery chips of this program's numbered above K, an earlier set's, are removed first. One progress message per block of every chip, the state tested after
    // every stripe. nCopied is what reached the data chips; end says how the copy ended: endOfFile when the
    // source ended early. FALSE
    // when a file failed (the failure is noted in run).
    BOOL CopySet(CWorkerRun& run, CFile& fileSource, std::vector<std::unique_ptr<CFile>>& vecChips,
                 CFolder& folder, const CString& strName, UINT nMode, ULONGLONG nChipSize,
                 ULONGLONG nSourceSize, ULONGLONG& nCopied, CopyEnd& end);

    // After a complete copy: writes every recovery chip's header, puts it on the disk and gives
    // it its name. FALSE when one failed; those not yet named are removed.
    BOOL Finish(CWorkerRun& run);

    // Removes the recovery chips not yet named (a stopped or failed run).
    void Abort();

private:
    UINT m_nRecovery;
    std::vector<std::unique_ptr<CFile>> m_vecFiles;
    RECOVERYHEADER m_header;
    std::vector<SHA256DIGEST> m_vecParityDigests;
};

// The writer of the next split, or nullptr for a split without recovery chips. A worker input:
// set by the front end before the worker starts, only read while it runs.
extern CRecoveryWriter* g_pComminuteRecovery;
