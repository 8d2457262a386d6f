/*
 * Checks the size arithmetic behind a split and a merge: chips per source, 64 KiB blocks per chip
 * and per source, and the progress range of a merge. Tables of boundary sizes drive the counting,
 * merge-range and split-plan functions separately, and the last test takes one size above 4 GiB
 * from a real file through counting and range together. Chip and block counts round up, so one
 * byte past a boundary adds one. A source smaller than a chip, or one needing more than 100 chips,
 * gets a verdict instead of a usable count.
 */
#include "chips/ChipSizing.h"

#include "support/TempDir.h"
#include "framework/core/CFile.h"

#include "RuleCases.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr ULONGLONG KiB64 = 65536;
constexpr ULONGLONG MiB = 1048576;

// nBlockTotal is compared in every row but nChips only in accepted ones, so the 0 in a refused row
// says nothing about the count returned. The row blocksNotChips separates the two roundings: 40
// blocks at 16 per chip are 2.5 chips, counted as 3, while the block total stays 40.
struct SizeCase {
    const char* name;
    ULONGLONG nSize;
    ChipCountVerdict verdict;
    UINT nChips;       // when ok
    UINT nBlockTotal;  // the split's progress range
};

// Chip size 1 MiB: 16 blocks per chip.
const SizeCase kSizes[] = {
    {"empty", 0, ChipCountVerdict::tooSmall, 0, 0},
    {"oneByte", 1, ChipCountVerdict::tooSmall, 0, 1},
    {"blockMinus1", KiB64 - 1, ChipCountVerdict::tooSmall, 0, 1},
    {"block", KiB64, ChipCountVerdict::tooSmall, 0, 1},
    {"blockPlus1", KiB64 + 1, ChipCountVerdict::tooSmall, 0, 2},
    {"chipMinus1", MiB - 1, ChipCountVerdict::tooSmall, 0, 16},
    {"chip", MiB, ChipCountVerdict::ok, 1, 16},
    {"chipPlus1", MiB + 1, ChipCountVerdict::ok, 2, 17},
    {"threeChips", 3 * MiB, ChipCountVerdict::ok, 3, 48},
    {"blocksNotChips", 40 * KiB64, ChipCountVerdict::ok, 3, 40},
    {"hundredChips", 100 * MiB, ChipCountVerdict::ok, 100, 1600},
    {"hundredChipsPlus1", 100 * MiB + 1, ChipCountVerdict::tooMany, 0, 1601},
};

RULE_CASE_PRINTS_ITS_NAME(SizeCase)

class OneMiBChips : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OneMiBChips, CountAndBlockTotal)
{
    const SizeCase& c = GetParam();
    const ULONGLONG nChipSize = ChipSizeOf(1);
    ASSERT_EQ(nChipSize, MiB);
    EXPECT_EQ(BlocksPerChip(nChipSize), 16u);
    CHIPCOUNT count = CountChips(c.nSize, nChipSize);
    EXPECT_EQ(count.verdict, c.verdict);
    if (c.verdict == ChipCountVerdict::ok) {
        EXPECT_EQ(count.nChips, c.nChips);
    }
    // The block total depends on the source size alone, so it is checked for refused sizes too:
    // 100 MiB and one byte still give 1601.
    EXPECT_EQ(BlockTotal(c.nSize), c.nBlockTotal);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OneMiBChips, ::testing::ValuesIn(kSizes),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ChipSizing, ChipSizeFromTheTypedNumber)
{
    EXPECT_EQ(ChipSizeOf(5), 5 * MiB);
    EXPECT_EQ(ChipSizeOf(3, UNIT_FACTOR_KBYTES), 3072u);
    EXPECT_EQ(BlocksPerChip(ChipSizeOf(7)), 112u);
    // A pasted minus sign: the 32 bits are taken as a huge unsigned number of MiB.
    const ULONGLONG nHuge = ChipSizeOf(UINT(-1));
    // The number has to be widened to 64 bits before it is multiplied; a 32-bit product would
    // leave 0xFFF00000.
    EXPECT_EQ(nHuge, 0xFFFFFFFFull * MiB);
    EXPECT_EQ(CountChips(200 * MiB, nHuge).verdict, ChipCountVerdict::tooSmall);
    // A chip size of 0 must be caught before the division, and comparing source with chip does not
    // catch it, since 0 is not less than 0.
    EXPECT_EQ(CountChips(0, 0).verdict, ChipCountVerdict::tooMany) << "a chip of no bytes never holds a source";
}

TEST(ChipSizing, CountsBeyondThirtyTwoBitsAreRefusedNotWrapped)
{
    // 2^32 chips of 1 MiB would wrap a 32-bit quotient to 0, 2^32 - 1 chips plus a remainder
    // would wrap the count to 0: both are far too many.
    EXPECT_EQ(CountChips((1ull << 32) * MiB, MiB).verdict, ChipCountVerdict::tooMany);
    EXPECT_EQ(CountChips(0xFFFFFFFFull * MiB + 1, MiB).verdict, ChipCountVerdict::tooMany);
}

// The expected range is the blocks of a full chip times nTotal - 1, plus the blocks of the last
// chip, each rounded up and the result kept to 32 bits. In the first row that is 16 * 10 + 2 =
// 162, because 100000 bytes take two blocks.
struct RangeCase {
    const char* name;
    ULONGLONG nFirst, nLast;
    UINT nTotal;
    UINT nRange;
};
RULE_CASE_PRINTS_ITS_NAME(RangeCase)

const RangeCase kRanges[] = {
    {"tenOfOneMiBAndAShortLast", MiB, 100000, 11, 162},
    {"lastFull", MiB, MiB, 3, 48},
    {"lastOneByte", MiB, 1, 2, 17},
    // Every chip posts one message for its short block, not only the last one.
    {"firstBelowABlock", 100, 100, 5, 5},
    {"firstWithAShortBlock", KiB64 + 1, 10, 3, 5},
    // Sums and product wrap in 32 bits: 65536 blocks × 65536 chips is 2^32.
    {"productWraps", 65536 * KiB64, 0, 65537, 0},
    // Chip 1's block count is cut to 32 bits: 2^32 + 1 blocks count as 1.
    {"quotientCut", ((1ull << 32) + 1) * KiB64, KiB64, 3, 3},
    {"hundredChips", MiB, MiB, 100, 1600},
};

class MergeRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(MergeRange, IsTheNumberOfProgressMessages)
{
    const RangeCase& c = GetParam();
    EXPECT_EQ(MergeProgressRange(c.nFirst, c.nLast, c.nTotal), c.nRange);
}

INSTANTIATE_TEST_SUITE_P(Sets, MergeRange, ::testing::ValuesIn(kRanges),
                         [](const auto& test) { return std::string(test.param.name); });

struct PlanCase {
    const char* name;
    ULONGLONG nSource;
    UINT nTyped;  // MiB, as typed
    ChipCountVerdict verdict;
    // These counts are 32 bits wide. In largestTypedSize the product 0x7FFFFFFF * 16 keeps only
    // its low half, 0xFFFFFFF0, while the chip count is still 1.
    UINT nChips, nBlocksPerChip, nBlockTotal;
};
RULE_CASE_PRINTS_ITS_NAME(PlanCase)

const PlanCase kPlans[] = {
    {"oneChip", MiB, 1, ChipCountVerdict::ok, 1, 16, 16},
    {"oneChipAndAByte", MiB + 1, 1, ChipCountVerdict::ok, 2, 16, 17},
    {"exactMultiple", 6 * MiB, 2, ChipCountVerdict::ok, 3, 32, 96},
    {"hundredChips", 100 * MiB, 1, ChipCountVerdict::ok, 100, 16, 1600},
    {"hundredChipsAndAByte", 100 * MiB + 1, 1, ChipCountVerdict::tooMany, 0, 0, 0},
    {"smallerThanAChip", 2 * MiB - 1, 2, ChipCountVerdict::tooSmall, 0, 0, 0},
    {"emptySource", 0, 1, ChipCountVerdict::tooSmall, 0, 0, 0},
    {"pastedMinusSign", 500 * MiB, UINT(-3), ChipCountVerdict::tooSmall, 0, 0, 0},
    {"largestTypedSize", 0x7FFFFFFFull * MiB, 0x7FFFFFFF, ChipCountVerdict::ok, 1, 0x7FFFFFFFu * 16, 0x7FFFFFFFu * 16},
    {"sparseBeyondFourGiB", (4ull << 30) + 12345, 100, ChipCountVerdict::ok, 41, 1600, 65537},
};

class PlanSplitSizes : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanSplitSizes, GivesTheCountsOrTheVerdict)
{
    const PlanCase& c = GetParam();
    const SPLITPLAN plan = PlanSplit(c.nSource, c.nTyped);
    EXPECT_EQ(plan.verdict, c.verdict);
    // The chip size is filled in for refused plans as well: UINT(-3) comes back as 4294967293 MiB.
    // The counts of a refused plan are left unchecked.
    EXPECT_EQ(plan.nChipSize, ULONGLONG(c.nTyped) * MiB);
    if (c.verdict != ChipCountVerdict::ok) return;
    EXPECT_EQ(plan.nChipTotal, c.nChips);
    EXPECT_EQ(plan.nBlocksPerChip, c.nBlocksPerChip);
    EXPECT_EQ(plan.nBlockTotal, c.nBlockTotal);
}

INSTANTIATE_TEST_SUITE_P(Sources, PlanSplitSizes, ::testing::ValuesIn(kPlans),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ChipSizing, SparseSourceBeyondFourGiB)
{
    TempDir dir;
    const std::string path = dir.file("big.img");
    const ULONGLONG nSize = (4ull << 30) + 12345;
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Setting the length without writing data leaves a hole, so where the file system supports
    // sparse files the test needs hardly any disk space.
    ASSERT_EQ(::ftruncate(fd, off_t(nSize)), 0);
    ::close(fd);

    CFile file(CString::FromUtf8(path), CFile::modeRead);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file.m_hFile, &size));
    // A size cut to its low 32 bits would read 12345 here, and the checks below would then run on
    // a tiny source.
    ASSERT_EQ(ULONGLONG(size.QuadPart), nSize);

    const ULONGLONG nChipSize = ChipSizeOf(100);
    CHIPCOUNT count = CountChips(ULONGLONG(size.QuadPart), nChipSize);
    EXPECT_EQ(count.verdict, ChipCountVerdict::ok);
    EXPECT_EQ(count.nChips, 41u);
    EXPECT_EQ(BlocksPerChip(nChipSize), 1600u);
    EXPECT_EQ(BlockTotal(ULONGLONG(size.QuadPart)), 65537u);
    // Forty full chips leave 96 MiB and 12345 bytes, which is 1537 blocks. With 40 * 1600 = 64000
    // before them the merge range is 65537, the same as the block total of the unsplit source.
    const ULONGLONG nLast = nSize - 40 * nChipSize;
    EXPECT_EQ(MergeProgressRange(nChipSize, nLast, 41), 65537u);

    // At 40 MiB the source would need 103 chips, over the limit of 100; at 5000 MiB it does not
    // fill even one.
    EXPECT_EQ(CountChips(ULONGLONG(size.QuadPart), ChipSizeOf(40)).verdict, ChipCountVerdict::tooMany);
    EXPECT_EQ(CountChips(ULONGLONG(size.QuadPart), ChipSizeOf(5000)).verdict, ChipCountVerdict::tooSmall);
}

}  // namespace
