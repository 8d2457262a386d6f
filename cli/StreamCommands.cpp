// The two commands that take a pipe: merge --to - joins a set to standard output, split - cuts
// standard input into a set. Neither knows a file at the stream's end, so each keeps the set's
// rules itself: bytes go out only once they are known good, and a set gets its header chip only
// once every chip it counts is complete and on the disk.

#include "cli/CliOutput.h"
#include "cli/ChecksumFile.h"
#include "cli/Commands.h"
#include "cli/CProgressMeter.h"
#include "cli/ExitStatus.h"
#include "cli/JoinKit.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/OwnList.h"
#include "chips/OwnRecoveryChips.h"
#include "chips/PathBuffer.h"
#include "chips/RecoverySet.h"
#include "chips/WorkerInputs.h"
#include "framework/core/CFile.h"
#include "framework/core/CSha256.h"
#include "framework/core/FileAt.h"
#include "framework/core/FileCopy.h"
#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// How long a read of a silent standard input waits before it looks for a cancel again.
constexpr int kStreamWaitMillis = 200;

CString Number(ULONGLONG n)
{
    return CString::FromUtf8(std::to_string(n));
}

// What a merge to standard output can check the chips against before it sends them: each chip's
// digest (empty: not known) and the whole file's, and where they were found, for the messages.
struct KNOWNDIGESTS {
    std::vector<std::string> chips;
    std::string whole;
    CString strFrom;  // "its checksum in 'NAME.sha256'" and the like
    BOOL IsAny() const
    {
        for (const std::string& digest : chips)
            if (!digest.empty()) return TRUE;
        return !whole.empty();
    }
};

// The digests this program's list beside the set holds, else those its recovery chips' headers
// give (read to their sizes only: their digests need no hashing). EXIT_FINISHED, or the exit
// status with its message said when the recovery chips disagree with the set.
int FindDigests(const CString& strBase, const CString& strName, UINT nChips, const CHIPSET& chips, KNOWNDIGESTS& known)
{
    known = KNOWNDIGESTS{};
    known.chips.assign(nChips, std::string());
    CFolder folder;
    OWNLIST list;
    if (folder.OpenFolderOf(strBase) && ReadOwnChecksumList(folder, strName, list)) {
        for (UINT i = 0; i < nChips && i < list.chips.size(); ++i) known.chips[i] = list.chips[i];
        known.whole = list.whole;
        known.strFrom = u"its checksum in " + QuoteName(ChecksumPathOf(strBase));
        return EXIT_FINISHED;
    }
    if (!HasRecoveryChips(strBase)) return EXIT_FINISHED;
    const RECOVERYSCAN scan = ScanRecoverySet(strBase, [] { return AfxInterruptArrived(); }, RecoveryScanDepth::sizes);
    if (AfxInterruptArrived()) {
        SayError(u"merge cancelled");
        return EXIT_CANCELED;
    }
    if (scan.verdict == RecoveryScanVerdict::noRecovery) return EXIT_FINISHED;
    const RECOVERYHEADER& header = scan.header;
    if (scan.verdict == RecoveryScanVerdict::twoSets || header.nDataChips != nChips ||
        header.nChipSize != chips.nChipSize || header.nSourceSize != chips.nTotalSize) {
        SayError(u"cannot join " + QuoteName(strBase) +
                 u": its recovery chips describe another set than its chips; check it with verify");
        return EXIT_NOT_WHOLE;
    }
    for (UINT i = 0; i < nChips; ++i) known.chips[i] = AfxDigestHex(header.vecChipDigests[i].data());
    known.strFrom = u"its digest in the recovery chips";
    return EXIT_FINISHED;
}

// How one chip's turn in a merge to standard output ended.
enum class ChipSent { sent, mismatch, cancelled, failed, closedStream };

// Sends chip nIndex of strBase, nSize bytes, to standard output. With strDigest it is read and
// hashed first (feeding whole too) and sent only when it matches; either way it must be, when
// sent, the very file it was when it was opened: same file, size and change time. strWhy gets
// the message for an end other than sent, said once the progress line is finished.
ChipSent SendChip(const CString& strBase, UINT nIndex, ULONGLONG nSize, const std::string& strDigest, CSha256* pWhole,
                  std::vector<BYTE>& buffer, const KNOWNDIGESTS& known, const std::function<BOOL(UINT)>& onSlice,
                  CString& strWhy)
{
    const CString strChip = ChipPath(strBase, INT(nIndex));
    CFile fileChip;
    CFileException e;
    if (!fileChip.Open(strChip, CFile::modeRead | CFile::modeNoFollow, &e)) {
        strWhy = u"cannot open " + DescribeFailure(e);
        return ChipSent::failed;
    }
    FILEIDENTITY opened;
    auto changed = [&] {
        strWhy = QuoteName(strChip) + u" changed while it was being merged; the stream ends there";
        return ChipSent::failed;
    };
    if (!fileChip.GetIdentity(opened) || opened.nSize != nSize) return changed();

    if (pWhole) {
        CSha256 chipDigest;
        ULONGLONG nRead = 0;
        for (;;) {
            if (AfxInterruptArrived()) return ChipSent::cancelled;
            const UINT n = fileChip.Read(buffer.data(), UINT(buffer.size()), &e);
            if (n == CFile::readFailed) {
                strWhy = u"cannot read " + DescribeFailure(e);
                return ChipSent::failed;
            }
            if (n == 0) break;
            chipDigest.Update(buffer.data(), n);
            pWhole->Update(buffer.data(), n);
            nRead += n;
        }
        if (nRead != nSize) return changed();
        const std::string digest = chipDigest.Finish();
        if (digest.empty()) {
            strWhy = u"cannot compute checksums: the system's SHA-256 failed";
            return ChipSent::failed;
        }
        if (!strDigest.empty() && digest != strDigest) {
            strWhy = QuoteName(strChip) + u" does not match " + known.strFrom + u"; the stream ends before it";
            return ChipSent::mismatch;
        }
        if (!AfxSeekFile(fileChip, 0, &e)) {
            strWhy = u"cannot read " + DescribeFailure(e);
            return ChipSent::failed;
        }
    }

    ULONGLONG nSent = 0;
    int nStreamError = 0;
    const StreamSendEnd end =
        AfxSendFileToStream(fileChip, STDOUT_STREAM, nSize, buffer.data(), onSlice, nSent, &e, nStreamError);
    switch (end) {
    case StreamSendEnd::done: break;
    case StreamSendEnd::endOfFile: return changed();
    case StreamSendEnd::stopped: return ChipSent::cancelled;
    case StreamSendEnd::fileFailed: strWhy = u"cannot read " + DescribeFailure(e); return ChipSent::failed;
    case StreamSendEnd::streamFailed:
        // A reader that stopped reading (head) wanted no more: that is no failure worth a word.
        if (nStreamError == EPIPE) return ChipSent::closedStream;
        strWhy = u"write error on standard output: " +
                 CFileException(CFileException::genericException, nStreamError, u"").GetOsErrorText();
        return ChipSent::failed;
    }
    FILEIDENTITY now;
    if (!fileChip.GetIdentity(now) || !now.IsUnchanged(opened)) return changed();
    return ChipSent::sent;
}
}

int MergeToStream(const CLIOPTIONS& opt, const CString& strBase, const CString& strName, UINT nChips,
                  const CHIPSET& chips)
{
    KNOWNDIGESTS known;
    if (int nStatus = FindDigests(strBase, strName, nChips, chips, known)) return nStatus;
    if (opt.bVerify && !known.IsAny()) {
        SayError(u"nothing to verify " + QuoteName(strBase) + u" against: no checksum list of this program's (" +
                 QuoteName(ChecksumPathOf(strBase)) + u") and no recovery chips beside it");
        return EXIT_REFUSED;
    }
    // Standard output carries the joined bytes, so the plan goes to standard error.
    if (opt.bVerbose || opt.bDryRun) {
        CString strPlan;
        strPlan.Format(u"%s: %u chips, %s bytes, to standard output%s", QuoteName(strBase), nChips,
                       Number(chips.nTotalSize), known.IsAny() ? u", each chip checked before it is sent" : u"");
        SayError(strPlan);
    }
    if (opt.bDryRun) return EXIT_FINISHED;

    std::vector<BYTE> buffer(FILECOPY_BLOCK);
    std::unique_ptr<CSha256> pWhole;
    if (known.IsAny()) {
        pWhole = std::make_unique<CSha256>();
        if (!pWhole->IsValid()) {
            SayError(u"cannot compute checksums: the system's SHA-256 is not available");
            return EXIT_IO_FAILED;
        }
    }
    // Counts the bytes sent, in whole blocks.
    CProgressMeter meter(chips.nTotalSize, BlockTotal(chips.nTotalSize), nChips, chips.nChipSize, ProgressShown(opt));
    ULONGLONG nSentTotal = 0;
    // The line is redrawn a few times a second, not once a block.
    auto lastShown = std::chrono::steady_clock::now();
    auto onSlice = [&](UINT nBytes) {
        nSentTotal += nBytes;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= std::chrono::milliseconds(200)) {
            meter.Show(UINT((nSentTotal + BLOCK_SIZE - 1) / BLOCK_SIZE));
            lastShown = now;
        }
        return !AfxInterruptArrived();
    };
    meter.Show(0);
    ChipSent sent = ChipSent::sent;
    CString strWhy;
    for (UINT i = 1; i <= nChips && sent == ChipSent::sent; ++i) {
        const ULONGLONG nSize = i < nChips ? chips.nChipSize : chips.nTotalSize - chips.nChipSize * (nChips - 1);
        sent = SendChip(strBase, i, nSize, known.chips[i - 1], pWhole.get(), buffer, known, onSlice, strWhy);
    }
    meter.Show(UINT((nSentTotal + BLOCK_SIZE - 1) / BLOCK_SIZE));
    meter.Finish();
    if (!strWhy.IsEmpty()) SayError(strWhy);
    switch (sent) {
    case ChipSent::sent: break;
    case ChipSent::mismatch: return EXIT_NOT_WHOLE;
    case ChipSent::cancelled: SayError(u"merge cancelled"); return EXIT_CANCELED;
    case ChipSent::closedStream: return EXIT_IO_FAILED;
    case ChipSent::failed: return EXIT_IO_FAILED;
    }
    if (pWhole && !known.whole.empty() && pWhole->Finish() != known.whole) {
        SayError(QuoteName(strName) + u" as joined from the chips does not match " + known.strFrom +
                 u"; every byte was sent");
        return EXIT_NOT_WHOLE;
    }
    if (opt.bVerbose)
        SayError(QuoteName(strBase) + (known.IsAny() ? u": joined to standard output; every checksum matches"
                                                     : u": joined to standard output"));
    return EXIT_FINISHED;
}

namespace {
// A set written from a stream: the folder held with NAME claimed in it, the chips named so far
// as they were when named, and chip 1, which is held unnamed until the stream shows a second
// chip (a set of one chip does not merge, and until then nothing of an older set is touched).
struct STREAMSET {
    CFolder folder;
    CString strFolder;
    CString strName;
    CString strBase;
    std::vector<FILEIDENTITY> vecNamed;
    std::unique_ptr<CFile> pFirst;
    std::unique_ptr<CFile> pCurrent;
    ULONGLONG nInChip = 0;
    UINT nChips = 0;  // chips begun
    CString strFailure;  // why the last step failed
};

// "; 'x.D01' to 'x.D04' stay" for the chips a stopped run named, or an empty text.
CString NamedNote(const STREAMSET& set)
{
    const size_t n = set.vecNamed.size();
    if (n == 0) return u"; no chip was written";
    if (n == 1) return u"; " + QuoteName(ChipPath(set.strBase, 1)) + u" stays";
    return u"; " + QuoteName(ChipPath(set.strBase, 1)) + u" to " + QuoteName(ChipPath(set.strBase, INT(n))) + u" stay";
}

// Drops what no chip name has yet; the chips named stay.
void Abandon(STREAMSET& set)
{
    if (set.pCurrent) set.pCurrent->Abort();
    if (set.pFirst) set.pFirst->Abort();
    set.pCurrent.reset();
    set.pFirst.reset();
}

// FALSE, with e as the run's failure.
BOOL Failed(STREAMSET& set, const CFileException& e)
{
    set.strFailure = DescribeFailure(e);
    return FALSE;
}

// Flushes a complete chip and gives it its name. FALSE with the failure kept.
BOOL NameChip(STREAMSET& set, CFile& fileChip)
{
    CFileException e;
    if (!fileChip.Flush(&e) || !fileChip.Commit(TRUE, &e)) {
        fileChip.Abort();
        return Failed(set, e);
    }
    FILEIDENTITY chip;
    fileChip.GetIdentity(chip);
    set.vecNamed.push_back(chip);
    return fileChip.Close(&e) || Failed(set, e);
}

// Before chip 1 takes its name: an older header chip of NAME, an older list of this program's
// and older recovery chips of this program's would vouch for chips that are no longer theirs. FALSE with the
// failure kept.
BOOL RemoveOlderSet(STREAMSET& set)
{
    CFileException e;
    BOOL bOk = set.folder.Remove(HeaderChipPath(set.strName), &e);
    if (bOk && IsOwnChecksumList(set.folder, set.strName)) bOk = set.folder.Remove(ChecksumListName(set.strName), &e);
    if (bOk) bOk = RemoveOwnRecoveryChips(set.folder, set.strName, 1, &e);
    return bOk || Failed(set, e);
}

// Every chip name still leads to the chip this run wrote, then the header chip, both on the
// disk, as the split worker writes them. FALSE with the failure kept.
BOOL WriteHeader(STREAMSET& set)
{
    for (size_t i = 0; i < set.vecNamed.size(); ++i) {
        FILEIDENTITY now;
        const CString strChip = ChipPath(set.strName, INT(i + 1));
        if (set.folder.GetEntryKind(strChip, &now) != EntryKind::regular || !now.IsSameFile(set.vecNamed[i])) {
            set.strFailure = QuoteName(set.folder.PathOf(strChip)) + u" was replaced while the set was being written";
            return FALSE;
        }
    }
    BYTE bytes[HEADER_CHIP_SIZE];
    EncodeChipCount(UINT(set.vecNamed.size()), bytes);
    const CString strHeader = HeaderChipPath(set.strName);
    CFile fileHeader;
    CFileException e;
    if (!set.folder.Flush(&e) || !fileHeader.CreateIn(set.folder, strHeader, 0666, FALSE, &e) ||
        !fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e) || !fileHeader.Flush(&e)) {
        fileHeader.Abort();
        return Failed(set, e);
    }
    if (fileHeader.Close(&e) && set.folder.Flush(&e)) return TRUE;
    set.folder.Remove(strHeader);
    return Failed(set, e);
}

// Starts the next chip for bytes the stream has: chip 2 first names chip 1, once the older set
// is out of the way. FALSE with the failure kept.
BOOL BeginChip(STREAMSET& set)
{
    if (set.nChips == 1) {
        if (!RemoveOlderSet(set) || !NameChip(set, *set.pFirst)) return FALSE;
        set.pFirst.reset();
    }
    ++set.nChips;
    set.pCurrent = std::make_unique<CFile>();
    set.nInChip = 0;
    CFileException e;
    // A pipe has no permission bits worth passing on: the chips get 0666 under the umask.
    if (set.pCurrent->CreateIn(set.folder, ChipPath(set.strName, INT(set.nChips)), 0666, FALSE, &e)) return TRUE;
    set.pCurrent.reset();
    return Failed(set, e);
}

// A chip that is full, or the last one: chip 1 waits unnamed, any other is named.
BOOL EndChip(STREAMSET& set)
{
    if (set.nChips == 1) {
        CFileException e;
        if (!set.pCurrent->Flush(&e)) return Failed(set, e);
        set.pFirst = std::move(set.pCurrent);
        return TRUE;
    }
    const BOOL bNamed = NameChip(set, *set.pCurrent);
    set.pCurrent.reset();
    return bNamed;
}
}

int SplitFromStream(const CLIOPTIONS& opt)
{
    if (int nStatus = CheckDestinationFolder(opt.strFolder)) return nStatus;
    STREAMSET set;
    set.strFolder = opt.strFolder;
    set.strName = opt.strName;
    set.strBase = PathInFolder(opt.strFolder, opt.strName);
    if (!PathFitsBuffer(set.strBase) || !DerivedNamesFit(opt.strFolder, opt.strName)) {
        SayError(u"the names of the set of " + QuoteName(opt.strName) + u" would be longer than the file system of " +
                 QuoteName(opt.strFolder) + u" allows; give a shorter --name");
        return EXIT_REFUSED;
    }
    const CString strChecksums = ChecksumPathOf(set.strBase);
    if (opt.bChecksum && !ChecksumListNameIsFree(opt.strFolder, opt.strName)) {
        SayError(QuoteName(strChecksums) + u" is not a checksum list of this program's, so it is left as it is and no "
                                           u"list is written; move it away or split without --checksum");
        return EXIT_REFUSED;
    }
    for (const CString& strKit : {JoinKitShellPath(set.strBase), JoinKitCmdPath(set.strBase)})
        if (opt.bJoinKit && !JoinKitNameIsFree(strKit)) {
            SayError(QuoteName(strKit) + u" is not a join kit of this program's, so it is left as it is; move it away or "
                                         u"split without --join-kit");
            return EXIT_REFUSED;
        }
    const ULONGLONG nChipSize = ChipSizeOf(opt.nChipSize);
    if (opt.bVerbose || opt.bDryRun) {
        CString strPlan;
        strPlan.Format(u"standard input: chips of %u MiB, %s, %s ..., then %s once it ends (2 to 100 chips)", opt.nChipSize,
                       QuoteName(ChipPath(set.strBase, 1)), QuoteName(ChipPath(set.strBase, 2)),
                       QuoteName(HeaderChipPath(set.strBase)));
        SayResult(strPlan);
    }
    if (opt.bDryRun) return EXIT_FINISHED;

    CFileException e;
    if (!set.folder.Open(opt.strFolder, &e) || !set.folder.Claim(opt.strName, &e)) {
        SayError(u"cannot split: " + DescribeFailure(e));
        return EXIT_IO_FAILED;
    }
    CSha256 chipDigest, wholeDigest;
    if (opt.bChecksum && (!chipDigest.IsValid() || !wholeDigest.IsValid())) {
        SayError(u"cannot compute checksums: the system's SHA-256 is not available");
        return EXIT_IO_FAILED;
    }
    std::vector<std::string> vecDigests;
    std::vector<BYTE> buffer(BLOCK_SIZE);
    ULONGLONG nTotal = 0;
    auto unfinished = [&set] {
        return u"the set " + QuoteName(set.strBase) + u" is unfinished (no header chip)" + NamedNote(set);
    };
    // A step that failed: what has no name yet is dropped, and the message says what stays.
    auto fail = [&] {
        Abandon(set);
        SayError(u"split failed: " + set.strFailure + u"; " + unfinished());
        return EXIT_IO_FAILED;
    };

    for (;;) {
        const size_t nWant = set.pCurrent ? size_t(std::min<ULONGLONG>(BLOCK_SIZE, nChipSize - set.nInChip)) : BLOCK_SIZE;
        int nError = 0;
        long long n = STREAM_WAITED;
        while (n == STREAM_WAITED && !AfxInterruptArrived())
            n = AfxReadStream(STDIN_STREAM, buffer.data(), nWant, kStreamWaitMillis, nError);
        if (AfxInterruptArrived()) {
            Abandon(set);
            SayError(u"split cancelled: " + unfinished());
            return EXIT_CANCELED;
        }
        if (n < 0) {
            Abandon(set);
            SayError(u"cannot read standard input: " +
                     CFileException(CFileException::genericException, nError, u"").GetOsErrorText() + u"; " + unfinished());
            return EXIT_IO_FAILED;
        }
        if (n == 0) break;
        if (!set.pCurrent) {
            if (set.nChips == MAX_CHIP_TOTAL) {
                SayError(u"standard input is too long for --size " + Number(opt.nChipSize) + u": it needs more than " +
                         Number(MAX_CHIP_TOTAL) + u" chips of " + Number(opt.nChipSize) + u" MiB; " + unfinished() +
                         u"; give a larger --size");
                Abandon(set);
                return EXIT_IO_FAILED;
            }
            if (opt.bChecksum && set.nChips > 0) vecDigests.push_back(chipDigest.Finish());
            if (opt.bChecksum) chipDigest.Reset();
            if (!BeginChip(set)) return fail();
        }
        if (!set.pCurrent->Write(buffer.data(), UINT(n), &e)) {
            Failed(set, e);
            return fail();
        }
        if (opt.bChecksum) {
            chipDigest.Update(buffer.data(), size_t(n));
            wholeDigest.Update(buffer.data(), size_t(n));
        }
        set.nInChip += ULONGLONG(n);
        nTotal += ULONGLONG(n);
        if (set.nInChip == nChipSize && !EndChip(set)) return fail();
    }

    if (set.nChips == 0) {
        SayError(u"standard input is empty: nothing to split, and nothing was written");
        return EXIT_REFUSED;
    }
    if (set.nChips == 1) {
        Abandon(set);
        SayError(u"standard input (" + Number(nTotal) + u" bytes) fits in one chip of " + Number(opt.nChipSize) +
                 u" MiB, and a set of one chip does not merge; nothing was written; use a smaller --size");
        return EXIT_REFUSED;
    }
    if (set.pCurrent && !EndChip(set)) return fail();
    if (opt.bChecksum) vecDigests.push_back(chipDigest.Finish());
    if (!WriteHeader(set)) return fail();

    std::string whole;
    if (opt.bChecksum) {
        whole = wholeDigest.Finish();
        const CHECKSUMLIST list = MakeSetChecksumList(set.strName, vecDigests, whole);
        if (!ChecksumListNameIsFree(opt.strFolder, opt.strName)) {
            SayError(QuoteName(strChecksums) + u" appeared during the run and is not this program's; no list is written");
            return EXIT_IO_FAILED;
        }
        CFileException listError;
        if (!WriteChecksumFile(strChecksums, list, 0666, &listError)) {
            SayError(u"cannot write " + DescribeFailure(listError));
            return EXIT_IO_FAILED;
        }
    }
    if (opt.bJoinKit) {
        CString strFailure;
        if (!WriteJoinKit(set.strBase, set.nChips, nTotal, whole, strFailure)) {
            SayError(strFailure);
            return EXIT_IO_FAILED;
        }
    }
    if (opt.bVerbose) {
        CString strDone;
        strDone.Format(u"%s: the set is complete: %u chips, %s bytes", QuoteName(HeaderChipPath(set.strBase)), set.nChips,
                       Number(nTotal));
        SayResult(strDone);
    }
    return EXIT_FINISHED;
}
