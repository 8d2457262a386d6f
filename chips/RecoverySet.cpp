#include "chips/RecoverySet.h"

#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"
#include "chips/RecoveryCodec.h"
#include "chips/RecoveryWriter.h"
#include "framework/core/CFile.h"
#include "framework/core/FileAt.h"
#include "framework/core/FileStatus.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {
constexpr UINT HASH_PIECE = 1u << 20;

CString Number(ULONGLONG n)
{
    return CString::FromUtf8(std::to_string(n));
}

// Opens strPath for reading with its size, or says why it cannot.
BOOL OpenChip(CFile& file, const CString& strPath, CHIPHEALTH& chip)
{
    chip.strPath = strPath;
    const AFX_FILE_KIND kind = AfxGetFileKind(strPath);
    if (kind == AFX_FILE_MISSING) {
        chip.health = ChipHealth::missing;
        chip.strWhy = strPath + u" is missing.";
        return FALSE;
    }
    CFileException e;
    if (kind != AFX_FILE_REGULAR || !file.Open(strPath, CFile::modeRead, &e)) {
        chip.health = ChipHealth::unreadable;
        chip.strWhy = kind != AFX_FILE_REGULAR ? strPath + u" is not a regular file." : e.GetErrorMessage();
        return FALSE;
    }
    return TRUE;
}

// One piece of hashing work: nLength bytes of strPath from nOffset, whose digest must be want.
struct HASHJOB {
    CHIPHEALTH* pChip;
    ULONGLONG nOffset;
    ULONGLONG nLength;
    SHA256DIGEST want;
};

// Hashes every job on a few threads and marks the chips whose digest differs.
void RunHashJobs(std::vector<HASHJOB>& jobs, const std::function<BOOL()>& pfnStop, std::atomic<bool>& bStopped)
{
    std::atomic<size_t> nNext{0};
    std::mutex stopLock;
    auto work = [&] {
        std::vector<BYTE> buffer(HASH_PIECE);
        for (size_t j; (j = nNext.fetch_add(1)) < jobs.size();) {
            HASHJOB& job = jobs[j];
            CFile file;
            CFileException e;
            CSha256 sha;
            BOOL bRead = file.Open(job.pChip->strPath, CFile::modeRead, &e);
            for (ULONGLONG nDone = 0; bRead && nDone < job.nLength && !bStopped.load(); ) {
                const UINT nWant = UINT(std::min<ULONGLONG>(HASH_PIECE, job.nLength - nDone));
                const UINT nRead = AfxReadAt(file, buffer.data(), nWant, job.nOffset + nDone, &e);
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
    const UINT nThreads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (UINT t = 1; t < nThreads && t < jobs.size(); ++t) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
}

// The first free name of strName + ".bad", ".bad.1", … in folder.
CString FreeBadName(const CFolder& folder, const CString& strName)
{
    CString strFree = strName + u".bad";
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
    for (UINT r = 1; r <= MAX_RECOVERY_TOTAL; ++r)
        if (AfxGetFileKind(RecoveryChipPath(strBase, INT(r))) != AFX_FILE_MISSING) return TRUE;
    return FALSE;
}

RECOVERYSCAN ScanRecoverySet(const CString& strBase, const std::function<BOOL()>& pfnStop)
{
    RECOVERYSCAN scan;
    // Every file at a recovery chip's name, with its header when it has a valid one of its own number.
    struct FOUND {
        CHIPHEALTH chip;
        BOOL bValid = FALSE;
        RECOVERYHEADER header;
        ULONGLONG nSize = 0;
    };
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
        if (nRead == CFile::readFailed) {
            found.chip.health = ChipHealth::unreadable;
            found.chip.strWhy = e.GetErrorMessage();
            continue;
        }
        const RecoveryHeaderVerdict verdict = DecodeRecoveryHeader(bytes, nRead, found.header);
        found.chip.health = ChipHealth::damaged;
        if (verdict != RecoveryHeaderVerdict::ok) {
            found.chip.strWhy = found.chip.strPath + u" " + DescribeRecoveryVerdict(verdict) + u".";
            continue;
        }
        if (found.header.nIndex != r) {
            found.chip.strWhy = found.chip.strPath + u" holds recovery chip " + Number(found.header.nIndex) + u".";
            continue;
        }
        found.bValid = TRUE;
        found.chip.health = ChipHealth::good;
        if (!pReference) pReference = &found;
        else if (!pReference->header.IsSameSet(found.header)) {
            scan.verdict = RecoveryScanVerdict::twoSets;
            scan.strWhy = pReference->chip.strPath + u" and " + found.chip.strPath + u" are recovery chips of different sets.";
            return scan;
        }
    }
    if (!pReference) {
        scan.strWhy = u"No valid recovery chip of " + strBase + u" was found.";
        return scan;
    }
    scan.header = pReference->header;
    const RECOVERYHEADER& h = scan.header;

    std::vector<HASHJOB> jobs;
    scan.vecData.resize(h.nDataChips);
    for (UINT i = 1; i <= h.nDataChips; ++i) {
        CHIPHEALTH& chip = scan.vecData[i - 1];
        CFile file;
        if (!OpenChip(file, ChipPath(strBase, INT(i)), chip)) continue;
        if (file.GetLength() != h.DataChipSize(i)) {
            chip.health = ChipHealth::wrongSize;
            chip.strWhy = chip.strPath + u" holds " + Number(file.GetLength()) + u" bytes; the set gives it " +
                          Number(h.DataChipSize(i)) + u".";
            continue;
        }
        chip.health = ChipHealth::good;
        jobs.push_back({&chip, 0, h.DataChipSize(i), h.vecChipDigests[i - 1]});
    }
    scan.vecRecovery.resize(h.nRecoveryChips);
    for (UINT r = 1; r <= h.nRecoveryChips; ++r) {
        FOUND& found = vecFound[r - 1];
        CHIPHEALTH& chip = scan.vecRecovery[r - 1];
        chip = found.chip;
        if (chip.strPath.IsEmpty()) chip.strPath = RecoveryChipPath(strBase, INT(r));
        if (chip.health != ChipHealth::good) continue;
        if (found.nSize != h.FileSize()) {
            chip.health = ChipHealth::wrongSize;
            chip.strWhy = chip.strPath + u" holds " + Number(found.nSize) + u" bytes; a recovery chip of the set holds " +
                          Number(h.FileSize()) + u".";
            continue;
        }
        jobs.push_back({&chip, RECOVERY_HEADER_SIZE, h.nChipSize, found.header.parityDigest});
    }
    std::atomic<bool> bStopped{false};
    RunHashJobs(jobs, pfnStop, bStopped);
    if (bStopped.load()) {
        scan = RECOVERYSCAN{};
        scan.strWhy = CString(u"The check was stopped.");
        return scan;
    }

    const CString strHeader = HeaderChipPath(strBase);
    const HEADERCHIP headerChip = ReadHeaderChip(strHeader);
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
    scan.verdict = RecoveryScanVerdict::ok;
    return scan;
}

REPAIRRESULT RepairRecoverySet(const CString& strBase, const RECOVERYSCAN& scan, const std::function<BOOL()>& pfnStop)
{
    REPAIRRESULT result;
    if (!scan.IsRepairable()) {
        result.strFailure = scan.verdict == RecoveryScanVerdict::ok
                                ? CString(u"Too many chips are missing or damaged for the recovery chips to rebuild.")
                                : scan.strWhy;
        return result;
    }
    const RECOVERYHEADER& h = scan.header;
    const UINT n = h.nDataChips, k = h.nRecoveryChips;
    std::vector<UINT> vecBadData, vecBadRecovery, vecSurvivorRows;
    for (UINT i = 1; i <= n; ++i) {
        if (scan.vecData[i - 1].health == ChipHealth::good) vecSurvivorRows.push_back(i - 1);
        else vecBadData.push_back(i);
    }
    for (UINT r = 1; r <= k; ++r) {
        if (scan.vecRecovery[r - 1].health != ChipHealth::good) vecBadRecovery.push_back(r);
        else if (vecSurvivorRows.size() < n) vecSurvivorRows.push_back(n + r - 1);
    }

    const CRecoveryCodec codec(n, k);
    CCodeMap decoder;
    if (!codec.Decoder(vecSurvivorRows, vecBadData, decoder)) {
        result.strFailure = CString(u"The recovery chips do not give an invertible code.");
        return result;
    }
    const CCodeMap encoder = codec.Encoder(vecBadRecovery);

    // Inputs: the survivors, in row order; outputs: the rebuilt data chips, then recovery chips.
    const UINT nPiece = StripePieceSize(n + k, h.nChipSize);
    const UINT nOut = UINT(vecBadData.size() + vecBadRecovery.size());
    std::vector<BYTE> memory;
    try {
        memory.assign(size_t(n + nOut) * nPiece, 0);
    } catch (const std::bad_alloc&) {
        result.strFailure = CString(u"Not enough memory for a stripe of the set.");
        return result;
    }
    std::vector<BYTE*> vecIn(n), vecOut(nOut), vecData(n);
    for (UINT j = 0; j < n; ++j) vecIn[j] = &memory[size_t(j) * nPiece];
    for (UINT o = 0; o < nOut; ++o) vecOut[o] = &memory[size_t(n + o) * nPiece];
    for (UINT j = 0; j < n; ++j)
        if (vecSurvivorRows[j] < n) vecData[vecSurvivorRows[j]] = vecIn[j];
    for (size_t d = 0; d < vecBadData.size(); ++d) vecData[vecBadData[d] - 1] = vecOut[d];

    // The set's folder, held with the set's name claimed, so no split or repair of the same set
    // writes beside this one.
    const int nSlash = strBase.ReverseFind(u'/');
    const CString strFolder = nSlash == 0 ? CString(u"/") : nSlash > 0 ? strBase.Left(nSlash) : CString(u".");
    const CString strName = strBase.Mid(nSlash + 1);
    CFolder folder;
    CFileException e;
    if (!folder.Open(strFolder, &e) || !folder.Claim(strName, &e)) {
        result.strFailure = e.GetErrorMessage();
        return result;
    }
    // Rebuilt chips take the permission bits of a chip that survived.
    UINT nMode = 0600;
    for (UINT i = 1; i <= n; ++i) {
        FILEIDENTITY identity;
        if (scan.vecData[i - 1].health == ChipHealth::good &&
            folder.GetEntryKind(ChipPath(strName, INT(i)), &identity) == EntryKind::regular) {
            nMode = identity.nMode & 0666;
            break;
        }
    }

    std::vector<std::unique_ptr<CFile>> vecInFiles(n), vecOutFiles(nOut);
    std::vector<CString> vecOutPaths(nOut), vecOutNames(nOut);
    std::vector<CSha256> hashes(nOut);
    auto abortAll = [&](const CString& strWhy) {
        for (std::unique_ptr<CFile>& pFile : vecOutFiles)
            if (pFile && pFile->IsOpen()) pFile->Abort();
        result.strFailure = strWhy;
        return result;
    };
    for (UINT j = 0; j < n; ++j) {
        const UINT nRow = vecSurvivorRows[j];
        vecInFiles[j] = std::make_unique<CFile>();
        const CString strPath = nRow < n ? ChipPath(strBase, INT(nRow + 1)) : RecoveryChipPath(strBase, INT(nRow - n + 1));
        if (!vecInFiles[j]->Open(strPath, CFile::modeRead, &e)) return abortAll(e.GetErrorMessage());
    }
    for (UINT o = 0; o < nOut; ++o) {
        vecOutNames[o] = o < vecBadData.size() ? ChipPath(strName, INT(vecBadData[o]))
                                               : RecoveryChipPath(strName, INT(vecBadRecovery[o - vecBadData.size()]));
        vecOutPaths[o] = folder.PathOf(vecOutNames[o]);
        vecOutFiles[o] = std::make_unique<CFile>();
        if (!vecOutFiles[o]->CreateIn(folder, vecOutNames[o], nMode, FALSE, &e)) return abortAll(e.GetErrorMessage());
    }

    const size_t nBadData = vecBadData.size();
    for (ULONGLONG nOffset = 0; nOffset < h.nChipSize; nOffset += nPiece) {
        if (pfnStop && pfnStop()) return abortAll(CString(u"The repair was stopped."));
        for (UINT j = 0; j < n; ++j) {
            const UINT nRow = vecSurvivorRows[j];
            const ULONGLONG nChip = nRow < n ? h.DataChipSize(nRow + 1) : h.nChipSize;
            const ULONGLONG nAt = nRow < n ? nOffset : RECOVERY_HEADER_SIZE + nOffset;
            const UINT nLength = UINT(nOffset < nChip ? std::min<ULONGLONG>(nPiece, nChip - nOffset) : 0);
            const UINT nRead = nLength ? AfxReadAt(*vecInFiles[j], vecIn[j], nLength, nAt, &e) : 0;
            if (nRead == CFile::readFailed) return abortAll(e.GetErrorMessage());
            if (nRead != nLength) return abortAll(vecInFiles[j]->GetFilePath() + u" changed during the repair.");
            std::memset(vecIn[j] + nLength, 0, nPiece - nLength);
        }
        decoder.Apply(nPiece, vecIn.data(), vecOut.data());
        encoder.Apply(nPiece, vecData.data(), vecOut.data() + nBadData);
        for (UINT o = 0; o < nOut; ++o) {
            const BOOL bData = o < nBadData;
            const ULONGLONG nChip = bData ? h.DataChipSize(vecBadData[o]) : h.nChipSize;
            const UINT nLength = UINT(nOffset < nChip ? std::min<ULONGLONG>(nPiece, nChip - nOffset) : 0);
            if (nLength == 0) continue;
            hashes[o].Update(vecOut[o], nLength);
            if (!AfxWriteAt(*vecOutFiles[o], vecOut[o], nLength, bData ? nOffset : RECOVERY_HEADER_SIZE + nOffset, &e))
                return abortAll(e.GetErrorMessage());
        }
    }

    // Every rebuilt chip must have its digest before any of them takes a name.
    for (UINT o = 0; o < nOut; ++o) {
        BYTE raw[SHA256_SIZE];
        if (!hashes[o].FinishDigest(raw)) return abortAll(CString(u"SHA-256 is not available."));
        SHA256DIGEST digest;
        std::memcpy(digest.data(), raw, SHA256_SIZE);
        if (o < nBadData) {
            if (digest != h.vecChipDigests[vecBadData[o] - 1])
                return abortAll(vecOutPaths[o] + u" was rebuilt with another SHA-256 than the set gives; nothing was replaced.");
            continue;
        }
        RECOVERYHEADER header = h;
        header.nIndex = vecBadRecovery[o - nBadData];
        header.parityDigest = digest;
        BYTE bytes[RECOVERY_HEADER_SIZE];
        EncodeRecoveryHeader(header, bytes);
        if (!AfxWriteAt(*vecOutFiles[o], bytes, RECOVERY_HEADER_SIZE, 0, &e)) return abortAll(e.GetErrorMessage());
    }
    for (UINT o = 0; o < nOut; ++o)
        if (!vecOutFiles[o]->Flush(&e)) return abortAll(e.GetErrorMessage());
    for (std::unique_ptr<CFile>& pFile : vecInFiles) pFile->Close();

    for (UINT o = 0; o < nOut; ++o) {
        if (folder.GetEntryKind(vecOutNames[o]) != EntryKind::missing) {
            const CString strKept = FreeBadName(folder, vecOutNames[o]);
            if (!folder.Rename(vecOutNames[o], strKept, FALSE, &e)) return abortAll(e.GetErrorMessage());
            result.vecKept.push_back(folder.PathOf(strKept));
        }
        if (!vecOutFiles[o]->Commit(TRUE, &e) || !vecOutFiles[o]->Close(&e)) return abortAll(e.GetErrorMessage());
        result.vecRebuilt.push_back(vecOutPaths[o]);
    }

    const CString strHeader = HeaderChipPath(strBase);
    if (!scan.bHeaderChipGood) {
        if (!folder.Flush(&e)) return abortAll(e.GetErrorMessage());
        BYTE bytes[HEADER_CHIP_SIZE];
        EncodeChipCount(n, bytes);
        CFile fileHeader;
        if (!fileHeader.CreateIn(folder, HeaderChipPath(strName), nMode, FALSE, &e) ||
            !fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e) || !fileHeader.Flush(&e)) {
            fileHeader.Abort();
            result.strFailure = e.GetErrorMessage();
            return result;
        }
        if (!fileHeader.Close(&e)) {
            result.strFailure = e.GetErrorMessage();
            return result;
        }
        result.vecRebuilt.push_back(strHeader);
    }
    if (!folder.Flush(&e)) {
        result.strFailure = e.GetErrorMessage();
        return result;
    }
    result.bDone = TRUE;
    return result;
}
