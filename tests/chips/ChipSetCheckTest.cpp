// The checks a front end makes before a merge: the header chip's count and the chips it counts,
// over damaged sets made of real files.

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "WorkerHarness.h"

#include "RuleCases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One header chip's content and what reading it must give. The count is the first four bytes,
// lowest first, so {0, 0, 0, 1} is 0x01000000 and the two nines after {3, 0, 0, 0} are ignored.
struct HeaderCase {
    // Becomes part of the test's name, so it must be unique within its table and made of letters
    // and digits.
    const char* name;
    std::vector<unsigned char> bytes;
    HeaderVerdict verdict;
    // Checked for refused headers too. Bytes that a short file lacks count as zero: {5, 0, 0} and
    // {5} both give 5, and an empty file gives 0, yet all three are bad because fewer than four
    // bytes were there.
    UINT nTotal;
};
RULE_CASE_PRINTS_ITS_NAME(HeaderCase)

const HeaderCase kHeaders[] = {
    {"two", {2, 0, 0, 0}, HeaderVerdict::ok, 2},
    {"twelve", {12, 0, 0, 0}, HeaderVerdict::ok, 12},
    {"hundred", {100, 0, 0, 0}, HeaderVerdict::ok, 100},
    {"longerThanFourBytes", {3, 0, 0, 0, 9, 9}, HeaderVerdict::ok, 3},
    {"zero", {0, 0, 0, 0}, HeaderVerdict::bad, 0},
    {"one", {1, 0, 0, 0}, HeaderVerdict::bad, 1},
    {"hundredAndOne", {101, 0, 0, 0}, HeaderVerdict::bad, 101},
    {"negative", {0xFD, 0xFF, 0xFF, 0xFF}, HeaderVerdict::bad, 0xFFFFFFFDu},
    {"allOnes", {0xFF, 0xFF, 0xFF, 0xFF}, HeaderVerdict::bad, 0xFFFFFFFFu},
    {"huge", {0, 0, 0, 1}, HeaderVerdict::bad, 0x01000000u},
    {"threeBytes", {5, 0, 0}, HeaderVerdict::bad, 5},
    {"oneByte", {5}, HeaderVerdict::bad, 5},
    {"empty", {}, HeaderVerdict::bad, 0},
};

class ReadHeader : public ::testing::TestWithParam<HeaderCase> {};

// A count is accepted from 2 to 100. The rows sit on both sides of each limit: 1 and 101 are
// refused, 2 and 100 are taken.
TEST_P(ReadHeader, GivesTheCountAndWhetherAMergeTakesIt)
{
    TempDir dir;
    WriteFile(dir.file("film.avi.DQK"), GetParam().bytes);
    const HEADERCHIP header = ReadHeaderChip(dir.cfile("film.avi.DQK"));
    EXPECT_EQ(header.verdict, GetParam().verdict);
    EXPECT_EQ(header.nTotal, GetParam().nTotal);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ReadHeader, ::testing::ValuesIn(kHeaders),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ReadHeaderChip, SpecialFilesAreRefusedWithoutBeingOpened)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.DQK").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.DQK").c_str(), 0755), 0);
    // An open of the FIFO would wait for a writer, and this would never return.
    EXPECT_EQ(ReadHeaderChip(dir.cfile("fifo.DQK")).verdict, HeaderVerdict::notRegular);
    // A folder and a device get the same verdict as the FIFO, so the front end needs only one case
    // for them.
    EXPECT_EQ(ReadHeaderChip(dir.cfile("folder.DQK")).verdict, HeaderVerdict::notRegular);
    // Reading this device would yield four zero bytes and so the verdict bad; notRegular shows
    // that the kind of file is decided before its content.
    EXPECT_EQ(ReadHeaderChip(u"/dev/zero").verdict, HeaderVerdict::notRegular);
}

TEST(ReadHeaderChip, MissingOrHeldHeaderChipGivesTheFileError)
{
    TempDir dir;
    HEADERCHIP missing = ReadHeaderChip(dir.cfile("film.avi.DQK"));
    EXPECT_EQ(missing.verdict, HeaderVerdict::fileError);
    // The message has to carry the full path, so that the user can tell which file is meant.
    EXPECT_EQ(missing.error.GetErrorMessage(), dir.cfile("film.avi.DQK") + u" was not found.");

    // The same path now holds a valid count of 3, so the lock alone can be the reason for the
    // second failure.
    WriteFile(dir.file("film.avi.DQK"), {3, 0, 0, 0});
    CLockHolder holder(dir.file("film.avi.DQK"));
    // Without the lock the read would succeed and the checks below would fail for the wrong
    // reason.
    ASSERT_TRUE(holder.IsHeld());
    HEADERCHIP held = ReadHeaderChip(dir.cfile("film.avi.DQK"));
    EXPECT_EQ(held.verdict, HeaderVerdict::fileError);
    EXPECT_EQ(held.error.m_cause, CFileException::sharingViolation);
}

// Every kind of damage, on a set whose chips are 3 × 70000 bytes and a last one of 500.
enum class Damage { none, missing, truncated, longer, empty, fifo, folder, held, wholeLast };

// The set on disk always starts as four chips; nTotal is handed to the check separately and may
// disagree with it. With a total of 6 and four chips present, chip 5 is the first one missing.
struct SetCase {
    const char* name;
    UINT nTotal;      // what the header chip says
    UINT nDamaged;    // the chip that is damaged (1-based)
    Damage damage;
    ChipSetVerdict verdict;
    // Chip 1 sets the size the others are measured against. When it is cut to 69999 bytes, it
    // passes itself and chip 2, still 70000 long, is the one named. A bad total names no chip.
    UINT nBadChip;    // the chip the check must name; 0 for none
};
RULE_CASE_PRINTS_ITS_NAME(SetCase)

const SetCase kSets[] = {
    {"whole", 4, 0, Damage::none, ChipSetVerdict::ok, 0},
    {"lastChipAsLongAsTheOthers", 4, 4, Damage::wholeLast, ChipSetVerdict::ok, 0},
    {"firstMissing", 4, 1, Damage::missing, ChipSetVerdict::fileError, 1},
    {"middleMissing", 4, 2, Damage::missing, ChipSetVerdict::fileError, 2},
    {"lastMissing", 4, 4, Damage::missing, ChipSetVerdict::fileError, 4},
    {"countBeyondTheChips", 6, 0, Damage::none, ChipSetVerdict::fileError, 5},
    {"countBeyondWholeChips", 6, 4, Damage::wholeLast, ChipSetVerdict::fileError, 5},
    {"middleTruncated", 4, 3, Damage::truncated, ChipSetVerdict::wrongSize, 3},
    {"middleLonger", 4, 2, Damage::longer, ChipSetVerdict::wrongSize, 2},
    {"lastLongerThanTheFirst", 4, 4, Damage::longer, ChipSetVerdict::wrongSize, 4},
    {"firstTruncated", 4, 1, Damage::truncated, ChipSetVerdict::wrongSize, 2},
    {"firstEmpty", 4, 1, Damage::empty, ChipSetVerdict::wrongSize, 1},
    {"lastEmpty", 4, 4, Damage::empty, ChipSetVerdict::wrongSize, 4},
    {"middleIsAFifo", 4, 2, Damage::fifo, ChipSetVerdict::notRegular, 2},
    {"lastIsAFolder", 4, 4, Damage::folder, ChipSetVerdict::notRegular, 4},
    {"middleHeldByAnotherProgram", 4, 3, Damage::held, ChipSetVerdict::fileError, 3},
    {"totalOfOne", 1, 0, Damage::none, ChipSetVerdict::badTotal, 0},
    {"totalOfZero", 0, 0, Damage::none, ChipSetVerdict::badTotal, 0},
    {"negativeTotal", UINT(-3), 0, Damage::none, ChipSetVerdict::badTotal, 0},
    {"hugeTotal", 0xFFFFFFFFu, 0, Damage::none, ChipSetVerdict::badTotal, 0},
    {"hundredAndOne", 101, 0, Damage::none, ChipSetVerdict::badTotal, 0},
};

// The set both tables damage: chips of 3 × 70000 bytes and a last one of 500 at base, chip
// nDamaged then damaged; a chip held by another process stays held while holder lives.
void MakeDamagedSet(const std::string& base, UINT nDamaged, Damage damage, std::unique_ptr<CLockHolder>& holder)
{
    const uint64_t sizes[] = {70000, 70000, 70000, 500};
    for (int i = 1; i <= 4; ++i) WritePatternFile(ChipFile(base, i), sizes[i - 1], uint64_t(i));
    // The path stays empty when nDamaged is 0, so a row with 0 must use Damage::none.
    const std::string damaged = nDamaged ? ChipFile(base, int(nDamaged)) : std::string();
    switch (damage) {
    case Damage::none: break;
    case Damage::missing: std::remove(damaged.c_str()); break;
    // One byte short of a full chip. Use this on chips 1 to 3 only: on the 500-byte last chip the
    // call would lengthen the file.
    case Damage::truncated: ASSERT_EQ(::truncate(damaged.c_str(), 69999), 0); break;
    // The call also extends a file, so the last chip grows from 500 bytes to 70001, one more than
    // the chips before it.
    case Damage::longer: ASSERT_EQ(::truncate(damaged.c_str(), 70001), 0); break;
    case Damage::empty: ASSERT_EQ(::truncate(damaged.c_str(), 0), 0); break;
    // Brings the last chip from 500 bytes to exactly the size of the others, which is still a
    // valid set.
    case Damage::wholeLast: ASSERT_EQ(::truncate(damaged.c_str(), 70000), 0); break;
    case Damage::fifo:
        // The chip has to go first, because mkfifo and mkdir fail on a name that exists.
        std::remove(damaged.c_str());
        ASSERT_EQ(::mkfifo(damaged.c_str(), 0644), 0);
        break;
    case Damage::folder:
        std::remove(damaged.c_str());
        ASSERT_EQ(::mkdir(damaged.c_str(), 0755), 0);
        break;
    case Damage::held:
        // Handed to the caller, because a local holder would release the chip when this function
        // returns.
        holder = std::make_unique<CLockHolder>(damaged);
        ASSERT_TRUE(holder->IsHeld());
        break;
    }
}

class CheckSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(CheckSet, NamesTheFirstChipThatDoesNotFit)
{
    const SetCase& c = GetParam();
    TempDir dir;
    const std::string base = dir.file("film.avi");
    // Declared after dir, so it is destroyed first and lets go of the chip before the folder
    // object goes.
    std::unique_ptr<CLockHolder> holder;
    MakeDamagedSet(base, c.nDamaged, c.damage, holder);
    // An ASSERT in MakeDamagedSet ends only that function; without this test the check would run
    // on a half-made set.
    if (HasFatalFailure()) return;

    const CHIPSET set = CheckChipSet(CString::FromUtf8(base), c.nTotal);
    EXPECT_EQ(set.verdict, c.verdict);
    // When no chip is to blame, strBadChip must be empty.
    const CString strExpected = c.nBadChip ? CString::FromUtf8(ChipFile(base, int(c.nBadChip))) : CString();
    EXPECT_EQ(set.strBadChip, strExpected);
    if (c.verdict == ChipSetVerdict::fileError) {
        // Find gives -1 when the text is absent, so this demands that the message contain the bad
        // chip's path, for a missing chip and a held one alike.
        EXPECT_GE(set.error.GetErrorMessage().Find(set.strBadChip), 0);
    }
    if (c.verdict == ChipSetVerdict::ok) {
        const uint64_t nLast = c.damage == Damage::wholeLast ? 70000 : 500;
        EXPECT_EQ(set.nChipSize, 70000u);
        // That is 210500 bytes with the short last chip and 280000 with a whole one.
        EXPECT_EQ(set.nTotalSize, 3 * 70000u + nLast);
        // Two blocks per 70000-byte chip, one for the last unless it is whole.
        EXPECT_EQ(set.nBlockTotal, c.damage == Damage::wholeLast ? 8u : 7u);
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, CheckSet, ::testing::ValuesIn(kSets),
                         [](const auto& test) { return std::string(test.param.name); });

// Verify looks at every chip on its own, so that all damage of a set is named at once.
struct ProblemCase {
    const char* name;
    UINT nDamaged;
    Damage damage;
    ChipFault faults[4];  // chip 1 … 4
    // The chip whose size the others are compared with: the first one that can serve. If chip 1 is
    // missing or a folder, chip 2 takes over; a truncated chip 1 still serves.
    UINT nReference;
};
RULE_CASE_PRINTS_ITS_NAME(ProblemCase)

constexpr ChipFault kNone = ChipFault::none;
// With chip 1 cut to 69999 bytes as the reference, the undamaged chips 2 and 3 are the ones
// reported, as both differ from it. Chip 4 passes with its 500 bytes, because the last chip may be
// smaller than the reference and fails only when it is larger or empty.
const ProblemCase kProblems[] = {
    {"whole", 0, Damage::none, {kNone, kNone, kNone, kNone}, 1},
    {"lastAsLongAsTheOthers", 4, Damage::wholeLast, {kNone, kNone, kNone, kNone}, 1},
    {"firstMissing", 1, Damage::missing, {ChipFault::missing, kNone, kNone, kNone}, 2},
    {"middleMissing", 2, Damage::missing, {kNone, ChipFault::missing, kNone, kNone}, 1},
    {"firstTruncatedIsTheReference", 1, Damage::truncated,
     {kNone, ChipFault::unlikeReference, ChipFault::unlikeReference, kNone}, 1},
    {"middleLonger", 2, Damage::longer, {kNone, ChipFault::unlikeReference, kNone, kNone}, 1},
    {"lastLonger", 4, Damage::longer, {kNone, kNone, kNone, ChipFault::largerThanReference}, 1},
    {"lastEmpty", 4, Damage::empty, {kNone, kNone, kNone, ChipFault::empty}, 1},
    {"middleIsAFifo", 3, Damage::fifo, {kNone, kNone, ChipFault::notRegular, kNone}, 1},
    {"firstIsAFolder", 1, Damage::folder, {ChipFault::notRegular, kNone, kNone, kNone}, 2},
    {"middleHeld", 2, Damage::held, {kNone, ChipFault::fileError, kNone, kNone}, 1},
};

class ProblemOfChip : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ProblemOfChip, NamesEachDamagedChip)
{
    const ProblemCase& c = GetParam();
    TempDir dir;
    const std::string base = dir.file("film.avi");
    std::unique_ptr<CLockHolder> holder;
    MakeDamagedSet(base, c.nDamaged, c.damage, holder);
    if (HasFatalFailure()) return;

    const CString strBase = CString::FromUtf8(base);
    // Found once and passed to each ChipProblem call below, so that all four chips are measured
    // against the same one.
    const REFERENCECHIP reference = ReferenceChip(strBase, 4);
    EXPECT_EQ(reference.nIndex, c.nReference);
    for (UINT i = 1; i <= 4; ++i) {
        const CHIPPROBLEM problem = ChipProblem(strBase, i, 4, reference);
        EXPECT_EQ(problem.fault, c.faults[i - 1]) << "chip " << i;
        if (problem.fault == ChipFault::fileError) {
            // A missing chip has a fault of its own, so the only file error expected here is the
            // one caused by the lock.
            EXPECT_EQ(problem.error.m_cause, CFileException::sharingViolation);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, ProblemOfChip, ::testing::ValuesIn(kProblems),
                         [](const auto& test) { return std::string(test.param.name); });

// Covers the largest total and the one chip whose number has three digits. Each chip is a single
// byte and still counts as a whole block, hence 100 bytes and 100 blocks.
TEST(CheckChipSet, HundredChipsEndWithChipHundred)
{
    TempDir dir;
    const std::string base = dir.file("x");
    for (int i = 1; i <= 100; ++i) WriteFile(ChipFile(base, i), {BYTE(i)});
    const CHIPSET set = CheckChipSet(CString::FromUtf8(base), 100);
    EXPECT_EQ(set.verdict, ChipSetVerdict::ok);
    EXPECT_EQ(set.nTotalSize, 100u);
    EXPECT_EQ(set.nBlockTotal, 100u);
    // Removing the last chip proves that the check really looks for .D100 and had not stopped at
    // .D99.
    std::remove(ChipFile(base, 100).c_str());
    EXPECT_EQ(CheckChipSet(CString::FromUtf8(base), 100).strBadChip, CString::FromUtf8(base + ".D100"));
}

}  // namespace
