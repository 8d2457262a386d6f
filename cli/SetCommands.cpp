#include "chips/CChipSetHasher.h"
#include "cli/ChecksumFile.h"
#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessRun.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/MergeWorker.h"
#include "chips/ChipSetCheck.h"
#include "chips/WorkerInputs.h"
#include "framework/core/FileStatus.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"
#include "res/Resource.h"

#include <cerrno>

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
        SayError(set.strHeader + u" is missing: the set is unfinished (its split was cancelled or failed).");
        return nStatusWhenBad;
    }
    const HEADERCHIP header = ReadHeaderChip(set.strHeader);
    set.nChips = header.nTotal;
    switch (header.verdict) {
    case HeaderVerdict::ok:
        return EXIT_FINISHED;
    case HeaderVerdict::notRegular:
        SayError(LoadText(IDP_BAD_HEADER_CHIP) + u" (" + set.strHeader + u" is not a regular file)");
        return nStatusWhenBad;
    case HeaderVerdict::fileError:
        SayError(header.error.Describe());
        return EXIT_OPEN_FAILED;
    default: {
        CString strWhy;
        if (SizeOfFile(set.strHeader) < HEADER_CHIP_SIZE) strWhy = set.strHeader + u" is shorter than 4 bytes";
        else strWhy.Format(u"%s counts %d chips; a set has 2 to 100", set.strHeader, INT(header.nTotal));
        SayError(LoadText(IDP_BAD_HEADER_CHIP) + u" (" + strWhy + u")");
        return nStatusWhenBad;
    }
    }
}

// Finds the set a chosen file names. EXIT_FINISHED, or the exit status with its message said.
int NameSet(const CString& strChosen, SETINFO& set, int nStatusWhenBad)
{
    const AFX_FILE_KIND kind = AfxGetFileKind(strChosen);
    if (kind == AFX_FILE_MISSING) {
        SayError(CFileException(CFileException::fileNotFound, ENOENT, strChosen).Describe());
        return EXIT_OPEN_FAILED;
    }
    if (kind != AFX_FILE_REGULAR) {
        SayError(strChosen + u" is not a regular file.");
        return EXIT_REFUSED;
    }
    if (!SetBaseOfChosen(strChosen, set.strBase)) {
        SayError(strChosen + u" is not a chip (NAME.D01 to NAME.D100) or a header chip (NAME.DQK).");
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
    return strPartial.IsEmpty() ? CString() : u" (what was joined so far is in " + strPartial + u")";
}

// What ChipProblem found, in words, or an empty text.
CString DescribeChipProblem(const CString& strPath, const CHIPPROBLEM& problem, const REFERENCECHIP& reference)
{
    const CString strSize = CString::FromUtf8(std::to_string(problem.nSize));
    const CString strReferenceSize = CString::FromUtf8(std::to_string(reference.nSize));
    CString strText;
    switch (problem.fault) {
    case ChipFault::none: break;
    case ChipFault::missing: strText = strPath + u" is missing."; break;
    case ChipFault::notRegular: strText = strPath + u" is not a regular file."; break;
    case ChipFault::fileError: strText = problem.error.Describe(); break;
    case ChipFault::unlikeReference:
        strText.Format(u"%s holds %s bytes, chip %u holds %s.", strPath, strSize, reference.nIndex, strReferenceSize);
        break;
    case ChipFault::empty: strText = strPath + u" is empty."; break;
    case ChipFault::largerThanReference:
        strText.Format(u"%s holds %s bytes, more than chip %u's %s.", strPath, strSize, reference.nIndex,
                       strReferenceSize);
        break;
    }
    return strText;
}

// The merge's check against the set's list: every chip's digest and the whole file's, made from
// the chips on threads of their own while the worker joins them; the joined file takes its name
// only when each digest that the list holds matches.
class CListCheck : public CMergeCheck {
public:
    CListCheck(const SETINFO& set, const CHIPSET& chips, const CHECKSUMLIST& list, const CString& strList)
        : m_set(set), m_list(list), m_strList(strList), m_hasher(ChipPieces(set, chips))
    {
    }
    BOOL Start()
    {
        m_hasher.SetWritten(m_hasher.GetTotal());
        return m_hasher.Start();
    }
    MergeVerdict Approve(CWorkerRun& run, CString& strWhy) override
    {
        CHIPDIGESTS digests;
        CString strFailure;
        const BOOL bHashed = m_hasher.Wait(digests, strFailure);
        if (!run.IsRunning() || AfxInterruptArrived()) return MergeVerdict::stopped;
        if (!bHashed) {
            strWhy = strFailure;
            return MergeVerdict::refused;
        }
        for (UINT i = 1; i <= m_set.nChips; ++i) {
            const CString strChip = ChipPath(m_set.strName, INT(i));
            const std::string listed = FindChecksum(m_list, strChip.ToUtf8());
            if (!listed.empty() && listed != digests.chips[i - 1]) {
                m_bMismatch = TRUE;
                strWhy = ChipPath(m_set.strBase, INT(i)) + u" does not match its checksum in " + m_strList + u".";
                return MergeVerdict::refused;
            }
        }
        if (FindChecksum(m_list, m_set.strName.ToUtf8()) != digests.whole) {
            m_bMismatch = TRUE;
            strWhy = m_set.strName + u" as joined from the chips does not match its checksum in " + m_strList + u".";
            return MergeVerdict::refused;
        }
        return MergeVerdict::approved;
    }
    // TRUE when the check refused because a digest did not match (not for a read that failed).
    BOOL FoundMismatch() const { return m_bMismatch; }

private:
    static std::vector<HASHPIECE> ChipPieces(const SETINFO& set, const CHIPSET& chips)
    {
        std::vector<HASHPIECE> vecPieces;
        for (UINT i = 1; i <= set.nChips; ++i) {
            const ULONGLONG nSize = i < set.nChips ? chips.nChipSize : chips.nTotalSize - chips.nChipSize * (set.nChips - 1);
            vecPieces.push_back({ChipPath(set.strBase, INT(i)), 0, nSize});
        }
        return vecPieces;
    }

    const SETINFO& m_set;
    const CHECKSUMLIST& m_list;
    CString m_strList;
    CChipSetHasher m_hasher;
    BOOL m_bMismatch = FALSE;
};
}

int RunVerify(const CLIOPTIONS& opt)
{
    if (const int nStatus = VerifyByRecovery(opt.strInput); nStatus >= 0) return nStatus;
    SETINFO set;
    if (int nStatus = NameSet(opt.strInput, set, EXIT_NOT_WHOLE)) return nStatus;

    std::vector<CString> vecPaths;
    std::vector<ULONGLONG> vecSizes;
    UINT nProblems = 0;
    BOOL bAllThere = TRUE;
    const REFERENCECHIP reference = ReferenceChip(set.strBase, set.nChips);
    const ULONGLONG nFirstSize = reference.nSize;
    for (UINT i = 1; i <= set.nChips; ++i) {
        const CString strPath = ChipPath(set.strBase, INT(i));
        const CHIPPROBLEM problem = ChipProblem(set.strBase, i, set.nChips, reference);
        const ULONGLONG nSize = problem.nSize;
        const CString strProblem = DescribeChipProblem(strPath, problem, reference);
        if (!strProblem.IsEmpty()) {
            SayResult(strProblem);
            ++nProblems;
        }
        if (AfxGetFileKind(strPath) != AFX_FILE_REGULAR) bAllThere = FALSE;
        vecPaths.push_back(strPath);
        vecSizes.push_back(nSize);
    }

    const CString strChecksums = ChecksumPathOf(set.strBase);
    BOOL bChecked = FALSE;
    if (AfxGetFileKind(strChecksums) != AFX_FILE_MISSING) {
        CHECKSUMLIST list;
        CString strFailure;
        if (!ReadChecksumFile(strChecksums, list, strFailure)) {
            SayResult(strFailure);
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
        CProgressMeter meter(BlockTotal(nTotal), set.nChips, nFirstSize ? BlockTotal(nFirstSize) : 1,
                             AfxIsTerminal(STDERR_STREAM));
        if (!hasher.Start()) {
            SayError(LoadText(IDP_WORKER_NOT_STARTED));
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
            SayError(u"The verification is canceled!");
            return EXIT_CANCELED;
        }
        if (!strHashFailure.IsEmpty()) {
            SayError(strHashFailure);
            return EXIT_IO_FAILED;
        }
        for (size_t k = 0; k < vecPresent.size(); ++k) {
            const CString strChipName = ChipPath(set.strName, INT(vecIndex[k] + 1));
            const std::string listed = FindChecksum(list, strChipName.ToUtf8());
            if (listed.empty()) {
                SayResult(vecPresent[k].strPath + u" has no line in " + strChecksums + u".");
                ++nProblems;
            } else if (listed != digests.chips[k]) {
                SayResult(vecPresent[k].strPath + u" does not match its checksum.");
                ++nProblems;
            }
        }
        const std::string listedWhole = FindChecksum(list, set.strName.ToUtf8());
        if (bAllThere && listedWhole.empty()) {
            SayResult(set.strName + u" has no line in " + strChecksums + u".");
            ++nProblems;
        } else if (bAllThere && listedWhole != digests.whole) {
            SayResult(u"The chips joined do not match the checksum of " + set.strName + u".");
            ++nProblems;
        }
        bChecked = TRUE;
    }

    CString strSummary;
    if (nProblems) {
        strSummary.Format(u"%s: the set is not whole (%u problems).", set.strBase, nProblems);
        SayResult(strSummary);
        return EXIT_NOT_WHOLE;
    }
    strSummary.Format(bChecked ? u"%s: %u chips, whole; every checksum matches." : u"%s: %u chips, whole (no checksum file).",
                      set.strBase, set.nChips);
    SayResult(strSummary);
    return EXIT_FINISHED;
}

int RunMerge(const CLIOPTIONS& opt)
{
    if (int nStatus = MendBeforeMerge(opt.strInput)) return nStatus;
    SETINFO set;
    if (int nStatus = NameSet(opt.strInput, set, EXIT_REFUSED)) return nStatus;
    if (AfxGetFileKind(opt.strFolder) != AFX_FILE_DIRECTORY) {
        SayError(opt.strFolder + u" is not a folder.");
        return EXIT_OPEN_FAILED;
    }
    const CHIPSET chips = CheckChipSet(set.strBase, set.nChips);
    switch (chips.verdict) {
    case ChipSetVerdict::ok:
        break;
    case ChipSetVerdict::badTotal:
        SayError(LoadText(IDP_BAD_HEADER_CHIP));
        return EXIT_REFUSED;
    case ChipSetVerdict::notRegular:
        SayError(LoadText(IDP_OPEN_CHIP_FAILED) + u" " + chips.strBadChip + u" is not a regular file.");
        return EXIT_REFUSED;
    case ChipSetVerdict::fileError:
        SayError(LoadText(IDP_OPEN_CHIP_FAILED) + u" " + chips.error.Describe());
        // A chip that is not there leaves the set incomplete; one that will not open is a fault.
        return chips.error.m_cause == CFileException::fileNotFound ? EXIT_REFUSED : EXIT_OPEN_FAILED;
    case ChipSetVerdict::wrongSize: {
        CString strWhy;
        strWhy.Format(u" %s holds %s bytes, which a set whose chip 1 holds %s does not have there.", chips.strBadChip,
                      CString::FromUtf8(std::to_string(SizeOfFile(chips.strBadChip))),
                      CString::FromUtf8(std::to_string(chips.nChipSize)));
        SayError(LoadText(IDP_OPEN_CHIP_FAILED) + strWhy);
        return EXIT_REFUSED;
    }
    }

    const CString strTarget = PathInFolder(opt.strFolder, set.strName);
    const AFX_FILE_KIND targetKind = AfxGetFileKind(strTarget);
    if (targetKind != AFX_FILE_MISSING && !opt.bForce) {
        SayError(strTarget + u" already exists; give --force to replace it.");
        return EXIT_REFUSED;
    }
    if (targetKind != AFX_FILE_MISSING && targetKind != AFX_FILE_REGULAR) {
        SayError(strTarget + u" exists and is not a regular file.");
        return EXIT_REFUSED;
    }

    CHECKSUMLIST list;
    const CString strChecksums = ChecksumPathOf(set.strBase);
    if (opt.bVerify) {
        CString strFailure;
        if (!ReadChecksumFile(strChecksums, list, strFailure)) {
            SayError(strFailure);
            return EXIT_REFUSED;
        }
        if (FindChecksum(list, set.strName.ToUtf8()).empty()) {
            SayError(set.strName + u" has no line in " + strChecksums + u".");
            return EXIT_REFUSED;
        }
    }

    switch (SetMergeInputs(strTarget, set.strBase, set.nChips)) {
    case InputsFit::ok:
        break;
    case InputsFit::targetTooLong:
        SayError(LoadText(IDP_PATH_TOO_LONG, strTarget));
        return EXIT_REFUSED;
    case InputsFit::nameTooLong:
        SayError(u"The names a merge of " + set.strName + u" needs are longer than the file system of " + opt.strFolder +
                 u" allows.");
        return EXIT_REFUSED;
    default:
        SayError(LoadText(IDP_PATH_TOO_LONG, set.strBase));
        return EXIT_REFUSED;
    }
    // An existing target is replaced only when the user said so, also one that appears meanwhile.
    g_bMergeMayReplace = opt.bForce;

    // With --verify the joined file takes its name only when every digest matches, so a target
    // that --force would replace is never lost to a join that fails its checksum.
    CListCheck check(set, chips, list, strChecksums);
    if (opt.bVerify && !check.Start()) {
        SayError(LoadText(IDP_WORKER_NOT_STARTED));
        return EXIT_IO_FAILED;
    }
    g_pMergeCheck = opt.bVerify ? &check : nullptr;

    HEADLESSRUN run{g_mergeWorker, nullptr};
    CProgressMeter meter(chips.nBlockTotal, set.nChips, BlockTotal(chips.nChipSize), AfxIsTerminal(STDERR_STREAM));
    const UINT nResult = RunWorkerHeadless(run, meter);
    g_pMergeCheck = nullptr;
    switch (nResult) {
    case TR_FINISHED:
        break;
    case TR_CANCELED:
        SayError(LoadText(IDP_MERGE_CANCELED) + PartialNote());
        return EXIT_CANCELED;
    case TR_OPEN_FAILED: {
        // The worker keeps no reason; checking the set again names the chip and says why.
        const CHIPSET again = CheckChipSet(set.strBase, set.nChips);
        CString strWhy;
        if (again.verdict == ChipSetVerdict::fileError) strWhy = u" " + again.error.Describe();
        else if (again.verdict != ChipSetVerdict::ok) strWhy = u" " + again.strBadChip;
        SayError(LoadText(IDP_OPEN_CHIP_FAILED) + strWhy + PartialNote());
        return EXIT_OPEN_FAILED;
    }
    case RUN_NOT_STARTED:
        SayError(LoadText(IDP_WORKER_NOT_STARTED));
        return EXIT_IO_FAILED;
    default:
        if (g_mergeWorker.failure.IsOutputComplete()) {
            SayError(g_mergeWorker.failure.Get());
            return EXIT_IO_FAILED;
        }
        SayError(LoadText(IDP_MERGE_IO_FAILED, g_mergeWorker.failure.Get()) + PartialNote());
        return check.FoundMismatch() ? EXIT_NOT_WHOLE : EXIT_IO_FAILED;
    }

    if (opt.bVerify) SayResult(strTarget + u": the checksum matches.");
    SayResult(LoadText(IDP_MERGE_FINISHED));
    return EXIT_FINISHED;
}
