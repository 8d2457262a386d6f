/*
 * Finds out which chips of a set are good, and rebuilds the others from any n good ones.
 * ScanRecoverySet takes the set's description from the recovery headers, then judges each chip by
 * its size and, when asked, by its digest. RepairRecoverySet works on a copy of that scan and runs
 * RepairPass until a pass names its rebuilt chips, fails, or leaves too few good chips. A chip
 * that a pass finds bad is marked in the copy, so the next pass treats it as one to rebuild. The
 * header chip is written last, after the chips have their names.
 */
#include "chips/RecoverySet.h"

#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"
#include "chips/RecoveryCodec.h"
#include "chips/RecoveryWriter.h"
#include "framework/core/CFile.h"
#include "framework/core/FileAt.h"
#include "framework/core/FileStatus.h"
#include "res/Resource.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Bytes read between two looks at the stop function, and the size of each hashing thread's buffer.
constexpr UINT HASH_PIECE = 1u << 20;

CString Number(ULONGLONG n)
{
    return CString::FromUtf8(std::to_string(n));
}

// Opens strPath for reading with its size, or says why it cannot.
BOOL OpenChip(CFile& file, const CString& strPath, CHIPHEALTH& chip)
{
    // The path is stored before any check, so a missing or unreadable chip can still be named in
    // messages.
    chip.strPath = strPath;
    const AFX_FILE_KIND kind = AfxGetFileKind(strPath);
    if (kind == AFX_FILE_MISSING) {
        chip.health = ChipHealth::missing;
        chip.strWhy = strPath + u" is missing.";
        return FALSE;
    }
    CFileException e;
    // The kind is tested first, so a FIFO or a folder is turned away without being opened.
    if (kind != AFX_FILE_REGULAR || !file.Open(strPath, CFile::modeRead, &e)) {
        chip.health = ChipHealth::unreadable;
        chip.strWhy = kind != AFX_FILE_REGULAR ? strPath + u" is not a regular file." : e.GetErrorMessage();
        return FALSE;
    }
    return TRUE;
}

// One piece of hashing work: nLength bytes of strPath from nOffset, whose digest must be want.
struct HASHJOB {
    // Points into the scan's vectors, which must not be resized while jobs exist.
    CHIPHEALTH* pChip;
    ULONGLONG nOffset;
    ULONGLONG nLength;
    SHA256DIGEST want;
};

// Hashes every job on a few threads and marks the chips whose digest differs.
void RunHashJobs(std::vector<HASHJOB>& jobs, const std::function<BOOL()>& pfnStop, std::atomic<bool>& bStopped)
{
    // Each fetch_add hands out a different index, so a job and its chip are touched by one thread
    // only and need no lock.
    std::atomic<size_t> nNext{0};
    // Lets only one thread at a time call pfnStop, so the caller's function need not be
    // thread-safe among these workers.
    std::mutex stopLock;
    auto work = [&] {
        std::vector<BYTE> buffer(HASH_PIECE);
        for (size_t j; (j = nNext.fetch_add(1)) < jobs.size();) {
            HASHJOB& job = jobs[j];
            CFile file;
            CFileException e;
            CSha256 sha;
            BOOL bRead = file.Open(job.pChip->strPath, CFile::modeRead, &e);
            // A stop ends the loop early and leaves a digest of only part of the chip, which then
            // marks it damaged. That mark is meaningless, and the caller must throw the whole scan
            // away once bStopped is set.
            for (ULONGLONG nDone = 0; bRead && nDone < job.nLength && !bStopped.load(); ) {
                const UINT nWant = UINT(std::min<ULONGLONG>(HASH_PIECE, job.nLength - nDone));
                const UINT nRead = AfxReadAt(file, buffer.data(), nWant, job.nOffset + nDone, &e);
                // A short read counts as a failure as well: the size was checked before the job
                // was queued, so the file has shrunk since.
                if (nRead != nWant) bRead = FALSE;
                else sha.Update(buffer.data(), nRead);
                nDone += nWant;
                if (pfnStop) {
                    std::lock_guard<std::mutex> lock(stopLock);
                    if (pfnStop()) bStopped.store(true);
                }
            }
            BYTE raw[SHA256_SIZE];
            if (!bRead) {
                job.pChip->health = ChipHealth::unreadable;
                job.pChip->strWhy = e.GetErrorMessage();
            } else if (!sha.FinishDigest(raw) || std::memcmp(raw, job.want.data(), SHA256_SIZE) != 0) {
                job.pChip->health = ChipHealth::damaged;
                job.pChip->strWhy = job.pChip->strPath + u" is damaged: its SHA-256 is not the one the recovery chips give.";
            }
        }
    };
    // hardware_concurrency may return 0, which the clamp turns into 1.
    const UINT nThreads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    // Starts at 1 because this thread works too. With 3 jobs and 8 cores, two threads are started
    // and this one is the third.
    for (UINT t = 1; t < nThreads && t < jobs.size(); ++t) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
}

// The first free name of strName + ".bad", ".bad.1", … in folder.
CString FreeBadName(const CFolder& folder, const CString& strName)
{
    CString strFree = strName + u".bad";
    // Tries NAME.bad, NAME.bad.1, NAME.bad.2 and so on. An entry of any kind makes a name taken,
    // so earlier kept files are not replaced.
    for (UINT i = 1; folder.GetEntryKind(strFree) != EntryKind::missing; ++i) strFree = strName + u".bad." + Number(i);
    return strFree;
}
}

UINT RECOVERYSCAN::CountBadData() const
{
    return UINT(std::count_if(vecData.begin(), vecData.end(), [](const CHIPHEALTH& c) { return c.health != ChipHealth::good; }));
}

UINT RECOVERYSCAN::CountGoodRecovery() const
{
    return UINT(std::count_if(vecRecovery.begin(), vecRecovery.end(),
                              [](const CHIPHEALTH& c) { return c.health == ChipHealth::good; }));
}

BOOL HasRecoveryChips(const CString& strBase)
{
    // Anything at a recovery chip's name counts, even a folder or a damaged file; only the scan
    // looks inside.
    for (UINT r = 1; r <= MAX_RECOVERY_TOTAL; ++r)
        if (AfxGetFileKind(RecoveryChipPath(strBase, INT(r))) != AFX_FILE_MISSING) return TRUE;
    return FALSE;
}

RECOVERYSCAN ScanRecoverySet(const CString& strBase, const std::function<BOOL()>& pfnStop, RecoveryScanDepth depth)
{
    RECOVERYSCAN scan;
    // Every file at a recovery chip's name, with its header when it has a valid one of its own number.
    struct FOUND {
        CHIPHEALTH chip;
        BOOL bValid = FALSE;
        RECOVERYHEADER header;
        ULONGLONG nSize = 0;
    };
    // K is unknown until a header has been read, so every possible number is tried. The vector
    // keeps this size, which keeps pReference valid.
    std::vector<FOUND> vecFound(MAX_RECOVERY_TOTAL);
    const FOUND* pReference = nullptr;
    for (UINT r = 1; r <= MAX_RECOVERY_TOTAL; ++r) {
        FOUND& found = vecFound[r - 1];
        CFile file;
        if (!OpenChip(file, RecoveryChipPath(strBase, INT(r)), found.chip)) continue;
        found.nSize = file.GetLength();
        BYTE bytes[RECOVERY_HEADER_SIZE];
        CFileException e;
        const UINT nRead = AfxReadAt(file, bytes, RECOVERY_HEADER_SIZE, 0, &e);
        // Only a read error is handled here. A file shorter than a header gives a smaller nRead,
        // and the decoder reports it as truncated.
        if (nRead == CFile::readFailed) {
            found.chip.health = ChipHealth::unreadable;
            found.chip.strWhy = e.GetErrorMessage();
            continue;
        }
        const RecoveryHeaderVerdict verdict = DecodeRecoveryHeader(bytes, nRead, found.header);
        // Set before the checks, so that each early continue below leaves the chip damaged; it
        // becomes good only after passing them all.
        found.chip.health = ChipHealth::damaged;
        if (verdict != RecoveryHeaderVerdict::ok) {
            found.chip.strWhy = found.chip.strPath + u" " + DescribeRecoveryVerdict(verdict) + u".";
            continue;
        }
        // A valid header under another chip's name, as after a rename or a copy. Its parity would
        // be used with the wrong row of the code.
        if (found.header.nIndex != r) {
            found.chip.strWhy = found.chip.strPath + u" holds recovery chip " + Number(found.header.nIndex) + u".";
            continue;
        }
        found.bValid = TRUE;
        found.chip.health = ChipHealth::good;
        // The first valid header speaks for the set, and the later ones must agree with it. Two
        // sets under one name stop the scan, since nothing here tells which of them the data chips
        // belong to.
        if (!pReference) pReference = &found;
        else if (!pReference->header.IsSameSet(found.header)) {
            scan.verdict = RecoveryScanVerdict::twoSets;
            scan.why = WORKERFAILURE::Message(IDP_RECOVERY_SETS_DIFFER, {pReference->chip.strPath, found.chip.strPath});
            return scan;
        }
    }
    if (!pReference) {
        scan.why = WORKERFAILURE::Message(IDP_NO_VALID_RECOVERY, {strBase});
        return scan;
    }
    scan.header = pReference->header;
    const RECOVERYHEADER& h = scan.header;

    std::vector<HASHJOB> jobs;
    // Sized once, before the addresses of its elements go into the jobs.
    scan.vecData.resize(h.nDataChips);
    for (UINT i = 1; i <= h.nDataChips; ++i) {
        CHIPHEALTH& chip = scan.vecData[i - 1];
        CFile file;
        if (!OpenChip(file, ChipPath(strBase, INT(i)), chip)) continue;
        // A wrong size already proves the chip bad, so it is never hashed. With C bytes a chip, 3
        // chips and S = 2C + 5, the last one must hold 5 bytes.
        if (file.GetLength() != h.DataChipSize(i)) {
            chip.health = ChipHealth::wrongSize;
            chip.strWhy = chip.strPath + u" holds " + Number(file.GetLength()) + u" bytes; the set gives it " +
                          Number(h.DataChipSize(i)) + u".";
            continue;
        }
        // Provisional: existence and size are right, but the bytes are still unproved until a
        // digest is compared.
        chip.health = ChipHealth::good;
        jobs.push_back({&chip, 0, h.DataChipSize(i), h.vecChipDigests[i - 1]});
    }
    scan.vecRecovery.resize(h.nRecoveryChips);
    scan.vecParityDigests.resize(h.nRecoveryChips);
    // Numbers above K are left out. A valid header there would have to give a larger K, and so
    // would have been refused as another set.
    for (UINT r = 1; r <= h.nRecoveryChips; ++r) {
        FOUND& found = vecFound[r - 1];
        CHIPHEALTH& chip = scan.vecRecovery[r - 1];
        chip = found.chip;
        // Means something only for a chip that is good; a header that was refused leaves it zero.
        scan.vecParityDigests[r - 1] = found.header.parityDigest;
        if (chip.strPath.IsEmpty()) chip.strPath = RecoveryChipPath(strBase, INT(r));
        if (chip.health != ChipHealth::good) continue;
        if (found.nSize != h.FileSize()) {
            chip.health = ChipHealth::wrongSize;
            chip.strWhy = chip.strPath + u" holds " + Number(found.nSize) + u" bytes; a recovery chip of the set holds " +
                          Number(h.FileSize()) + u".";
            continue;
        }
        // Hashing starts behind the header, because the digest in it covers the parity alone.
        jobs.push_back({&chip, RECOVERY_HEADER_SIZE, h.nChipSize, found.header.parityDigest});
    }
    if (depth == RecoveryScanDepth::digests) {
        std::atomic<bool> bStopped{false};
        RunHashJobs(jobs, pfnStop, bStopped);
        if (bStopped.load()) {
            // Drops the marks that half-done hashes left. It also destroys the chips the jobs
            // point to and empties what h refers to, so neither may be used after this.
            scan = RECOVERYSCAN{};
            scan.why = WORKERFAILURE::Message(IDP_RECOVERY_CHECK_STOPPED);
            return scan;
        }
        // At the shallower depth this is skipped, and the repair hashes those chips itself while
        // it reads them.
        for (HASHJOB& job : jobs) job.pChip->bChecked = job.pChip->health == ChipHealth::good;
    }

    const CString strHeader = HeaderChipPath(strBase);
    const HEADERCHIP headerChip = ReadHeaderChip(strHeader);
    // The count must equal the set's n, as a merge guided by another count would take too few or
    // too many chips.
    scan.bHeaderChipGood = headerChip.verdict == HeaderVerdict::ok && headerChip.nTotal == h.nDataChips &&
                           AfxGetFileKind(strHeader) == AFX_FILE_REGULAR;
    if (AfxGetFileKind(strHeader) == AFX_FILE_MISSING) scan.strHeaderWhy = strHeader + u" is missing.";
    else if (!scan.bHeaderChipGood) scan.strHeaderWhy = strHeader + u" does not count the " + Number(h.nDataChips) + u" chips of the set.";
    // A set of one chip has a header chip that a merge refuses, but it is the one a split writes.
    if (!scan.bHeaderChipGood && h.nDataChips == 1 && headerChip.nTotal == 1 && headerChip.verdict == HeaderVerdict::bad &&
        AfxGetFileKind(strHeader) == AFX_FILE_REGULAR) {
        scan.bHeaderChipGood = TRUE;
        scan.strHeaderWhy.Empty();
    }
    // The verdict says that the set was identified, not that its chips are good; those are judged
    // one by one in the vectors.
    scan.verdict = RecoveryScanVerdict::ok;
    return scan;
}

namespace {
enum class PassEnd {
    named,     // every chip matched and the rebuilt ones have their names
    foundBad,  // a chip read turned out bad: nothing was named, the scan says which
    failed,    // a file failed or the repair was stopped: nothing was named
};

// A chip the pass reads: a survivor the decoder takes, or a recovery chip read only to be hashed.
struct PASSINPUT {
    CHIPHEALTH* pChip;
    ULONGLONG nStart;   // where its data or parity begins
    ULONGLONG nLength;  // bytes of data or parity
    SHA256DIGEST want;
    BOOL bHash;         // not yet checked by its digest
    // Stays open for the whole pass, so all stripes come from the same file even if its name is
    // given to another meanwhile.
    std::unique_ptr<CFile> pFile;
};

// How many threads read and hash a stripe's pieces: one an input, up to one a core, since a
// stripe waits for its slowest thread.
UINT ReadThreads(size_t nInputs)
{
    const size_t nCores = std::max(1u, std::thread::hardware_concurrency());
    // At most 16 threads: 3 inputs on 8 cores give 3, 20 inputs on 8 cores give 8, and 40 inputs
    // on 32 cores give 16.
    return UINT(std::clamp<size_t>(nInputs, 1, std::clamp<size_t>(nCores, 1, 16)));
}

// One pass over the set for the bad chips scan names: reads the survivors (and the good recovery
// chips not needed, when unchecked) stripe by stripe, hashing what is unchecked from the pieces
// it decodes, writes the rebuilt chips unnamed, and names them only when every digest matched.
// A chip found bad is marked so in scan and said in result.vecFoundBad.
PassEnd RepairPass(const CString& strBase, CFolder& folder, UINT nMode, RECOVERYSCAN& scan,
                   const std::function<BOOL()>& pfnStop, REPAIRRESULT& result)
{
    const RECOVERYHEADER& h = scan.header;
    const UINT n = h.nDataChips, k = h.nRecoveryChips;
    const int nSlash = strBase.ReverseFind(u'/');
    const CString strName = strBase.Mid(nSlash + 1);
    std::vector<UINT> vecBadData, vecBadRecovery, vecSurvivorRows;
    // Good data chips are taken first, and recovery chips only fill the list up to n. With n = 4,
    // K = 2 and data chip 2 bad, the survivor rows are 0, 2, 3 and 4; recovery chip 2 is then read
    // only if its digest is unchecked.
    for (UINT i = 1; i <= n; ++i) {
        if (scan.vecData[i - 1].health == ChipHealth::good) vecSurvivorRows.push_back(i - 1);
        else vecBadData.push_back(i);
    }
    std::vector<UINT> vecHashOnly;
    for (UINT r = 1; r <= k; ++r) {
        if (scan.vecRecovery[r - 1].health != ChipHealth::good) vecBadRecovery.push_back(r);
        else if (vecSurvivorRows.size() < n) vecSurvivorRows.push_back(n + r - 1);
        else if (!scan.vecRecovery[r - 1].bChecked) vecHashOnly.push_back(n + r - 1);
    }

    const CRecoveryCodec codec(n, k);
    CCodeMap decoder;
    // Also fails when there are fewer than n survivors. With no bad data chip it gives a map
    // without outputs.
    if (!codec.Decoder(vecSurvivorRows, vecBadData, decoder)) {
        result.failure = WORKERFAILURE::Message(IDP_RECOVERY_NOT_INVERTIBLE);
        return PassEnd::failed;
    }
    // The encoder works from all n data chips, so it depends on the decoder having rebuilt the bad
    // ones first.
    const CCodeMap encoder = codec.Encoder(vecBadRecovery);

    CFileException e;
    std::vector<PASSINPUT> inputs;
    // Survivors must come first and in this order: the decoder takes the first n input pieces as
    // the rows it was built for, and the chips only hashed lie behind them.
    for (const std::vector<UINT>* pRows : {&vecSurvivorRows, &vecHashOnly})
        for (UINT nRow : *pRows) {
            const BOOL bData = nRow < n;
            CHIPHEALTH& chip = bData ? scan.vecData[nRow] : scan.vecRecovery[nRow - n];
            inputs.push_back({&chip, bData ? 0 : RECOVERY_HEADER_SIZE, bData ? h.DataChipSize(nRow + 1) : h.nChipSize,
                              bData ? h.vecChipDigests[nRow] : scan.vecParityDigests[nRow - n], !chip.bChecked,
                              std::make_unique<CFile>()});
            if (!inputs.back().pFile->Open(chip.strPath, CFile::modeRead, &e)) {
                result.failure = WORKERFAILURE::File(e, FileAction::open);
                return PassEnd::failed;
            }
        }

    // Inputs: every chip read, survivors first in row order, in two sets of pieces: the readers
    // fill one while the other is decoded. Outputs: the rebuilt data chips, then recovery chips.
    const UINT nPiece = StripePieceSize(n + 2 * k, h.nChipSize);
    const UINT nIn = UINT(inputs.size());
    const UINT nOut = UINT(vecBadData.size() + vecBadRecovery.size());
    std::vector<BYTE> memory;
    try {
        // One block for both input sets and the outputs: 4 inputs and 1 output need 2 * 4 + 1 = 9
        // pieces. The pointers below go into it, so it must not be resized.
        memory.assign(size_t(2 * nIn + nOut) * nPiece, 0);
    } catch (const std::bad_alloc&) {
        result.failure = WORKERFAILURE::Message(IDP_NO_STRIPE_MEMORY);
        return PassEnd::failed;
    }
    std::vector<BYTE*> vecIn[2], vecData[2], vecOut(nOut);
    for (UINT nSet = 0; nSet < 2; ++nSet) {
        vecIn[nSet].resize(nIn);
        vecData[nSet].resize(n);
        for (UINT j = 0; j < nIn; ++j) vecIn[nSet][j] = &memory[(size_t(nSet) * nIn + j) * nPiece];
    }
    for (UINT o = 0; o < nOut; ++o) vecOut[o] = &memory[(size_t(2 * nIn) + o) * nPiece];
    // The encoder wants its inputs in data chip order. A surviving chip's slot points to its input
    // piece and a bad chip's slot to the decoder's output, so nothing is copied. With n = 4 and
    // chip 2 bad, the slots are input 0, output 0, input 1 and input 2; the recovery survivor at
    // input 3 gets no slot.
    for (UINT nSet = 0; nSet < 2; ++nSet) {
        for (UINT j = 0; j < n; ++j)
            if (vecSurvivorRows[j] < n) vecData[nSet][vecSurvivorRows[j]] = vecIn[nSet][j];
        for (size_t d = 0; d < vecBadData.size(); ++d) vecData[nSet][vecBadData[d] - 1] = vecOut[d];
    }

    std::vector<CSha256> inHashes(nIn), outHashes(nOut);
    // A stripe's pieces are read and hashed by a few threads, each input touched by one of them,
    // while the stripe before is decoded and written.
    const UINT nThreads = ReadThreads(nIn);
    // Guards readFailure among the readers, where the first failure is kept. The main thread reads
    // it without the lock, but only after joining them.
    std::mutex failLock;
    WORKERFAILURE readFailure;
    auto readPieces = [&](UINT t, UINT nSet, ULONGLONG nAt) {
        CFileException eRead;
        // Inputs are dealt out by stride: with 5 inputs and 2 threads, one takes 0, 2 and 4, the
        // other 1 and 3. No two threads share a file, a piece or a hash.
        for (UINT j = t; j < nIn; j += nThreads) {
            PASSINPUT& input = inputs[j];
            BYTE* pPiece = vecIn[nSet][j];
            // Becomes 0 once the chip has ended, as the last data chip may be shorter. With pieces
            // of 100 bytes, a chip of 250 gives 100, 100, 50 and then 0.
            const UINT nLength = UINT(nAt < input.nLength ? std::min<ULONGLONG>(nPiece, input.nLength - nAt) : 0);
            const UINT nRead = nLength ? AfxReadAt(*input.pFile, pPiece, nLength, input.nStart + nAt, &eRead) : 0;
            // A short count without a read error means the file got shorter after the scan, so the
            // repair stops instead of decoding stale bytes.
            if (nRead != nLength) {
                std::lock_guard<std::mutex> lock(failLock);
                if (readFailure.IsEmpty())
                    readFailure = nRead == CFile::readFailed
                                      ? WORKERFAILURE::File(eRead, FileAction::read)
                                      : WORKERFAILURE::Message(IDP_CHIP_CHANGED_IN_REPAIR, {input.pFile->GetFilePath()});
                return;
            }
            // Only the chip's own bytes are hashed, since its digest does not cover the zeros
            // added next.
            if (input.bHash) inHashes[j].Update(pPiece, nLength);
            // The buffer still holds bytes of an earlier stripe, and the code counts a short chip
            // as padded with zeros.
            std::memset(pPiece + nLength, 0, nPiece - nLength);
        }
    };
    std::vector<std::thread> readers;
    // Must run before the function returns: destroying a thread that was not joined ends the
    // program, and the readers use local buffers.
    auto joinReaders = [&] {
        for (std::thread& reader : readers) reader.join();
        readers.clear();
    };
    std::vector<std::unique_ptr<CFile>> vecOutFiles(nOut);
    std::vector<CString> vecOutPaths(nOut), vecOutNames(nOut);
    // Joins first, because readers may still be filling pieces. It then gives up the output files
    // that are open, so no rebuilt chip gets its name from this pass.
    auto abortAll = [&](const WORKERFAILURE& why) {
        joinReaders();
        for (std::unique_ptr<CFile>& pFile : vecOutFiles)
            if (pFile && pFile->IsOpen()) pFile->Abort();
        result.failure = why;
        return PassEnd::failed;
    };
    // Rebuilt data chips come first and recovery chips after them; the later loops tell them apart
    // by comparing o with the number of bad data chips.
    for (UINT o = 0; o < nOut; ++o) {
        vecOutNames[o] = o < vecBadData.size() ? ChipPath(strName, INT(vecBadData[o]))
                                               : RecoveryChipPath(strName, INT(vecBadRecovery[o - vecBadData.size()]));
        vecOutPaths[o] = folder.PathOf(vecOutNames[o]);
        vecOutFiles[o] = std::make_unique<CFile>();
        if (!vecOutFiles[o]->CreateIn(folder, vecOutNames[o], nMode, FALSE, &e))
            return abortAll(WORKERFAILURE::File(e, FileAction::create));
    }

    const size_t nBadData = vecBadData.size();
    UINT nSet = 0;
    // The first stripe is started before the loop, so that each turn can begin by waiting for its
    // own stripe.
    for (UINT t = 0; t < nThreads; ++t) readers.emplace_back(readPieces, t, nSet, 0);
    // The sets alternate: stripe 0 uses set 0, stripe 1 set 1, stripe 2 set 0 again.
    for (ULONGLONG nOffset = 0; nOffset < h.nChipSize; nOffset += nPiece, nSet ^= 1) {
        // Waits until this stripe is complete. It also keeps the hashes in order, because no
        // reader of the next stripe has started yet.
        joinReaders();
        if (!readFailure.IsEmpty()) return abortAll(readFailure);
        if (pfnStop && pfnStop()) return abortAll(WORKERFAILURE::Message(IDP_REPAIR_STOPPED));
        // The next stripe goes into the other set, so the readers never write to the pieces that
        // are decoded below.
        if (nOffset + nPiece < h.nChipSize)
            for (UINT t = 0; t < nThreads; ++t) readers.emplace_back(readPieces, t, nSet ^ 1, nOffset + nPiece);
        // With nothing to rebuild, the pass still reads every stripe, so that unchecked chips get
        // hashed.
        if (nOut == 0) continue;
        // This order matters: the encoder reads the rebuilt data pieces that the decoder has just
        // written to vecOut.
        decoder.Apply(nPiece, vecIn[nSet].data(), vecOut.data());
        encoder.Apply(nPiece, vecData[nSet].data(), vecOut.data() + nBadData);
        for (UINT o = 0; o < nOut; ++o) {
            const BOOL bData = o < nBadData;
            const ULONGLONG nChip = bData ? h.DataChipSize(vecBadData[o]) : h.nChipSize;
            // The maps run over whole pieces, padding included, but a rebuilt last chip gets only
            // its real length. Writing more would give it the wrong size and digest.
            const UINT nLength = UINT(nOffset < nChip ? std::min<ULONGLONG>(nPiece, nChip - nOffset) : 0);
            if (nLength == 0) continue;
            outHashes[o].Update(vecOut[o], nLength);
            // Parity goes behind the space for the header, which can be written only when the
            // parity's digest is known.
            if (!AfxWriteAt(*vecOutFiles[o], vecOut[o], nLength, bData ? nOffset : RECOVERY_HEADER_SIZE + nOffset, &e))
                return abortAll(WORKERFAILURE::File(e, FileAction::write));
        }
    }
    joinReaders();

    BYTE raw[SHA256_SIZE];
    BOOL bFoundBad = FALSE;
    // Inputs are judged before outputs, because one bad input spoils the rebuilt chips and their
    // digests would then blame the wrong files.
    for (UINT j = 0; j < nIn; ++j) {
        PASSINPUT& input = inputs[j];
        if (!input.bHash) continue;
        if (!inHashes[j].FinishDigest(raw)) return abortAll(WORKERFAILURE::Message(IDP_NO_SHA256));
        if (std::memcmp(raw, input.want.data(), SHA256_SIZE) == 0) {
            // Remembered in the scan, so a further pass does not hash this chip again.
            input.pChip->bChecked = TRUE;
            continue;
        }
        // Taken out of the survivors for the next pass. The loop goes on, so that one pass reports
        // all the bad chips it read.
        input.pChip->health = ChipHealth::damaged;
        input.pChip->strWhy = input.pChip->strPath + u" is damaged: its SHA-256 is not the one the recovery chips give.";
        result.vecFoundBad.push_back(input.pChip->strWhy);
        bFoundBad = TRUE;
    }
    if (bFoundBad) {
        // Called for its clean-up only; its return value is dropped, since the caller has to try
        // again and not give up.
        abortAll(WORKERFAILURE{});
        return PassEnd::foundBad;
    }

    // Every rebuilt chip must have its digest before any of them takes a name.
    for (UINT o = 0; o < nOut; ++o) {
        if (!outHashes[o].FinishDigest(raw)) return abortAll(WORKERFAILURE::Message(IDP_NO_SHA256));
        SHA256DIGEST digest;
        std::memcpy(digest.data(), raw, SHA256_SIZE);
        if (o < nBadData) {
            // A mismatch here, with the inputs proved by their digests, means the parity does not
            // belong to these data chips.
            if (digest != h.vecChipDigests[vecBadData[o] - 1])
                return abortAll(WORKERFAILURE::Message(IDP_REBUILT_WITH_OTHER_DIGEST, {vecOutPaths[o]}));
            continue;
        }
        // A rebuilt recovery chip has no recorded digest to compare with, so its header takes the
        // one just computed. The other fields are the set's, apart from the chip's number.
        RECOVERYHEADER header = h;
        header.nIndex = vecBadRecovery[o - nBadData];
        header.parityDigest = digest;
        BYTE bytes[RECOVERY_HEADER_SIZE];
        EncodeRecoveryHeader(header, bytes);
        if (!AfxWriteAt(*vecOutFiles[o], bytes, RECOVERY_HEADER_SIZE, 0, &e))
            return abortAll(WORKERFAILURE::File(e, FileAction::write));
    }
    // Every file is flushed before the first one is named, so a failure here leaves the folder's
    // names as they were.
    for (UINT o = 0; o < nOut; ++o)
        if (!vecOutFiles[o]->Flush(&e)) return abortAll(WORKERFAILURE::File(e, FileAction::write));
    for (PASSINPUT& input : inputs) input.pFile->Close();

    for (UINT o = 0; o < nOut; ++o) {
        // A bad chip still at the name is moved aside and kept, for example NAME.R01 as
        // NAME.R01.bad, which frees the name for the rebuilt one.
        if (folder.GetEntryKind(vecOutNames[o]) != EntryKind::missing) {
            const CString strKept = FreeBadName(folder, vecOutNames[o]);
            if (!folder.Rename(vecOutNames[o], strKept, FALSE, &e))
                return abortAll(WORKERFAILURE::File(e, FileAction::rename));
            // Noted at once, so the caller learns of the move even if a later step fails.
            result.vecKept.push_back(folder.PathOf(strKept));
        }
        if (!vecOutFiles[o]->Commit(TRUE, &e) || !vecOutFiles[o]->Close(&e))
            return abortAll(WORKERFAILURE::File(e, FileAction::rename));
        result.vecRebuilt.push_back(vecOutPaths[o]);
        // The scan follows each naming, so it matches the folder however far the loop gets.
        CHIPHEALTH& chip = o < nBadData ? scan.vecData[vecBadData[o] - 1] : scan.vecRecovery[vecBadRecovery[o - nBadData] - 1];
        chip.health = ChipHealth::good;
        chip.strWhy.Empty();
        chip.bChecked = TRUE;
    }
    return PassEnd::named;
}
}

REPAIRRESULT RepairRecoverySet(const CString& strBase, const RECOVERYSCAN& scan, const std::function<BOOL()>& pfnStop)
{
    REPAIRRESULT result;
    // The passes mark chips in this copy; the caller's scan stays as it was.
    result.scan = scan;
    if (!scan.IsRepairable()) {
        // A refusal means that the set is known but too many chips are bad. Without an identified
        // set, the scan's own reason is passed on.
        result.bRefused = scan.verdict == RecoveryScanVerdict::ok;
        result.failure = result.bRefused ? WORKERFAILURE::Message(IDP_TOO_MANY_TO_REBUILD) : scan.why;
        return result;
    }
    const UINT n = scan.header.nDataChips;

    // The set's folder, held with the set's name claimed, so no split or repair of the same set
    // writes beside this one.
    const int nSlash = strBase.ReverseFind(u'/');
    // "/NAME" gives "/", "a/b/NAME" gives "a/b", and a bare "NAME" gives the current folder.
    const CString strFolder = nSlash == 0 ? CString(u"/") : nSlash > 0 ? strBase.Left(nSlash) : CString(u".");
    const CString strName = strBase.Mid(nSlash + 1);
    CFolder folder;
    CFileException e;
    if (!folder.Open(strFolder, &e) || !folder.Claim(strName, &e)) {
        result.failure = WORKERFAILURE::File(e, FileAction::create);
        return result;
    }
    // Rebuilt chips take the permission bits of a chip that survived.
    UINT nMode = 0600;
    for (UINT i = 1; i <= n; ++i) {
        FILEIDENTITY identity;
        if (scan.vecData[i - 1].health == ChipHealth::good &&
            folder.GetEntryKind(ChipPath(strName, INT(i)), &identity) == EntryKind::regular) {
            // Keeps the read and write bits only, so 0755 becomes 0644.
            nMode = identity.nMode & 0666;
            break;
        }
    }

    // Each pass that finds a bad chip leaves one more chip bad, so this ends.
    for (;;) {
        // Each pass starts again from the first stripe with new output files, while chips already
        // checked keep that mark.
        const PassEnd end = RepairPass(strBase, folder, nMode, result.scan, pfnStop, result);
        if (end == PassEnd::failed) return result;
        if (end == PassEnd::named) break;
        // The chips found bad may have left fewer good ones than the code needs, so this is asked
        // again before another pass.
        if (!result.scan.IsRepairable()) {
            result.bRefused = TRUE;
            result.failure = WORKERFAILURE::Message(IDP_TOO_MANY_TO_REBUILD);
            return result;
        }
    }

    const CString strHeader = HeaderChipPath(strBase);
    if (!scan.bHeaderChipGood) {
        // The folder is flushed before the header chip is created, so the names of the rebuilt
        // chips are dealt with first.
        if (!folder.Flush(&e)) {
            result.failure = WORKERFAILURE::File(e, FileAction::write);
            return result;
        }
        BYTE bytes[HEADER_CHIP_SIZE];
        // The header chip holds nothing of the data but the count n, so it can be written anew
        // without decoding.
        EncodeChipCount(n, bytes);
        CFile fileHeader;
        if (!fileHeader.CreateIn(folder, HeaderChipPath(strName), nMode, FALSE, &e) ||
            !fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e) || !fileHeader.Flush(&e)) {
            fileHeader.Abort();
            result.failure = WORKERFAILURE::File(e, FileAction::write);
            return result;
        }
        // A failure to close is reported as a rename, apart from the write errors above.
        if (!fileHeader.Close(&e)) {
            result.failure = WORKERFAILURE::File(e, FileAction::rename);
            return result;
        }
        result.vecRebuilt.push_back(strHeader);
        result.scan.bHeaderChipGood = TRUE;
        result.scan.strHeaderWhy.Empty();
    }
    // Covers the header chip's name as well, and runs even when that chip was already good.
    if (!folder.Flush(&e)) {
        result.failure = WORKERFAILURE::File(e, FileAction::write);
        return result;
    }
    // Set only after the last flush. A result without it may still list chips that were rebuilt or
    // kept before the failure.
    result.bDone = TRUE;
    return result;
}
