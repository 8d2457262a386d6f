/*
 * Copies a split's source into its data chips while a second thread reads the same bytes for the
 * digests and the recovery chips' parity. CopySet starts that hasher, copies on a few threads, the
 * caller's among them, and waits for both sides, which signal each other through atomic flags. It
 * leaves the open recovery files, the set's header and the parity digests in the writer, and
 * Finish completes the chips from these. Finish may therefore follow only a CopySet that returned
 * TRUE with end at blockLimit; otherwise Abort, which the destructor also calls, drops the files.
 */
#include "chips/RecoveryWriter.h"

#include "chips/ChipNaming.h"
#include "chips/OwnRecoveryChips.h"
#include "chips/RecoveryCodec.h"
#include "framework/core/FileAt.h"
#include "framework/core/FileCopy.h"
#include "res/Resource.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

CRecoveryWriter* g_pComminuteRecovery = nullptr;

// Halves the piece from 1 MiB until it meets both the budget and the chip size. With blocks
// smaller than that, 20 chips would count as 2 * 20 * 1 MiB = 40 MiB against a budget of 32, so
// the piece drops to 512 KiB or less. At one block the loop stops, whatever the two tests say.
UINT StripePieceSize(UINT nChips, ULONGLONG nChipSize)
{
    UINT nPiece = 1u << 20;
    while (nPiece > BLOCK_SIZE && (2ull * nChips * nPiece > STRIPE_BUDGET || nChipSize % nPiece != 0)) nPiece /= 2;
    return nPiece;
}

namespace {
// One stripe in memory: a piece of every data chip, then one of every recovery chip.
struct STRIPE {
    std::vector<BYTE> bytes;
    std::vector<BYTE*> data, parity;
    std::vector<UINT> lengths;  // bytes of each data chip in this stripe; the rest of its piece is zero
    ULONGLONG nOffset = 0;
    std::mutex lock;  // guards the failure, which any of the stripe's threads may meet
    BOOL bFailed = FALSE;
    std::atomic<bool> bShort{false};  // the source ended before a piece did
    CFileException error;

    void Fail(const CFileException& e)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!bFailed) error = e;
        bFailed = TRUE;
    }

    void Allocate(UINT nData, UINT nParity, UINT nPiece)
    {
        // The pointers below lead into this one buffer, so it must not be resized later. They are
        // appended without clearing, so Allocate may run only once per STRIPE.
        bytes.assign(size_t(nData + nParity) * nPiece, 0);
        for (UINT i = 0; i < nData; ++i) data.push_back(&bytes[size_t(i) * nPiece]);
        for (UINT r = 0; r < nParity; ++r) parity.push_back(&bytes[size_t(nData + r) * nPiece]);
        lengths.assign(nData, 0);
    }
};

// Bytes a copier moves between two looks at the run's state.
constexpr UINT COPY_SLICE = 8u << 20;

// How many threads copy the data chips: a few, so that the copy is not one core's pace.
UINT CopyThreads(UINT nChips)
{
    // The library may report 0 cores when it cannot tell. With 8 cores there are 2 copiers, with
    // 16 the cap of 3 holds; nChips must not be 0, or clamp's upper bound would fall below its
    // lower one.
    const UINT nCores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(nCores / 4, 1u, std::min(3u, nChips));
}

// How many threads read and hash a stripe's pieces.
UINT HashThreads(UINT nChips)
{
    const UINT nCores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(nCores / 2, 1u, std::min(6u, nChips));
}
}

CRecoveryWriter::~CRecoveryWriter()
{
    Abort();
}

BOOL CRecoveryWriter::CopySet(CWorkerRun& run, CFile& fileSource, std::vector<std::unique_ptr<CFile>>& vecChips,
                              CFolder& folder, const CString& strName, UINT nMode, ULONGLONG nChipSize,
                              ULONGLONG nSourceSize, ULONGLONG& nCopied, CopyEnd& end)
{
    const UINT n = UINT(vecChips.size());
    const UINT k = m_nRecovery;
    m_header = RECOVERYHEADER{};
    m_header.nDataChips = n;
    m_header.nRecoveryChips = k;
    m_header.nChipSize = nChipSize;
    m_header.nSourceSize = nSourceSize;

    CFileException e;
    if (!RemoveOwnRecoveryChips(folder, strName, k + 1, &e)) return run.Fail(e, FileAction::remove);
    m_vecFiles.clear();
    for (UINT r = 1; r <= k; ++r) {
        m_vecFiles.push_back(std::make_unique<CFile>());
        // When one file cannot be created, those before it stay in m_vecFiles until Abort removes
        // them.
        if (!m_vecFiles.back()->CreateIn(folder, RecoveryChipPath(strName, INT(r)), nMode, FALSE, &e))
            return run.Fail(e, FileAction::create);
    }

    const UINT nPiece = StripePieceSize(n + k, nChipSize);
    STRIPE stripes[1];
    try {
        stripes[0].Allocate(n, k, nPiece);
    } catch (const std::bad_alloc&) {
        return run.Fail(IDP_NO_RECOVERY_MEMORY);
    }
    std::vector<UINT> vecAll;
    for (UINT r = 1; r <= k; ++r) vecAll.push_back(r);
    // One map from the n data pieces to all k parity pieces serves every stripe, since the code
    // depends only on n and k.
    const CCodeMap encoder = CRecoveryCodec(n, k).Encoder(vecAll);
    std::vector<CSha256> chipHashes(n), parityHashes(k);

    // The hasher's stripe: its threads share out the chips, each reading its chips' pieces from
    // the source (each chip's hash touched by one thread); then the stripe is encoded and its
    // parity written and hashed.
    const UINT nThreads = HashThreads(n);
    STRIPE& stripe = stripes[0];
    auto chipsOf = [&](UINT t) {
        CFileException eChip;
        // With 4 threads and 10 chips, thread 1 takes chips 1, 5 and 9. The share is the same in
        // every stripe, so each chip's hash gets its pieces in order of offset without a lock.
        for (UINT i = t; i < n; i += nThreads) {
            const UINT nLength = stripe.lengths[i];
            if (nLength == 0) {
                // Past the end of a short last chip the parity is computed over zeros, but the
                // digest takes only the chip's real bytes. The buffer still holds the previous
                // stripe's piece and has to be cleared.
                std::memset(stripe.data[i], 0, nPiece);
                continue;
            }
            const UINT nRead = AfxReadAt(fileSource, stripe.data[i], nLength, nChipSize * i + stripe.nOffset, &eChip);
            if (nRead != nLength) {
                if (nRead != CFile::readFailed) stripe.bShort.store(true);
                else stripe.Fail(eChip);
                return;
            }
            chipHashes[i].Update(stripe.data[i], nLength);
            if (nLength < nPiece) std::memset(stripe.data[i] + nLength, 0, nPiece - nLength);
        }
    };
    // The last chip takes the remainder: a source of 2.5 chip sizes in 3 chips leaves it half a
    // chip. The source must be larger than n - 1 full chips, or this unsigned difference wraps.
    const ULONGLONG nLast = nSourceSize - nChipSize * (n - 1);
    std::atomic<bool> bQuit{false};      // the copy ended early: the hasher ends too
    std::atomic<bool> bHashEnded{false};  // the hasher failed or met the source's end
    auto hasher = [&] {
        try {
            for (ULONGLONG nOffset = 0; nOffset < nChipSize && !bQuit.load(); nOffset += nPiece) {
                stripe.nOffset = nOffset;
                for (UINT i = 0; i < n; ++i) {
                    const ULONGLONG nChip = i + 1 < n ? nChipSize : nLast;
                    // For a last chip of 2.5 MiB and pieces of 1 MiB, the stripes at 0, 1, 2 and 3
                    // MiB get lengths of 1, 1, 0.5 and 0 MiB.
                    stripe.lengths[i] = UINT(nOffset < nChip ? std::min<ULONGLONG>(nPiece, nChip - nOffset) : 0);
                }
                std::vector<std::thread> threads;
                for (UINT t = 1; t < nThreads; ++t) threads.emplace_back(chipsOf, t);
                chipsOf(0);
                // The join makes the whole stripe ready before it is encoded, and lets the lengths
                // and buffers be reused without a lock.
                for (std::thread& thread : threads) thread.join();
                if (stripe.bFailed || stripe.bShort.load()) {
                    bHashEnded.store(true);
                    return;
                }
                encoder.Apply(nPiece, stripe.data.data(), stripe.parity.data());
                CFileException eParity;
                for (UINT r = 0; r < k; ++r) {
                    // Parity is hashed and written in whole pieces, so every recovery chip holds
                    // nChipSize bytes of it even when the last data chip is short. The space
                    // before it is left for the header that Finish writes.
                    parityHashes[r].Update(stripe.parity[r], nPiece);
                    if (!AfxWriteAt(*m_vecFiles[r], stripe.parity[r], nPiece, RECOVERY_HEADER_SIZE + nOffset, &eParity)) {
                        stripe.Fail(eParity);
                        bHashEnded.store(true);
                        return;
                    }
                }
            }
        } catch (const std::system_error&) {
            stripe.Fail(CFileException(CFileException::genericException, 0, fileSource.GetFilePath()));
            bHashEnded.store(true);
        }
    };

    // The data chips are copied in the kernel by a few copiers, each taking the next chip, while
    // the hasher reads the same bytes at their offsets for the digests and the parity.
    const UINT nCopiers = CopyThreads(n);
    std::atomic<UINT> nNextChip{0};
    std::atomic<ULONGLONG> nMoved{0};
    std::atomic<bool> bCopyStopped{false}, bCopyShort{false};
    std::mutex copyLock;
    BOOL bCopyFailed = FALSE;
    auto copier = [&] {
        std::vector<BYTE> buffer(BLOCK_SIZE);
        CFileException eCopy;
        BOOL bKernel = TRUE;
        // The shared counter hands each chip to exactly one copier, so no two write to the same
        // file.
        for (UINT i; !bQuit.load() && (i = nNextChip.fetch_add(1)) < n;) {
            const ULONGLONG nWant = i + 1 < n ? nChipSize : nLast;
            for (ULONGLONG nDone = 0; nDone < nWant;) {
                if (!run.IsRunning()) {
                    bCopyStopped.store(true);
                    bQuit.store(true);
                }
                // When the hasher has ended, the copiers leave without setting a reason of their
                // own; end then comes out as blockLimit, and the hasher's outcome is looked at
                // after the join.
                if (bQuit.load() || bHashEnded.load()) return;
                const UINT nSlice = UINT(std::min<ULONGLONG>(COPY_SLICE, nWant - nDone));
                const UINT nSliceCopied = AfxCopyAt(fileSource, nChipSize * i + nDone, *vecChips[i], nDone, nSlice,
                                               buffer.data(), BLOCK_SIZE, bKernel, &eCopy);
                if (nSliceCopied == CFile::readFailed) {
                    std::lock_guard<std::mutex> lock(copyLock);
                    if (!bCopyFailed) e = eCopy;
                    bCopyFailed = TRUE;
                    bQuit.store(true);
                    return;
                }
                nDone += nSliceCopied;
                nMoved.fetch_add(nSliceCopied);
                {
                    // The progress messages are numbered, so one copier at a time posts them.
                    std::lock_guard<std::mutex> lock(copyLock);
                    // Rounded up, so that a short last block also counts as one message: 10 blocks
                    // and one byte post 11.
                    for (UINT b = (nSliceCopied + BLOCK_SIZE - 1) / BLOCK_SIZE; b > 0; --b) run.PostProgress();
                }
                if (nSliceCopied < nSlice) {
                    bCopyShort.store(true);
                    bQuit.store(true);
                    return;
                }
            }
        }
    };
    std::thread threadHasher;
    std::vector<std::thread> copiers;
    try {
        threadHasher = std::thread(hasher);
        for (UINT t = 1; t < nCopiers; ++t) copiers.emplace_back(copier);
    } catch (const std::system_error&) {
        // Both kinds of thread watch bQuit, so it is set before the joins, which would otherwise
        // wait for the whole copy.
        bQuit.store(true);
        if (threadHasher.joinable()) threadHasher.join();
        for (std::thread& thread : copiers) thread.join();
        return run.Fail(IDP_NO_RECOVERY_THREAD);
    }
    copier();
    for (std::thread& thread : copiers) thread.join();
    nCopied += nMoved.load();
    // Several of these flags may be set by different copiers; a failure outranks a stop, and a
    // stop outranks an early end of the source.
    end = bCopyFailed ? CopyEnd::failed : bCopyStopped.load() ? CopyEnd::stopped
                                        : bCopyShort.load()   ? CopyEnd::endOfFile
                                                              : CopyEnd::blockLimit;
    if (end != CopyEnd::blockLimit || bCopyFailed) bQuit.store(true);
    // After a complete copy bQuit is still false, so this waits until the hasher has read its last
    // stripe.
    threadHasher.join();
    // Only the source is read; any other file named failed on a write.
    auto action = [&fileSource](const CFileException& eFailed) {
        return eFailed.m_strFileName == fileSource.GetFilePath() ? FileAction::read : FileAction::write;
    };
    if (bCopyFailed) return run.Fail(e, action(e));
    // A stop or an early end is no failure, so the result is TRUE and only end tells. No digests
    // have been stored at this point.
    if (end != CopyEnd::blockLimit) return TRUE;
    if (stripe.bFailed) {
        end = CopyEnd::failed;
        return run.Fail(stripe.error, action(stripe.error));
    }
    if (stripe.bShort.load()) {
        end = CopyEnd::endOfFile;
        return TRUE;
    }

    m_vecParityDigests.assign(k, SHA256DIGEST{});
    m_header.vecChipDigests.assign(n, SHA256DIGEST{});
    BYTE raw[SHA256_SIZE];
    for (UINT i = 0; i < n; ++i) {
        if (!chipHashes[i].FinishDigest(raw)) return run.Fail(IDP_NO_SHA256);
        std::memcpy(m_header.vecChipDigests[i].data(), raw, SHA256_SIZE);
    }
    for (UINT r = 0; r < k; ++r) {
        if (!parityHashes[r].FinishDigest(raw)) return run.Fail(IDP_NO_SHA256);
        std::memcpy(m_vecParityDigests[r].data(), raw, SHA256_SIZE);
    }
    end = CopyEnd::blockLimit;
    return TRUE;
}

BOOL CRecoveryWriter::Finish(CWorkerRun& run)
{
    CFileException e;
    for (UINT r = 0; r < m_vecFiles.size(); ++r) {
        // Each chip gets a copy of the common header, with its own number, counted from 1, and its
        // own parity digest.
        RECOVERYHEADER header = m_header;
        header.nIndex = r + 1;
        header.parityDigest = m_vecParityDigests[r];
        BYTE bytes[RECOVERY_HEADER_SIZE];
        EncodeRecoveryHeader(header, bytes);
        CFile& file = *m_vecFiles[r];
        if (!AfxWriteAt(file, bytes, RECOVERY_HEADER_SIZE, 0, &e) || !file.Flush(&e)) {
            Abort();
            return run.Fail(e, FileAction::write);
        }
    }
    // Closing starts only after every header has been written and flushed, so a failed write
    // leaves no chip of the set named.
    for (std::unique_ptr<CFile>& pFile : m_vecFiles)
        if (!pFile->Close(&e)) {
            Abort();
            return run.Fail(e, FileAction::write);
        }
    m_vecFiles.clear();
    return TRUE;
}

void CRecoveryWriter::Abort()
{
    // Chips already closed are passed over and keep their names. The list ends up empty, so a
    // second call does nothing.
    for (std::unique_ptr<CFile>& pFile : m_vecFiles)
        if (pFile->IsOpen()) pFile->Abort();
    m_vecFiles.clear();
}
