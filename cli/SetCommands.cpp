#include "chips/CChipSetHasher.h"
#include "cli/ChecksumFile.h"
#include "cli/CCrcCheck.h"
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
#include "framework/core/CFolder.h"
#include "framework/core/FileStatus.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"

#include <cerrno>
#include <functional>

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
    return CDigestCheck(set.strBase, chips, set.nChips, std::move(vecDigests), FindChecksum(list, set.strName.ToUtf8()), strList);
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

void SayReportJson(const SETINFO& set, const VERIFYREPORT& report)
{
    VERIFYJSON json;
    json.strSet = set.strBase;
    json.nChips = set.nChips;
    json.bWhole = report.problems.empty();
    json.bChecked = report.bChecked;
    json.problems = report.problems;
    SayJson(VerifyJson(json));
}
}

namespace {
// Another tool's set as its files say: pieces 1, 2, … up to the first missing number.
struct NUMBEREDSET {
    CString strBase;
    CString strName;  // NAME, the joined file's name unless the sidecar gives another
    int nDigits = 0;
    std::vector<CString> vecPieces;
    ULONGLONG nFirstSize = 0;
    ULONGLONG nLastSize = 0;
    ULONGLONG nTotal = 0;
};

// Finds the pieces of strBase; with nDigits 0 (the sidecar was chosen) their width is found on
// disk. FALSE, with the message said, when no piece 1 of any width is there; the list is empty
// when the chosen width has no piece 1.
BOOL FindNumberedPieces(const CString& strBase, int nDigits, NUMBEREDSET& set)
{
    set.strBase = strBase;
    set.strName = strBase.Mid(strBase.ReverseFind(u'/') + 1);
    for (int nWidth = 3; nDigits == 0 && nWidth <= 9; ++nWidth)
        if (AfxGetFileKind(NumberedPiecePath(strBase, 1, nWidth)) != AFX_FILE_MISSING) nDigits = nWidth;
    if (nDigits == 0) {
        SayError(QuoteName(NumberedPiecePath(strBase, 1, 3)) + u": missing: the set has no first piece");
        return FALSE;
    }
    set.nDigits = nDigits;
    for (UINT i = 1; AfxGetFileKind(NumberedPiecePath(strBase, i, nDigits)) != AFX_FILE_MISSING; ++i)
        set.vecPieces.push_back(NumberedPiecePath(strBase, i, nDigits));
    return TRUE;
}

// Each piece as a split gives them: a regular file that opens, all but the last of piece 1's
// size, none empty, the last no larger. Every problem goes into the report; the sizes into set.
// TRUE when the first problem is a piece that would not open.
BOOL CheckPieces(NUMBEREDSET& set, Links links, VERIFYREPORT& report)
{
    set.nFirstSize = set.nLastSize = set.nTotal = 0;
    BOOL bFirstWontOpen = FALSE;
    auto problem = [&](const CString& strFile, const CString& strWhat, BOOL bWontOpen) {
        if (report.problems.empty()) bFirstWontOpen = bWontOpen;
        Problem(report, strFile, strWhat);
    };
    for (size_t k = 0; k < set.vecPieces.size(); ++k) {
        const READABLEFILE piece = CheckReadableFile(set.vecPieces[k], links);
        if (piece.verdict == FileVerdict::notRegular) {
            problem(set.vecPieces[k], u"not a regular file", FALSE);
            continue;
        }
        if (piece.verdict == FileVerdict::fileError) {
            problem(set.vecPieces[k], FailureReason(piece.error), TRUE);
            continue;
        }
        if (k == 0) set.nFirstSize = piece.nSize;
        set.nLastSize = piece.nSize;
        set.nTotal += piece.nSize;
        const CString strSize = CString::FromUtf8(std::to_string(piece.nSize));
        const CString strFirst = CString::FromUtf8(std::to_string(set.nFirstSize));
        const BOOL bLast = k + 1 == set.vecPieces.size();
        if (piece.nSize == 0 && (bLast || k == 0)) problem(set.vecPieces[k], u"empty", FALSE);
        else if (!bLast && piece.nSize != set.nFirstSize)
            problem(set.vecPieces[k], u"holds " + strSize + u" bytes, piece 1 holds " + strFirst, FALSE);
        else if (bLast && piece.nSize > set.nFirstSize)
            problem(set.vecPieces[k], u"holds " + strSize + u" bytes, more than piece 1's " + strFirst, FALSE);
    }
    return bFirstWontOpen;
}

// Reads the sidecar (at most 64 KiB). EXIT_FINISHED with bUsable telling whether it is a list
// this program can use, or EXIT_OPEN_FAILED with the failure said.
int ReadSidecar(const CString& strSidecar, CRCSIDECAR& sidecar, BOOL& bUsable)
{
    CSequentialReader reader;
    CFileException e;
    std::string text(64 * 1024 + 1, '\0');
    UINT nRead = 0;
    if (!reader.Open(strSidecar, &e) || (nRead = reader.Read(text.data(), UINT(text.size()), &e)) == CSequentialReader::readFailed) {
        SayError(u"cannot read " + DescribeFailure(e));
        return EXIT_OPEN_FAILED;
    }
    text.resize(nRead);
    bUsable = nRead <= 64 * 1024 && ParseCrcSidecar(text, sidecar);
    return EXIT_FINISHED;
}

// "1 piece", "3 pieces"
CString PieceCount(UINT nPieces)
{
    return CString::FromUtf8(std::to_string(nPieces)) + (nPieces == 1 ? u" piece" : u" pieces");
}

// The piece after the set's last when a piece beyond it is there: the set lost a piece in the
// middle. Empty otherwise.
CString PieceMissingInTheMiddle(const NUMBEREDSET& set)
{
    const UINT nNext = UINT(set.vecPieces.size()) + 1;
    if (set.vecPieces.empty() || AfxGetFileKind(NumberedPiecePath(set.strBase, nNext + 1, set.nDigits)) == AFX_FILE_MISSING) return CString();
    return NumberedPiecePath(set.strBase, nNext, set.nDigits);
}

// "says N bytes, the pieces hold M", and the piece the set lost in the middle when one is seen.
CString SizeDisagreement(const CRCSIDECAR& sidecar, const NUMBEREDSET& set)
{
    CString strWhat = u"says " + CString::FromUtf8(std::to_string(sidecar.nSize)) + u" bytes, the pieces hold " +
                      CString::FromUtf8(std::to_string(set.nTotal));
    if (const CString strLost = PieceMissingInTheMiddle(set); !strLost.IsEmpty()) strWhat += u"; " + QuoteName(strLost) + u" is missing";
    return strWhat;
}

// The set ends at the first missing number; without a size to hold it to, a piece beyond that
// number is left out, and said.
void WarnOfPieceMissingInTheMiddle(const NUMBEREDSET& set)
{
    if (const CString strLost = PieceMissingInTheMiddle(set); !strLost.IsEmpty())
        SayError(u"warning: " + QuoteName(strLost) + u" is missing, so the set ends at " + QuoteName(set.vecPieces.back()) +
                 u" and the pieces after it are not part of it");
}

// verify of a set another tool wrote: NAME.001 … up to the first missing number, their sizes
// as a split gives them, and, with NAME.crc beside them, its size and CRC-32.
int VerifyNumberedSet(const CLIOPTIONS& opt, const CString& strBase, int nDigits)
{
    NUMBEREDSET pieces;
    if (!FindNumberedPieces(strBase, nDigits, pieces)) return EXIT_NOT_WHOLE;
    SETINFO set;
    set.strBase = strBase;
    set.strName = pieces.strName;
    set.nChips = UINT(pieces.vecPieces.size());

    VERIFYREPORT report;
    if (pieces.vecPieces.empty()) Problem(report, NumberedPiecePath(strBase, 1, pieces.nDigits), u"missing");
    CheckPieces(pieces, Links::follow, report);

    const CString strSidecar = CrcSidecarPathOf(strBase);
    const BOOL bSidecar = AfxGetFileKind(strSidecar) != AFX_FILE_MISSING;
    if (!bSidecar) WarnOfPieceMissingInTheMiddle(pieces);
    if (bSidecar && report.problems.empty()) {
        CRCSIDECAR sidecar;
        BOOL bUsable = FALSE;
        if (const int nStatus = ReadSidecar(strSidecar, sidecar, bUsable)) return nStatus;
        if (!bUsable) {
            Problem(report, strSidecar, u"not a filename=/size=/crc32= list");
        } else {
            if (sidecar.bHasSize && sidecar.nSize != pieces.nTotal) Problem(report, strSidecar, SizeDisagreement(sidecar, pieces));
            if (sidecar.bHasCrc) {
                const PIECESCRC crc = CrcOfPieces(pieces.vecPieces, [] { return AfxInterruptArrived(); });
                switch (crc.end) {
                case CrcEnd::done: break;
                case CrcEnd::stopped: SayError(u"verify cancelled"); return EXIT_CANCELED;
                case CrcEnd::openFailed: SayError(u"cannot read " + DescribeFailure(crc.error)); return EXIT_OPEN_FAILED;
                case CrcEnd::readFailed: SayError(u"cannot read " + DescribeFailure(crc.error)); return EXIT_IO_FAILED;
                case CrcEnd::changed:
                    SayError(QuoteName(crc.strChanged) + u" changed while it was being read");
                    return EXIT_IO_FAILED;
                }
                if (crc.nCrc != sidecar.nCrc) Problem(report, strSidecar, u"the pieces joined do not match its CRC-32");
            }
            if (!sidecar.fileName.empty()) set.strName = CString::FromUtf8(sidecar.fileName);
            report.bChecked = sidecar.bHasCrc;
        }
    }

    if (opt.bJson) SayReportJson(set, report);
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
    strSummary.Format(report.bChecked ? u"%s: %s of %s, whole; the CRC-32 matches" : u"%s: %s of %s, whole (no CRC-32 to check their bytes)",
                      QuoteName(strBase), PieceCount(set.nChips), QuoteName(set.strName));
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

// Before a merge: an existing target is replaced only with --force, and only a regular file.
// EXIT_FINISHED, or EXIT_REFUSED with its message said.
int CheckTarget(const CLIOPTIONS& opt, const CString& strTarget)
{
    const AFX_FILE_KIND targetKind = AfxGetFileKind(strTarget);
    if (targetKind != AFX_FILE_MISSING && !opt.bForce) {
        SayError(QuoteName(strTarget) + u" already exists; give --force to replace it");
        return EXIT_REFUSED;
    }
    if (targetKind != AFX_FILE_MISSING && targetKind != AFX_FILE_REGULAR) {
        SayError(QuoteName(strTarget) + u" exists and is not a regular file");
        return EXIT_REFUSED;
    }
    return EXIT_FINISHED;
}

// The merge's inputs, filled; EXIT_FINISHED, or EXIT_REFUSED with the path that does not fit said.
int FillMergeInputs(const CLIOPTIONS& opt, const CString& strTarget, const CString& strBase, const CString& strName, UINT nPieces,
                    int nDigits)
{
    switch (SetMergeInputs(strTarget, strBase, nPieces, nDigits)) {
    case InputsFit::ok:
        // An existing target is replaced only when the user said so, also one that appears meanwhile.
        g_bMergeMayReplace = opt.bForce;
        return EXIT_FINISHED;
    case InputsFit::targetTooLong:
        SayError(u"path too long for this system: " + QuoteName(strTarget));
        return EXIT_REFUSED;
    case InputsFit::nameTooLong:
        SayError(u"the names a merge of " + QuoteName(strName) + u" needs are longer than the file system of " +
                 QuoteName(opt.strFolder) + u" allows");
        return EXIT_REFUSED;
    default:
        SayError(u"path too long for this system: " + QuoteName(strBase));
        return EXIT_REFUSED;
    }
}

// A merge run's end, said; an exit status. whyOpenFailed names the piece that would not open and
// why; bMismatch tells a check that refused the bytes from a failure.
int EndOfMerge(UINT nResult, const std::function<CString()>& whyOpenFailed, const std::function<BOOL()>& bMismatch)
{
    switch (nResult) {
    case TR_FINISHED:
        return EXIT_FINISHED;
    case TR_CANCELED:
        SayError(u"merge cancelled" + PartialNote());
        return EXIT_CANCELED;
    case TR_OPEN_FAILED:
        SayError(u"cannot join: " + whyOpenFailed() + PartialNote());
        return EXIT_OPEN_FAILED;
    case RUN_NOT_STARTED:
        SayError(u"cannot start the copy: the system has no threads left for it");
        return EXIT_IO_FAILED;
    default:
        if (g_mergeWorker.failure.IsOutputComplete()) {
            SayError(DescribeWorkerFailure(g_mergeWorker.failure.Get()));
            return EXIT_IO_FAILED;
        }
        SayError(u"merge failed: " + DescribeWorkerFailure(g_mergeWorker.failure.Get()) + PartialNote());
        return bMismatch() ? EXIT_NOT_WHOLE : EXIT_IO_FAILED;
    }
}

// TRUE when strTarget is the very entry of one of the files in vecFiles.
BOOL IsOneOf(const CString& strTarget, const std::vector<CString>& vecFiles)
{
    auto identity = [](const CString& strPath, FILEIDENTITY& id) {
        CFolder folder;
        return folder.OpenFolderOf(strPath) && folder.GetEntryKind(strPath.Mid(strPath.ReverseFind(u'/') + 1), &id) != EntryKind::missing;
    };
    FILEIDENTITY target;
    if (!identity(strTarget, target)) return FALSE;
    for (const CString& strFile : vecFiles) {
        FILEIDENTITY file;
        if (identity(strFile, file) && file.IsSameFile(target)) return TRUE;
    }
    return FALSE;
}

// merge of a set another tool wrote: its pieces joined in number order by the merge worker, with
// the checks of verify before and, when NAME.crc gives them, its size and CRC-32 before the
// joined file is named (from its filename=, else NAME).
int MergeNumberedSet(const CLIOPTIONS& opt, const CString& strBase, int nDigits)
{
    NUMBEREDSET set;
    if (!FindNumberedPieces(strBase, nDigits, set)) return EXIT_REFUSED;
    if (set.vecPieces.empty()) {
        SayError(QuoteName(NumberedPiecePath(strBase, 1, set.nDigits)) + u": missing: the set has no first piece");
        return EXIT_REFUSED;
    }
    if (int nStatus = CheckDestinationFolder(opt.strFolder)) return nStatus;
    VERIFYREPORT report;
    const BOOL bWontOpen = CheckPieces(set, Links::refuse, report);
    if (!report.problems.empty()) {
        SayError(u"cannot join: " + QuoteName(report.problems[0].first) + u": " + report.problems[0].second);
        return bWontOpen ? EXIT_OPEN_FAILED : EXIT_REFUSED;
    }

    const CString strSidecar = CrcSidecarPathOf(strBase);
    const BOOL bSidecar = AfxGetFileKind(strSidecar) != AFX_FILE_MISSING;
    CRCSIDECAR sidecar;
    if (bSidecar) {
        BOOL bUsable = FALSE;
        if (int nStatus = ReadSidecar(strSidecar, sidecar, bUsable)) return nStatus;
        if (!bUsable) {
            SayError(u"cannot join: " + QuoteName(strSidecar) +
                     u" is not a filename=/size=/crc32= list whose filename= is a plain name in its folder");
            return EXIT_REFUSED;
        }
        if (sidecar.bHasSize && sidecar.nSize != set.nTotal) {
            SayError(u"cannot join: " + QuoteName(strSidecar) + u" " + SizeDisagreement(sidecar, set));
            return EXIT_REFUSED;
        }
        if (!sidecar.fileName.empty()) set.strName = CString::FromUtf8(sidecar.fileName);
    }
    if (opt.bVerify && !sidecar.bHasCrc) {
        SayError(u"--verify needs the set's CRC-32: " + QuoteName(strSidecar) + (bSidecar ? u" has no crc32= line" : u" is missing"));
        return EXIT_REFUSED;
    }
    if (!sidecar.bHasSize) WarnOfPieceMissingInTheMiddle(set);

    const CString strTarget = PathInFolder(opt.strFolder, set.strName);
    if (int nStatus = CheckTarget(opt, strTarget)) return nStatus;
    std::vector<CString> vecOwnFiles = set.vecPieces;
    vecOwnFiles.push_back(strSidecar);
    if (IsOneOf(strTarget, vecOwnFiles)) {
        SayError(QuoteName(strTarget) + u" is a file of the set itself; join it into another folder");
        return EXIT_REFUSED;
    }
    const UINT nPieces = UINT(set.vecPieces.size());
    if (int nStatus = FillMergeInputs(opt, strTarget, strBase, set.strName, nPieces, set.nDigits)) return nStatus;

    CString strPlan;
    strPlan.Format(u"%s: %s, %s bytes, to %s", QuoteName(strBase), PieceCount(nPieces), CString::FromUtf8(std::to_string(set.nTotal)),
                   QuoteName(strTarget));
    if (opt.bVerbose || opt.bDryRun) SayResult(strPlan);
    if (opt.bDryRun) return EXIT_FINISHED;

    // With the sidecar's size or CRC-32 the joined file takes its name only when they match, so a
    // target that --force would replace is never lost to a join of the wrong bytes.
    CCrcCheck check(set.vecPieces, strSidecar, sidecar.bHasSize, sidecar.nSize, sidecar.bHasCrc, sidecar.nCrc);
    const BOOL bChecked = sidecar.bHasSize || sidecar.bHasCrc;
    if (bChecked && !check.Start()) {
        SayError(u"cannot start the CRC-32: the system has no threads left for it");
        return EXIT_IO_FAILED;
    }
    g_pMergeCheck = bChecked ? &check : nullptr;
    HEADLESSRUN run{g_mergeWorker, nullptr};
    CProgressMeter meter(set.nTotal, MergeProgressRange(set.nFirstSize, set.nLastSize, nPieces), nPieces, set.nFirstSize,
                         ProgressShown(opt));
    const UINT nResult = RunWorkerHeadless(run, meter);
    g_pMergeCheck = nullptr;
    auto whyOpenFailed = [&set] {
        // The worker keeps no reason; checking the pieces again names the piece and says why.
        VERIFYREPORT again;
        CheckPieces(set, Links::refuse, again);
        if (again.problems.empty()) return CString(u"a piece would not open");
        return QuoteName(again.problems[0].first) + u": " + again.problems[0].second;
    };
    if (const int nStatus = EndOfMerge(nResult, whyOpenFailed, [&check] { return check.FoundMismatch(); })) return nStatus;

    if (sidecar.bHasCrc && opt.bVerbose) SayResult(QuoteName(strTarget) + u": the CRC-32 matches");
    if (opt.bVerbose) SayResult(QuoteName(strTarget) + u": joined");
    return EXIT_FINISHED;
}
}

int RunVerify(const CLIOPTIONS& opt)
{
    CString strNumberedBase;
    int nDigits = 0;
    if (IsNumberedChoice(opt.strInput, strNumberedBase, nDigits)) return VerifyNumberedSet(opt, strNumberedBase, nDigits);
    if (const int nStatus = VerifyByRecovery(opt.strInput, opt.bJson); nStatus >= 0) return nStatus;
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
        CProgressMeter meter(nTotal, BlockTotal(nTotal), set.nChips, nFirstSize, ProgressShown(opt));
        meter.FollowHashing([&hasher] { return hasher.GetHashed(); });
        if (!hasher.Start()) {
            SayError(u"cannot start the checksums: the system has no threads left for them");
            return EXIT_IO_FAILED;
        }
        CHIPDIGESTS digests;
        WORKERFAILURE hashFailure;
        AfxStoreOnInterrupt(nullptr, 0);
        // Nothing is copied: the line shows the hashing alone.
        meter.Show(BlockTotal(nTotal));
        WaitForHasher(hasher, meter, digests, hashFailure);
        if (AfxInterruptArrived()) {
            SayError(u"verify cancelled");
            return EXIT_CANCELED;
        }
        if (!hashFailure.IsEmpty()) {
            SayError(DescribeWorkerFailure(hashFailure));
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

    if (opt.bJson) SayReportJson(set, report);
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
    // A merge to standard output writes nothing into any folder, so it mends nothing either.
    const BOOL bToStream = IsStandardStream(opt.strFolder);
    if (IsNumberedChoice(opt.strInput, strNumberedBase, nDigits)) {
        if (!bToStream) return MergeNumberedSet(opt, strNumberedBase, nDigits);
        SayError(QuoteName(opt.strInput) + u" belongs to a numbered set of another tool, which merge --to - does not "
                                           u"send; join it into a folder, or with cat");
        return EXIT_REFUSED;
    }
    if (!bToStream)
        if (int nStatus = MendBeforeMerge(opt.strInput)) return nStatus;
    SETINFO set;
    if (int nStatus = NameSet(opt.strInput, set, EXIT_REFUSED)) return nStatus;
    if (!bToStream)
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
    if (bToStream) return MergeToStream(opt, set.strBase, set.strName, set.nChips, chips);

    const CString strTarget = PathInFolder(opt.strFolder, set.strName);
    if (int nStatus = CheckTarget(opt, strTarget)) return nStatus;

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

    if (int nStatus = FillMergeInputs(opt, strTarget, set.strBase, set.strName, set.nChips, 0)) return nStatus;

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
    CProgressMeter meter(chips.nTotalSize, chips.nBlockTotal, set.nChips, chips.nChipSize, ProgressShown(opt));
    if (opt.bVerify) meter.FollowHashing([&check] { return check.GetHashed(); });
    const UINT nResult = RunWorkerHeadless(run, meter);
    g_pMergeCheck = nullptr;
    auto whyOpenFailed = [&set] {
        // The worker keeps no reason; checking the set again names the chip and says why.
        const CHIPSET again = CheckChipSet(set.strBase, set.nChips);
        if (again.verdict == ChipSetVerdict::fileError) return DescribeFailure(again.error);
        if (again.verdict != ChipSetVerdict::ok) return QuoteName(again.strBadChip);
        return CString(u"a chip would not open");
    };
    if (const int nStatus = EndOfMerge(nResult, whyOpenFailed, [&check] { return check.FoundMismatch(); })) return nStatus;

    if (opt.bVerify && opt.bVerbose) SayResult(QuoteName(strTarget) + u": the checksum matches");
    if (opt.bVerbose) SayResult(QuoteName(strTarget) + u": joined");
    return EXIT_FINISHED;
}
