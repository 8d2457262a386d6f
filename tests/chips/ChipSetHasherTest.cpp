// CChipSetHasher on real files: the digests of every chip and of the whole set against
// sha256sum's, with the set handed over as a copy would (64 KiB at a time from another thread)
// or all at once, as ranges of one source (a split) or as chip files (a check of a set), with
// more chips than the pool has threads; and the ways it fails.

#include "support/TempDir.h"

#include "chips/CChipSetHasher.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <thread>

namespace {

constexpr uint64_t kMiB = 1 << 20;

// sha256sum's digest of the bytes.
std::string Sha256Sum(const TempDir& dir, const std::vector<unsigned char>& bytes)
{
    const std::string path = dir.file("digest-input");
    WriteFile(path, bytes);
    std::string out;
    if (FILE* p = ::popen(("sha256sum '" + path + "'").c_str(), "r")) {
        char line[256];
        if (std::fgets(line, sizeof line, p)) out = std::string(line).substr(0, 64);
        ::pclose(p);
    }
    return out;
}

struct HashCase {
    const char* name;
    std::vector<uint64_t> sizes;  // of the chips
    bool bChipFiles;              // else ranges of one source
    bool bPerChip;
    bool bAsTheCopyGoes;          // SetWritten 64 KiB at a time from another thread
};

void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name; }

const HashCase kCases[] = {
    {"oneSmallChip", {1000}, false, true, false},
    {"rangesAsTheCopyGoes", {3 * kMiB, 3 * kMiB, 70000}, false, true, true},
    {"moreChipsThanThreads", {300000, 300000, 300000, 300000, 300000, 300000, 300000, 300000, 300000, 5}, true,
     true, false},
    {"chipFilesAsTheCopyGoes", {65536, 65536, 1, 2 * kMiB + 3}, true, true, true},
    {"wholeFileOnly", {5 * kMiB + 17}, true, false, false},
};

class ChipSetHasherDigests : public testing::TestWithParam<HashCase> {};

TEST_P(ChipSetHasherDigests, MatchSha256sum)
{
    const HashCase& c = GetParam();
    TempDir dir;
    uint64_t nTotal = 0;
    for (uint64_t n : c.sizes) nTotal += n;
    const auto whole = PatternBytes(nTotal, 31);
    WriteFile(dir.file("source"), whole);
    std::vector<HASHPIECE> pieces;
    std::vector<std::vector<unsigned char>> chips;
    uint64_t nOffset = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        chips.emplace_back(whole.begin() + long(nOffset), whole.begin() + long(nOffset + c.sizes[i]));
        if (c.bChipFiles) {
            const std::string chip = dir.file("chip" + std::to_string(i));
            WriteFile(chip, chips.back());
            pieces.push_back({CString::FromUtf8(chip), 0, c.sizes[i]});
        } else {
            pieces.push_back({dir.cfile("source"), nOffset, c.sizes[i]});
        }
        nOffset += c.sizes[i];
    }

    CChipSetHasher hasher(pieces, c.bPerChip ? TRUE : FALSE);
    EXPECT_EQ(hasher.GetTotal(), nTotal);
    if (!c.bAsTheCopyGoes) hasher.SetWritten(nTotal);
    ASSERT_TRUE(hasher.Start());
    if (c.bAsTheCopyGoes) {
        std::thread copy([&] {
            for (uint64_t n = 65536; n < nTotal + 65536; n += 65536) hasher.SetWritten(std::min(n, nTotal));
        });
        copy.join();
    }
    CHIPDIGESTS digests;
    WORKERFAILURE failure;
    ASSERT_TRUE(hasher.Wait(digests, failure)) << failure.nIDMessage;
    EXPECT_EQ(digests.whole, Sha256Sum(dir, whole));
    EXPECT_EQ(hasher.GetHashed(), nTotal);
    if (!c.bPerChip) return;
    ASSERT_EQ(digests.chips.size(), chips.size());
    for (size_t i = 0; i < chips.size(); ++i) EXPECT_EQ(digests.chips[i], Sha256Sum(dir, chips[i])) << "chip " << i;
}

INSTANTIATE_TEST_SUITE_P(Sets, ChipSetHasherDigests, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A failure on any thread ends the hashing with what failed, naming the file; no digest is given.
struct FailCase {
    const char* name;
    int nBadPiece;          // the chip that is shorter than said, or missing
    bool bMissing;
    bool bPerChip;
    UINT nIDMessage;        // 0: the file failure of a read
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

const FailCase kFails[] = {
    {"firstChipShort", 0, false, true, IDP_CHIP_ENDED_EARLY},
    {"lastChipShort", 5, false, true, IDP_CHIP_ENDED_EARLY},
    {"middleChipMissing", 3, true, true, 0},
    {"shortForTheWholeFileOnly", 2, false, false, IDP_CHIP_ENDED_EARLY},
};

class ChipSetHasherFails : public testing::TestWithParam<FailCase> {};

TEST_P(ChipSetHasherFails, NamesTheFile)
{
    const FailCase& c = GetParam();
    TempDir dir;
    std::vector<HASHPIECE> pieces;
    std::string bad;
    for (int i = 0; i < 6; ++i) {
        const std::string chip = dir.file("chip" + std::to_string(i));
        if (i == c.nBadPiece) bad = chip;
        if (!(i == c.nBadPiece && c.bMissing)) WriteFile(chip, PatternBytes(i == c.nBadPiece ? 100000 : 200000, i));
        pieces.push_back({CString::FromUtf8(chip), 0, 200000});
    }
    CChipSetHasher hasher(pieces, c.bPerChip ? TRUE : FALSE);
    hasher.SetWritten(hasher.GetTotal());
    ASSERT_TRUE(hasher.Start());
    // The threads end by themselves after a failure, short of the total, so that a caller waiting
    // for the end is not held.
    EXPECT_TRUE(hasher.WaitForEnd(std::chrono::seconds(10)));
    EXPECT_LT(hasher.GetHashed(), hasher.GetTotal());
    CHIPDIGESTS digests;
    WORKERFAILURE failure;
    EXPECT_FALSE(hasher.Wait(digests, failure));
    EXPECT_EQ(failure.nIDMessage, c.nIDMessage);
    if (c.nIDMessage) {
        ASSERT_EQ(failure.inserts.size(), 1u);
        EXPECT_EQ(failure.inserts[0].ToUtf8(), bad);
        EXPECT_FALSE(failure.bFileError);
    } else {
        ASSERT_TRUE(failure.bFileError);
        EXPECT_EQ(failure.error.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(failure.error.m_strFileName.ToUtf8(), bad);
        EXPECT_EQ(failure.action, FileAction::read);
    }
    EXPECT_TRUE(digests.whole.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, ChipSetHasherFails, testing::ValuesIn(kFails),
                         [](const auto& test) { return std::string(test.param.name); });

// The count follows what the copy let the threads read, all digests together, and the threads end
// only once every byte is in.
TEST(ChipSetHasher, CountsOnlyWhatTheCopyHasDoneAndEndsAfterTheLastByte)
{
    TempDir dir;
    WriteFile(dir.file("source"), PatternBytes(4 * kMiB, 5));
    std::vector<HASHPIECE> pieces;
    for (uint64_t i = 0; i < 4; ++i) pieces.push_back({dir.cfile("source"), i * kMiB, kMiB});
    CChipSetHasher hasher(pieces);
    EXPECT_TRUE(hasher.WaitForEnd(std::chrono::milliseconds(0)));  // nothing started
    ASSERT_TRUE(hasher.Start());
    hasher.SetWritten(kMiB + 65536);
    for (int i = 0; i < 1000 && hasher.GetHashed() < kMiB + 65536; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(hasher.WaitForEnd(std::chrono::milliseconds(100)));
    EXPECT_EQ(hasher.GetHashed(), kMiB + 65536);
    hasher.SetWritten(4 * kMiB);
    EXPECT_TRUE(hasher.WaitForEnd(std::chrono::seconds(10)));
    EXPECT_EQ(hasher.GetHashed(), 4 * kMiB);
    CHIPDIGESTS digests;
    WORKERFAILURE failure;
    EXPECT_TRUE(hasher.Wait(digests, failure)) << failure.nIDMessage;
}

// A stop while the copy is half-way ends every thread, also those waiting for bytes to come.
TEST(ChipSetHasher, StopBeforeTheCopyEndedGivesNoDigests)
{
    TempDir dir;
    WriteFile(dir.file("source"), PatternBytes(4 * kMiB, 3));
    std::vector<HASHPIECE> pieces;
    for (uint64_t i = 0; i < 4; ++i) pieces.push_back({dir.cfile("source"), i * kMiB, kMiB});
    CChipSetHasher hasher(pieces);
    ASSERT_TRUE(hasher.Start());
    hasher.SetWritten(kMiB + 65536);
    hasher.Stop();
    CHIPDIGESTS digests;
    WORKERFAILURE failure;
    EXPECT_FALSE(hasher.Wait(digests, failure));
    EXPECT_EQ(failure.nIDMessage, UINT(IDP_CHECKSUMS_NOT_FINISHED));
}

}  // namespace
