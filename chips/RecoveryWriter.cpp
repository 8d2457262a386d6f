#include "chips/RecoveryWriter.h"

#include "chips/ChipNaming.h"
#include "chips/RecoveryCodec.h"
#include "framework/core/FileAt.h"

#include <algorithm>
#include <cstring>
#include <thread>

CRecoveryWriter* g_pComminuteRecovery = nullptr;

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
    BOOL bFailed = FALSE;
    CFileException error;

    void Allocate(UINT nData, UINT nParity, UINT nPiece)
    {
        bytes.assign(size_t(nData + nParity) * nPiece, 0);
        for (UINT i = 0; i < nData; ++i) data.push_back(&bytes[size_t(i) * nPiece]);
        for (UINT r = 0; r < nParity; ++r) parity.push_back(&bytes[size_t(nData + r) * nPiece]);
        lengths.assign(nData, 0);
    }
};

// How many threads hash a stripe; the first also encodes it.
UINT HashThreads(UINT nChips)
{
    const UINT nCores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(nCores / 2, 1u, std::min(4u, nChips));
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
    for (UINT r = k + 1; r <= MAX_RECOVERY_TOTAL; ++r)
        if (!folder.Remove(RecoveryChipPath(strName, INT(r)), &e)) return run.Fail(e);
    m_vecFiles.clear();
    for (UINT r = 1; r <= k; ++r) {
        m_vecFiles.push_back(std::make_unique<CFile>());
        if (!m_vecFiles.back()->CreateIn(folder, RecoveryChipPath(strName, INT(r)), nMode, FALSE, &e))
            return run.Fail(e);
    }

    const UINT nPiece = StripePieceSize(n + k, nChipSize);
    STRIPE stripes[2];
    try {
        for (STRIPE& stripe : stripes) stripe.Allocate(n, k, nPiece);
    } catch (const std::bad_alloc&) {
        return run.Fail(CString(u"Not enough memory for the stripes of the recovery chips."));
    }
    std::vector<UINT> vecAll;
    for (UINT r = 1; r <= k; ++r) vecAll.push_back(r);
    const CCodeMap encoder = CRecoveryCodec(n, k).Encoder(vecAll);
    std::vector<CSha256> chipHashes(n), parityHashes(k);

    // Hashes and encodes one stripe and writes its parity; the threads share out the chips.
    const UINT nThreads = HashThreads(n);
    auto digest = [&](STRIPE& stripe) {
        std::vector<std::thread> threads;
        for (UINT t = 1; t < nThreads; ++t)
            threads.emplace_back([&, t] {
                for (UINT i = t; i < n; i += nThreads) chipHashes[i].Update(stripe.data[i], stripe.lengths[i]);
            });
        for (UINT i = 0; i < n; i += nThreads) chipHashes[i].Update(stripe.data[i], stripe.lengths[i]);
        encoder.Apply(nPiece, stripe.data.data(), stripe.parity.data());
        for (UINT r = 0; r < k && !stripe.bFailed; ++r) {
            parityHashes[r].Update(stripe.parity[r], nPiece);
            if (!AfxWriteAt(*m_vecFiles[r], stripe.parity[r], nPiece, RECOVERY_HEADER_SIZE + stripe.nOffset, &stripe.error))
                stripe.bFailed = TRUE;
        }
        for (std::thread& thread : threads) thread.join();
    };

    std::thread helper;
    STRIPE* pPending = nullptr;
    auto settle = [&]() {
        if (helper.joinable()) helper.join();
        const BOOL bOk = !pPending || !pPending->bFailed || run.Fail(pPending->error);
        pPending = nullptr;
        return bOk;
    };

    end = CopyEnd::blockLimit;
    BOOL bOk = TRUE;
    for (ULONGLONG nOffset = 0, s = 0; nOffset < nChipSize; nOffset += nPiece, ++s) {
        if (!run.IsRunning()) {
            end = CopyEnd::stopped;
            break;
        }
        STRIPE& stripe = stripes[s % 2];
        // The other stripe may still be hashed; this one was settled a stripe ago.
        stripe.nOffset = nOffset;
        for (UINT i = 0; i < n && bOk; ++i) {
            const ULONGLONG nChip = i + 1 < n ? nChipSize : nSourceSize - nChipSize * (n - 1);
            const UINT nLength = UINT(nOffset < nChip ? std::min<ULONGLONG>(nPiece, nChip - nOffset) : 0);
            stripe.lengths[i] = nLength;
            if (nLength == 0) {
                std::memset(stripe.data[i], 0, nPiece);
                continue;
            }
            const UINT nRead = AfxReadAt(fileSource, stripe.data[i], nLength, nChipSize * i + nOffset, &e);
            if (nRead == CFile::readFailed) bOk = run.Fail(e);
            else if (nRead != nLength) {
                bOk = FALSE;
                end = CopyEnd::endOfFile;
            } else if (!vecChips[i]->Write(stripe.data[i], nLength, &e)) bOk = run.Fail(e);
            if (!bOk) break;
            if (nLength < nPiece) std::memset(stripe.data[i] + nLength, 0, nPiece - nLength);
            nCopied += nLength;
            for (UINT b = (nLength + BLOCK_SIZE - 1) / BLOCK_SIZE; b > 0; --b) run.PostProgress();
        }
        if (!settle() || !bOk) {
            if (end != CopyEnd::endOfFile) end = CopyEnd::failed;
            bOk = FALSE;
            break;
        }
        pPending = &stripe;
        helper = std::thread([&digest, &stripe] { digest(stripe); });
    }
    if (!settle() && bOk) {
        bOk = FALSE;
        end = CopyEnd::failed;
    }
    if (!bOk) return end == CopyEnd::endOfFile;
    if (end == CopyEnd::stopped) return TRUE;
    m_vecParityDigests.assign(k, SHA256DIGEST{});
    m_header.vecChipDigests.assign(n, SHA256DIGEST{});
    BYTE raw[SHA256_SIZE];
    for (UINT i = 0; i < n; ++i) {
        if (!chipHashes[i].FinishDigest(raw)) return run.Fail(CString(u"SHA-256 is not available."));
        std::memcpy(m_header.vecChipDigests[i].data(), raw, SHA256_SIZE);
    }
    for (UINT r = 0; r < k; ++r) {
        if (!parityHashes[r].FinishDigest(raw)) return run.Fail(CString(u"SHA-256 is not available."));
        std::memcpy(m_vecParityDigests[r].data(), raw, SHA256_SIZE);
    }
    end = CopyEnd::blockLimit;
    return TRUE;
}

BOOL CRecoveryWriter::Finish(CWorkerRun& run)
{
    CFileException e;
    for (UINT r = 0; r < m_vecFiles.size(); ++r) {
        RECOVERYHEADER header = m_header;
        header.nIndex = r + 1;
        header.parityDigest = m_vecParityDigests[r];
        BYTE bytes[RECOVERY_HEADER_SIZE];
        EncodeRecoveryHeader(header, bytes);
        CFile& file = *m_vecFiles[r];
        if (!AfxWriteAt(file, bytes, RECOVERY_HEADER_SIZE, 0, &e) || !file.Flush(&e)) {
            Abort();
            return run.Fail(e);
        }
    }
    for (std::unique_ptr<CFile>& pFile : m_vecFiles)
        if (!pFile->Close(&e)) {
            Abort();
            return run.Fail(e);
        }
    m_vecFiles.clear();
    return TRUE;
}

void CRecoveryWriter::Abort()
{
    for (std::unique_ptr<CFile>& pFile : m_vecFiles)
        if (pFile->IsOpen()) pFile->Abort();
    m_vecFiles.clear();
}
