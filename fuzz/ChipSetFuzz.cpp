// fuzz_chip_set: a header chip and a set of chips of fuzzed sizes and kinds in a folder, then the
// checks a merge makes before it writes anything: the header chip's count, then the set. A set
// the check passes must hold every chip it counts, in order, as regular files with the sizes a
// split gives; a set that holds them must pass; and a refusal names the first chip that does not
// fit. A set that passes is then merged: the run must finish, and what it finished must be every
// chip in order.
//
// Input: byte 0 gives the header chip's length (0 to 8), its bytes follow; then one byte per chip
// from chip 1 on (missing bytes: the chip is missing). The top two bits of a chip's byte choose:
// 0 the previous chip's size (chip 1: 64 bytes), 1 the size in the low six bits, 2 the previous
// size less the low six bits, 3 no regular file (low bits 0 missing, 1 folder, 2 FIFO, 3 a
// dangling link).

#include "chips/ChipLayout.h"
#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "chips/MergeWorker.h"
#include "chips/WorkerInputs.h"
#include "framework/core/CHeadlessTarget.h"
#include "fuzz/FuzzScratch.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteScratchFile(path, bytes.data(), bytes.size());
}

enum class Kind { file, missing, folder, fifo, danglingLink };

struct Chip {
    Kind kind = Kind::missing;
    size_t nSize = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = ScratchFolder("set");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path(), ec);
    const std::string base = folder + "/set.bin";

    size_t nPos = 0;
    const size_t nHeader = size > 0 ? data[nPos++] % 9 : 0;
    std::vector<uint8_t> header;
    while (header.size() < nHeader && nPos < size) header.push_back(data[nPos++]);
    const bool bHeaderWhole = header.size() == nHeader;
    if (bHeaderWhole) WriteBytes(base + ".DQK", header);

    // One chip more than the most a set can count, so that a chip past the count is there too.
    std::vector<Chip> chips(MAX_CHIP_TOTAL + 2);
    size_t nPrevious = 64;
    for (size_t i = 1; i < chips.size() && nPos < size; ++i) {
        const uint8_t b = data[nPos++];
        Chip& chip = chips[i];
        const size_t nLow = b & 0x3F;
        switch (b >> 6) {
        case 0: chip = {Kind::file, nPrevious}; break;
        case 1: chip = {Kind::file, nLow}; break;
        case 2: chip = {Kind::file, nPrevious > nLow ? nPrevious - nLow : 0}; break;
        default: chip.kind = Kind(1 + (b & 3)); break;
        }
        const std::string path = CString(ChipPath(CString::FromUtf8(base), INT(i))).ToUtf8();
        if (chip.kind == Kind::file) {
            // Each chip's bytes are its number, so that an order mix-up would show in a join.
            WriteBytes(path, std::vector<uint8_t>(chip.nSize, uint8_t(i)));
            nPrevious = chip.nSize;
        } else if (chip.kind == Kind::folder) {
            Check(::mkdir(path.c_str(), 0755) == 0, "a folder is made");
        } else if (chip.kind == Kind::fifo) {
            Check(::mkfifo(path.c_str(), 0600) == 0, "a FIFO is made");
        } else if (chip.kind == Kind::danglingLink) {
            Check(::symlink((folder + "/nowhere").c_str(), path.c_str()) == 0, "a link is made");
        }
    }

    // The merge's own way from the chosen header chip to its set.
    const CString strChosen = CString::FromUtf8(base + ".DQK");
    const HEADERCHIP head = ReadHeaderChip(HeaderPathOf(strChosen));
    UINT nCount = 0;
    for (size_t i = 0; i < header.size() && i < HEADER_CHIP_SIZE; ++i) nCount |= UINT(header[i]) << (8 * i);
    const bool bCountGood = bHeaderWhole && header.size() >= HEADER_CHIP_SIZE && nCount >= 2 && nCount <= MAX_CHIP_TOTAL;
    if (!bHeaderWhole) {
        Check(head.verdict == HeaderVerdict::fileError, "a missing header chip is a file error");
        return 0;
    }
    Check((head.verdict == HeaderVerdict::ok) == bCountGood, "a header chip is good exactly when it counts 2 to 100");
    Check(head.verdict == HeaderVerdict::ok || head.verdict == HeaderVerdict::bad, "a regular header chip reads");
    if (head.verdict != HeaderVerdict::ok) return 0;
    Check(head.nTotal == nCount, "the header chip's count is its first four bytes, little-endian");

    const CHIPSET set = CheckChipSet(ChipBaseOf(strChosen), head.nTotal);

    // What the set is: the first chip that is not a regular file, else the first whose size does
    // not fit, else none. Every chip is looked for before any size counts.
    size_t nFirstBad = 0;
    ChipSetVerdict expected = ChipSetVerdict::ok;
    const size_t nChipSize = chips[1].nSize;
    unsigned long long nTotalSize = 0;
    for (size_t i = 1; i <= head.nTotal && nFirstBad == 0; ++i) {
        const Chip& chip = chips[i];
        if (chip.kind == Kind::folder || chip.kind == Kind::fifo) expected = ChipSetVerdict::notRegular;
        else if (chip.kind != Kind::file) expected = ChipSetVerdict::fileError;
        else continue;
        nFirstBad = i;
    }
    for (size_t i = 1; i <= head.nTotal && nFirstBad == 0; ++i) {
        const Chip& chip = chips[i];
        const bool bLast = i == head.nTotal;
        if (chip.nSize == 0 || (bLast ? chip.nSize > nChipSize : chip.nSize != nChipSize)) {
            expected = ChipSetVerdict::wrongSize;
            nFirstBad = i;
        } else {
            nTotalSize += chip.nSize;
        }
    }

    Check(set.verdict == expected, "the set's verdict is that of its first chip that does not fit");
    if (set.verdict != ChipSetVerdict::ok) {
        Check(set.strBadChip == ChipPath(ChipBaseOf(strChosen), INT(nFirstBad)), "the refusal names the first chip that does not fit");
        return 0;
    }
    // Passed: every chip from 1 to the count is a regular file of a split's size, in order.
    for (size_t i = 1; i <= head.nTotal; ++i) {
        struct stat st;
        const std::string path = CString(ChipPath(ChipBaseOf(strChosen), INT(i))).ToUtf8();
        Check(::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode), "a passed set holds every chip");
        Check(size_t(st.st_size) == chips[i].nSize, "a passed set's chips have the sizes written");
    }
    Check(set.nChipSize == nChipSize, "the chip size is chip 1's");
    Check(set.nTotalSize == nTotalSize, "the merged size is the sum of the chips");

    // The merge of the set that passed, as the dialog starts it.
    const std::string joined = folder + "/joined";
    Check(SetMergeInputs(CString::FromUtf8(joined), ChipBaseOf(strChosen), head.nTotal) == InputsFit::ok, "the inputs fit");
    CHeadlessTarget target;
    Check(StartWorker(g_mergeWorker, target.GetSafeHwnd()), "a merge starts");
    Check(target.WaitFor(WM_MERGE_DONE), "the merge ends");
    UINT nResult = 0xDEAD;
    for (const CPostedMessage& m : target.Messages())
        if (m.message == WM_MERGE_DONE) nResult = UINT(m.wParam);
    while (IsWorkerAlive(g_mergeWorker)) std::this_thread::yield();
    Check(nResult == TR_FINISHED, "a set that passed merges to the end");
    std::vector<uint8_t> expectedBytes;
    for (size_t i = 1; i <= head.nTotal; ++i) expectedBytes.insert(expectedBytes.end(), chips[i].nSize, uint8_t(i));
    std::vector<uint8_t> bytes(expectedBytes.size() + 1);
    int fd = ::open(joined.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "the merged file is there");
    ssize_t nRead = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(nRead > 0 ? size_t(nRead) : 0);
    Check(bytes == expectedBytes, "a finished merge holds every chip, in order, and nothing else");
    return 0;
}
