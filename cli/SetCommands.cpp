#include "chips/CChipSetHasher.h"
#include "cli/ChecksumFile.h"
#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessRun.h"

#include "chips/CDigestCheck.h"
#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/MergeWorker.h"
#include "chips/NumberedSet.h"
#include "chips/ReadableFile.h"
#include "chips/ChipSetCheck.h"
#include "chips/WorkerInputs.h"
#include "framework/core/FileStatus.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"

#include <cerrno>
#include <zlib.h>

namespace {
// A set as its files say: the header chip's count and each chip's kind and size.
struct SETINFO {
    CString strBase;
    CString strName;        // NAME, the joined file's name
    CString strHeader;
    UINT nChips = 0;        // the header chip's count
};

// The size of a regular file, or 0 when it will not open.
ULONGLONG SizeOfFile(const CString& strPath)
{
    CSequentialReader reader;
    return reader.Open(strPath) ? reader.GetLength() : 0;
}

// Reads the header chip's count with the merge's own rule (2 to 100 chips). EXIT_FINISHED, or
// the exit status with its message said; nStatusWhenBad for a set that is unfinished or bad.
int ReadHeader(SETINFO& set, int nStatusWhenBad)
{
    if (AfxGetFileKind(set.strHeader) == AFX_FILE_MISSING) {
        SayError(QuoteName(set.strHeader) + u" is missing: the set is unfinished (its split was cancelled or failed)");
        return nStatusWhenBad;
    }
    const HEADERCHIP header = ReadHeaderChip(set.strHeader);
    set.nChips = header.nTotal;
    switch (header.verdict) {
    case HeaderVerdict::ok:
        return EXIT_FINISHED;
    case HeaderVerdict::notRegular:
        SayError(u"bad header chip: " + QuoteName(set.strHeader) + u" is not a regular file");
        return nStatusWhenBad;
    case HeaderVerdict::fileError:
        SayError(u"cannot open " + DescribeFailure(header.error));
        return EXIT_OPEN_FAILED;
    default: {
        CString strWhy;
        if (SizeOfFile(set.strHeader) < HEADER_CHIP_SIZE) strWhy = QuoteName(set.strHeader) + u" is shorter than 4 bytes";
        else strWhy.Format(u"%s counts %u chips; a set has 2 to 100", QuoteName(set.strHeader), header.nTotal);
        SayError(u"bad header chip: " + strWhy);
        return nStatusWhenBad;
    }
    }
}

// Finds the set a chosen file names. EXIT_FINISHED, or the exit status with its message said.
int NameSet(const CString& strChosen, SETINFO& set, int nStatusWhenBad)
{
    const AFX_FILE_KIND kind = AfxGetFileKind(strChosen);
    if (kind == AFX_FILE_MISSING) {
        SayError(u"cannot open " + DescribeFailure(CFileException(CFileException::fileNotFound, ENOENT, strChosen)));
        return EXIT_OPEN_FAILED;
    }
    if (kind != AFX_FILE_REGULAR) {
        SayError(QuoteName(strChosen) + u" is not a regular file");
        return EXIT_REFUSED;
    }
    if (!SetBaseOfChosen(strChosen, set.strBase)) {
        SayError(QuoteName(strChosen) + u" is not a chip (NAME.D01 to NAME.D100) or a header chip (NAME.DQK)");
        return EXIT_REFUSED;
    }
    set.strName = set.strBase.Mid(set.strBase.ReverseFind(u'/') + 1);
    set.strHeader = HeaderChipPath(set.strBase);
    return ReadHeader(set, nStatusWhenBad);
}

// Where an unfinished merge left what it had joined, for the message that ends it.
CString PartialNote()
{
    const CString strPartial = g_mergeWorker.failure.GetPartialPath();
    return strPartial.IsEmpty() ? CString() : u" (what was joined so far is in " + QuoteName(strPartial) + u")";
}

// What ChipProblem found, in words after the chip's name, or an empty text.
CString DescribeChipProblem(const CHIPPROBLEM& problem, const REFERENCECHIP& reference)
{
    const CString strSize = CString::FromUtf8(std::to_string(problem.nSize));
    const CString strReferenceSize = CString::FromUtf8(std::to_string(reference.nSize));
    CString strText;
    switch (problem.fault) {
    case ChipFault::none: break;
    case ChipFault::missing: strText = u"missing"; break;
    case ChipFault::notRegular: strText = u"not a regular file"; break;
    case ChipFault::fileError: strText = FailureReason(problem.error); break;
    case ChipFault::unlikeReference:
        strText.Format(u"holds %s bytes, chip %u holds %s", strSize, reference.nIndex, strReferenceSize);
        break;
    case ChipFault::empty: strText = u"empty"; break;
    case ChipFault::largerThanReference:
        strText.Format(u"holds %s bytes, more than chip %u's %s", strSize, reference.nIndex, strReferenceSize);
        break;
    }
    return strText;
}

// The merge's check against the set's list: the digests of every chip and of the whole file
// that the list holds, in the chips' order.
CDigestCheck MakeListCheck(const SETINFO& set, const CHIPSET& chips, const CHECKSUMLIST& list, const CString& strList)
{
    std::vector<std::string> vecDigests;
    for (UINT i = 1; i <= set.nChips; ++i) vecDigests.push_back(FindChecksum(list, ChipPath(set.strName, INT(i)).ToUtf8()));
    auto describe = [set, strList](UINT nChip) {
        if (nChip == 0)
            return QuoteName(set.strName) + u" as joined from the chips does not match its checksum in " + QuoteName(strList);
        return QuoteName(ChipPath(set.strBase, INT(nChip))) + u" does not match its checksum in " + QuoteName(strList);
    };
    return CDigestCheck(set.strBase, chips, set.nChips, std::move(vecDigests), FindChecksum(list, set.strName.ToUtf8()), describe);
}
}

namespace {
// What verify found, for its lines or its JSON.
struct VERIFYREPORT {
    std::vector<std::pair<CString, CString>> problems;  // (file, what is wrong with it)
    BOOL bChecked = FALSE;                              // a checksum list was read and applied
};

void Problem(VERIFYREPORT& report, const CString& strFile, const CString& strWhat)
{
    report.problems.emplace_back(strFile, strWhat);
}

// A JSON string of a text; a byte kept from a name that is not UTF-8 goes out as its \udcXX.
std::string JsonString(const CString& strText)
{
    std::string json = "\"";
    for (char16_t c : strText.Str()) {
        if (c == u'"' || c == u'\\') {
            json += '\\';
            json += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            json += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            json += escape;
        }
    }
    return json + "\"";
}

void SayJson(const SETINFO& set, const VERIFYREPORT& report)
{
    std::string json = "{\"set\": " + JsonString(set.strBase) + ", \"chips\": " + std::to_string(set.nChips) +
                       ", \"whole\": " + (report.problems.empty() ? "true" : "false") +
                       ", \"checksums\": " + (report.bChecked ? "true" : "false") + ", \"problems\": [";
    for (size_t i = 0; i < report.problems.size(); ++i)
        json += std::string(i ? ", " : "") + "{\"file\": " + JsonString(report.problems[i].first) +
                ", \"problem\": " + JsonString(report.problems[i].second) + "}";
    json += "]}\n";
    SayBytes(json.data(), json.size());
}
}

namespace {
// The CRC-32 (as zlib computes it) of the pieces in order; FALSE with the failure said, or on a
// cancel.
BOOL CrcOfPieces(const std::vector<CString>& vecPieces, uint32_t& nCrc, int& nStatus)
{
    std::vector<BYTE> buffer(BLOCK_SIZE);
    uLong crc = crc32_z(0L, Z_NULL, 0);
    for (const CString& strPiece : vecPieces) {
        CSequentialReader reader;
        CFileException e;
        if (!reader.Open(strPiece, &e)) {
            SayError(u"cannot read " + DescribeFailure(e));
            nStatus = EXIT_OPEN_FAILED;
            return FALSE;
        }
        for (;;) {
            if (AfxInterruptArrived()) {
                SayError(u"verify cancelled");
                nStatus = EXIT_CANCELED;
                return FALSE;
            }
            const UINT nRead = reader.Read(buffer.data(), BLOCK_SIZE, &e);
            if (nRead == CSequentialReader::readFailed) {
                SayError(u"cannot read " + DescribeFailure(e));
                nStatus = EXIT_IO_FAILED;
                return FALSE;
            }
            if (nRead == 0) break;
            crc = crc32_z(crc, buffer.data(), nRead);
        }
    }
    nCrc = uint32_t(crc);
    return TRUE;
}

// verify of a set another tool wrote: NAME.001 … up to the first missing number, their sizes
// as a split gives them, and, with NAME.crc beside them, its size and CRC-32.
int VerifyNumberedSet(const CLIOPTIONS& opt, const CString& strBase, int nDigits)
{
    SETINFO set;
    set.strBase = strBase;
    set.strName = strBase.Mid(strBase.ReverseFind(u'/') + 1);
    for (int nWidth = 3; nDigits == 0 && nWidth <= 9; ++nWidth)
        if (AfxGetFileKind(NumberedPiecePath(strBase, 1, nWidth)) != AFX_FILE_MISSING) nDigits = nWidth;
    if (nDigits == 0) {
        SayError(QuoteName(NumberedPiecePath(strBase, 1, 3)) + u": missing: the set has no first piece");
        return EXIT_NOT_WHOLE;
    }
    std::vector<CString> vecPieces;
    for (UINT i = 1; AfxGetFileKind(NumberedPiecePath(strBase, i, nDigits)) != AFX_FILE_MISSING; ++i)
        vecPieces.push_back(NumberedPiecePath(strBase, i, nDigits));
    set.nChips = UINT(vecPieces.size());

    VERIFYREPORT report;
    if (vecPieces.empty()) Problem(report, NumberedPiecePath(strBase, 1, nDigits), u"missing");
    ULONGLONG nFirstSize = 0, nTotal = 0;
    for (size_t k = 0; k < vecPieces.size(); ++k) {
        const READABLEFILE piece = CheckReadableFile(vecPieces[k]);
        if (piece.verdict == FileVerdict::notRegular) {
            Problem(report, vecPieces[k], u"not a regular file");
            continue;
        }
        if (piece.verdict == FileVerdict::fileError) {
            Problem(report, vecPieces[k], FailureReason(piece.error));
            continue;
        }
        if (k == 0) nFirstSize = piece.nSize;
        nTotal += piece.nSize;
        const CString strSize = CString::FromUtf8(std::to_string(piece.nSize));
        const CString strFirst = CString::FromUtf8(std::to_string(nFirstSize));
        const BOOL bLast = k + 1 == vecPieces.size();
        if (piece.nSize == 0 && (bLast || k == 0)) Problem(report, vecPieces[k], u"empty");
        else if (!bLast && piece.nSize != nFirstSize) Problem(report, vecPieces[k], u"holds " + strSize + u" bytes, piece 1 holds " + strFirst);
        else if (bLast && piece.nSize > nFirstSize) Problem(report, vecPieces[k], u"holds " + strSize + u" bytes, more than piece 1's " + strFirst);
    }

    const CString strSidecar = CrcSidecarPathOf(strBase);
    if (AfxGetFileKind(strSidecar) != AFX_FILE_MISSING && report.problems.empty()) {
        CSequentialReader reader;
        CFileException e;
        std::string text(64 * 1024 + 1, '\0');
        UINT nRead = 0;
        if (!reader.Open(strSidecar, &e) || (nRead = reader.Read(text.data(), UINT(text.size()), &e)) == CSequentialReader::readFailed) {
            SayError(u"cannot read " + DescribeFailure(e));
            return EXIT_OPEN_FAILED;
        }
        text.resize(nRead);
        CRCSIDECAR sidecar;
        if (nRead > 64 * 1024 || !ParseCrcSidecar(text, sidecar)) {
            Problem(report, strSidecar, u"not a filename=/size=/crc32= list");
        } else {
            if (sidecar.bHasSize && sidecar.nSize != nTotal)
                Problem(report, strSidecar, u"says " + CString::FromUtf8(std::to_string(sidecar.nSize)) + u" bytes, the pieces hold " +
                                                CString::FromUtf8(std::to_string(nTotal)));
            uint32_t nCrc = 0;
            int nStatus = EXIT_FINISHED;
            if (sidecar.bHasCrc && !CrcOfPieces(vecPieces, nCrc, nStatus)) return nStatus;
            if (sidecar.bHasCrc && nCrc != sidecar.nCrc) Problem(report, strSidecar, u"the pieces joined do not match its CRC-32");
            if (!sidecar.fileName.empty()) set.strName = CString::FromUtf8(sidecar.fileName);
            report.bChecked = sidecar.bHasCrc;
        }
    }

    if (opt.bJson) SayJson(set, report);
    else
        for (const auto& [file, what] : report.problems) SayResult(QuoteName(file) + u": " + what);
    if (!report.problems.empty()) {
        CString strSummary;
        const UINT nProblems = UINT(report.problems.size());
        strSummary.Format(nProblems == 1 ? u"%s: the set is not whole: %u problem" : u"%s: the set is not whole: %u problems",
                          QuoteName(strBase), nProblems);
        SayError(strSummary);
        return EXIT_NOT_WHOLE;
    }
    CString strSummary;
    strSummary.Format(report.bChecked ? u"%s: %u pieces of %s, whole; the CRC-32 matches" : u"%s: %u pieces of %s, whole (no CRC-32 to check their bytes)",
                      QuoteName(strBase), set.nChips, QuoteName(set.strName));
    if (opt.bVerbose && !opt.bJson) SayResult(strSummary);
    return EXIT_FINISHED;
}

// The base and width of a set another tool wrote, when strChosen names one and not one of ours.
BOOL IsNumberedChoice(const CString& strChosen, CString& strBase, int& nDigits)
{
    CString strOurs;
    return AfxGetFileKind(strChosen) == AFX_FILE_REGULAR && !SetBaseOfChosen(strChosen, strOurs) &&
           NumberedBaseOfChosen(strChosen, strBase, nDigits);
}
}

int RunVerify(const CLIOPTIONS& opt)
{
    CString strNumberedBase;
    int nDigits = 0;
    if (IsNumberedChoice(opt.strInput, strNumberedBase, nDigits)) return VerifyNumberedSet(opt, strNumberedBase, nDigits);
    if (const int nStatus = VerifyByRecovery(opt.strInput); nStatus >= 0) return nStatus;
    SETINFO set;
    if (int nStatus = NameSet(opt.strInput, set, EXIT_NOT_WHOLE)) return nStatus;

    VERIFYREPORT report;
    std::vector<CString> vecPaths;
    std::vector<ULONGLONG> vecSizes;
    BOOL bAllThere = TRUE;
    const REFERENCECHIP reference = ReferenceChip(set.strBase, set.nChips);
    const ULONGLONG nFirstSize = reference.nSize;
    for (UINT i = 1; i <= set.nChips; ++i) {
        const CString strPath = ChipPath(set.strBase, INT(i));
        const CHIPPROBLEM problem = ChipProblem(set.strBase, i, set.nChips, reference);
        if (problem.fault != ChipFault::none) Problem(report, strPath, DescribeChipProblem(problem, reference));
        if (AfxGetFileKind(strPath) != AFX_FILE_REGULAR) bAllThere = FALSE;
        vecPaths.push_back(strPath);
        vecSizes.push_back(problem.nSize);
    }

    const CString strChecksums = ChecksumPathOf(set.strBase);
    if (AfxGetFileKind(strChecksums) != AFX_FILE_MISSING) {
        CHECKSUMLIST list;
        CString strFailure;
        std::vector<CString> vecWarnings;
        const BOOL bRead = ReadChecksumFile(strChecksums, list, strFailure, &vecWarnings);
        for (const CString& strWarning : vecWarnings) SayError(strWarning);
        if (!bRead) {
            SayError(strFailure);
            return EXIT_NOT_WHOLE;
        }
        // Only the chips that are there are read; the whole file's digest needs them all.
        std::vector<HASHPIECE> vecPresent;
        std::vector<UINT> vecIndex;
        for (UINT i = 0; i < set.nChips; ++i)
            if (AfxGetFileKind(vecPaths[i]) == AFX_FILE_REGULAR) {
                vecPresent.push_back({vecPaths[i], 0, vecSizes[i]});
                vecIndex.push_back(i);
            }
        CChipSetHasher hasher(vecPresent);
        ULONGLONG nTotal = hasher.GetTotal();
        hasher.SetWritten(nTotal);
        CProgressMeter meter(BlockTotal(nTotal), set.nChips, nFirstSize ? BlockTotal(nFirstSize) : 1, ProgressShown(opt));
        if (!hasher.Start()) {
            SayError(u"cannot start the checksums: the system has no threads left for them");
            return EXIT_IO_FAILED;
        }
        CHIPDIGESTS digests;
        CString strHashFailure;
        AfxStoreOnInterrupt(nullptr, 0);
        // The hashing runs on its own threads; this one shows how far it is.
        std::atomic<bool> bDone{false};
        std::thread waiter([&] {
            hasher.Wait(digests, strHashFailure);
            bDone.store(true);
        });
        while (!bDone.load()) {
            meter.Show(BlockTotal(hasher.GetHashed()));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        waiter.join();
        meter.Finish();
        if (AfxInterruptArrived()) {
            SayError(u"verify cancelled");
            return EXIT_CANCELED;
        }
        if (!strHashFailure.IsEmpty()) {
            SayError(OneLine(strHashFailure));
            return EXIT_IO_FAILED;
        }
        for (size_t k = 0; k < vecPresent.size(); ++k) {
            const CString strChipName = ChipPath(set.strName, INT(vecIndex[k] + 1));
            const std::string listed = FindChecksum(list, strChipName.ToUtf8());
            if (listed.empty()) Problem(report, vecPresent[k].strPath, u"no line in " + QuoteName(strChecksums));
            else if (listed != digests.chips[k]) Problem(report, vecPresent[k].strPath, u"checksum does not match");
        }
        const std::string listedWhole = FindChecksum(list, set.strName.ToUtf8());
        if (bAllThere && listedWhole.empty())
            Problem(report, set.strName, u"no line in " + QuoteName(strChecksums));
        else if (bAllThere && listedWhole != digests.whole)
            Problem(report, set.strName, u"the chips joined do not match its checksum");
        report.bChecked = TRUE;
    }

    if (opt.bJson) SayJson(set, report);
    else
        for (const auto& [file, what] : report.problems) SayResult(QuoteName(file) + u": " + what);
    CString strSummary;
    if (!report.problems.empty()) {
        const UINT nProblems = UINT(report.problems.size());
        strSummary.Format(nProblems == 1 ? u"%s: the set is not whole: %u problem" : u"%s: the set is not whole: %u problems",
                          QuoteName(set.strBase), nProblems);
        SayError(strSummary);
        return EXIT_NOT_WHOLE;
    }
    strSummary.Format(report.bChecked ? u"%s: %u chips, whole; every checksum matches"
                                      : u"%s: %u chips, whole (no checksum list to check their bytes)",
                      QuoteName(set.strBase), set.nChips);
    if (opt.bVerbose && !opt.bJson) SayResult(strSummary);
    return EXIT_FINISHED;
}

int RunMerge(const CLIOPTIONS& opt)
{
    CString strNumberedBase;
    int nDigits = 0;
    if (IsNumberedChoice(opt.strInput, strNumberedBase, nDigits)) {
        SayError(QuoteName(opt.strInput) + u" belongs to a numbered set of another tool, which merge does not join; check it "
                                           u"with verify and join it with cat");
        return EXIT_REFUSED;
    }
    if (int nStatus = MendBeforeMerge(opt.strInput)) return nStatus;
    SETINFO set;
    if (int nStatus = NameSet(opt.strInput, set, EXIT_REFUSED)) return nStatus;
    if (int nStatus = CheckDestinationFolder(opt.strFolder)) return nStatus;
    const CHIPSET chips = CheckChipSet(set.strBase, set.nChips);
    switch (chips.verdict) {
    case ChipSetVerdict::ok:
        break;
    case ChipSetVerdict::badTotal:
        SayError(u"bad header chip: " + QuoteName(set.strHeader));
        return EXIT_REFUSED;
    case ChipSetVerdict::notRegular:
        SayError(u"cannot join: " + QuoteName(chips.strBadChip) + u" is not a regular file");
        return EXIT_REFUSED;
    case ChipSetVerdict::fileError:
        SayError(u"cannot join: " + DescribeFailure(chips.error));
        // A chip that is not there leaves the set incomplete; one that will not open is a fault.
        return chips.error.m_cause == CFileException::fileNotFound ? EXIT_REFUSED : EXIT_OPEN_FAILED;
    case ChipSetVerdict::wrongSize: {
        CString strWhy;
        strWhy.Format(u"%s holds %s bytes, which a set whose chip 1 holds %s does not have there", QuoteName(chips.strBadChip),
                      CString::FromUtf8(std::to_string(SizeOfFile(chips.strBadChip))),
                      CString::FromUtf8(std::to_string(chips.nChipSize)));
        SayError(u"cannot join: " + strWhy);
        return EXIT_REFUSED;
    }
    }

    const CString strTarget = PathInFolder(opt.strFolder, set.strName);
    const AFX_FILE_KIND targetKind = AfxGetFileKind(strTarget);
    if (targetKind != AFX_FILE_MISSING && !opt.bForce) {
        SayError(QuoteName(strTarget) + u" already exists; give --force to replace it");
        return EXIT_REFUSED;
    }
    if (targetKind != AFX_FILE_MISSING && targetKind != AFX_FILE_REGULAR) {
        SayError(QuoteName(strTarget) + u" exists and is not a regular file");
        return EXIT_REFUSED;
    }

    CHECKSUMLIST list;
    const CString strChecksums = ChecksumPathOf(set.strBase);
    if (opt.bVerify) {
        CString strFailure;
        std::vector<CString> vecWarnings;
        const BOOL bRead = ReadChecksumFile(strChecksums, list, strFailure, &vecWarnings);
        for (const CString& strWarning : vecWarnings) SayError(strWarning);
        if (!bRead) {
            SayError(strFailure);
            return EXIT_REFUSED;
        }
        if (FindChecksum(list, set.strName.ToUtf8()).empty()) {
            SayError(QuoteName(set.strName) + u" has no line in " + QuoteName(strChecksums));
            return EXIT_REFUSED;
        }
    }

    switch (SetMergeInputs(strTarget, set.strBase, set.nChips)) {
    case InputsFit::ok:
        break;
    case InputsFit::targetTooLong:
        SayError(u"path too long for this system: " + QuoteName(strTarget));
        return EXIT_REFUSED;
    case InputsFit::nameTooLong:
        SayError(u"the names a merge of " + QuoteName(set.strName) + u" needs are longer than the file system of " +
                 QuoteName(opt.strFolder) + u" allows");
        return EXIT_REFUSED;
    default:
        SayError(u"path too long for this system: " + QuoteName(set.strBase));
        return EXIT_REFUSED;
    }
    // An existing target is replaced only when the user said so, also one that appears meanwhile.
    g_bMergeMayReplace = opt.bForce;

    CString strPlan;
    strPlan.Format(u"%s: %u chips, %s bytes, to %s", QuoteName(set.strBase), set.nChips,
                   CString::FromUtf8(std::to_string(chips.nTotalSize)), QuoteName(strTarget));
    if (opt.bVerbose || opt.bDryRun) SayResult(strPlan);
    if (opt.bDryRun) return EXIT_FINISHED;

    // With --verify the joined file takes its name only when every digest matches, so a target
    // that --force would replace is never lost to a join that fails its checksum.
    CDigestCheck check = MakeListCheck(set, chips, list, strChecksums);
    if (opt.bVerify && !check.Start()) {
        SayError(u"cannot start the checksums: the system has no threads left for them");
        return EXIT_IO_FAILED;
    }
    g_pMergeCheck = opt.bVerify ? &check : nullptr;

    HEADLESSRUN run{g_mergeWorker, nullptr};
    CProgressMeter meter(chips.nBlockTotal, set.nChips, BlockTotal(chips.nChipSize), ProgressShown(opt));
    const UINT nResult = RunWorkerHeadless(run, meter);
    g_pMergeCheck = nullptr;
    switch (nResult) {
    case TR_FINISHED:
        break;
    case TR_CANCELED:
        SayError(u"merge cancelled" + PartialNote());
        return EXIT_CANCELED;
    case TR_OPEN_FAILED: {
        // The worker keeps no reason; checking the set again names the chip and says why.
        const CHIPSET again = CheckChipSet(set.strBase, set.nChips);
        CString strWhy;
        if (again.verdict == ChipSetVerdict::fileError) strWhy = DescribeFailure(again.error);
        else if (again.verdict != ChipSetVerdict::ok) strWhy = QuoteName(again.strBadChip);
        else strWhy = u"a chip would not open";
        SayError(u"cannot join: " + strWhy + PartialNote());
        return EXIT_OPEN_FAILED;
    }
    case RUN_NOT_STARTED:
        SayError(u"cannot start the copy: the system has no threads left for it");
        return EXIT_IO_FAILED;
    default:
        if (g_mergeWorker.failure.IsOutputComplete()) {
            SayError(OneLine(g_mergeWorker.failure.Get()));
            return EXIT_IO_FAILED;
        }
        SayError(u"merge failed: " + OneLine(g_mergeWorker.failure.Get()) + PartialNote());
        return check.FoundMismatch() ? EXIT_NOT_WHOLE : EXIT_IO_FAILED;
    }

    if (opt.bVerify && opt.bVerbose) SayResult(QuoteName(strTarget) + u": the checksum matches");
    if (opt.bVerbose) SayResult(QuoteName(strTarget) + u": joined");
    return EXIT_FINISHED;
}
