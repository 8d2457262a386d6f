// Recovery chips end to end on real files: a split through the real worker writes them, damage is
// done to the files, and the scan and the repair must give back every chip byte for byte, or
// refuse without touching a file.

#include "WorkerHarness.h"

#include "chips/ChipNaming.h"
#include "chips/OwnRecoveryChips.h"
#include "chips/RecoveryCodec.h"
#include "chips/RecoveryFormat.h"
#include "chips/RecoverySet.h"
#include "chips/RecoveryWriter.h"
#include "framework/core/ErasureCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// r counts from 1, like the number in the file name. The result is UTF-8 so that it fits the
// std::filesystem calls and the harness helpers.
std::string RecoveryFile(const std::string& base, int r)
{
    return RecoveryChipPath(CString::FromUtf8(base), r).ToUtf8();
}

// A set of nChips chips of 1 MiB, the last one nLast bytes, with nRecovery recovery chips, made
// by the split worker.
struct RecoveredSet {
    // Holds the source and, in its own subfolder "set", what the split writes. Tests can therefore
    // count or search the files of the set without meeting the source.
    TempDir dir;
    std::string source, base;
    std::vector<unsigned char> bytes;

    // nLast must lie between 1 and kMiB, or the split gives another number of chips than nChips.
    // With 11 and 1 the source is 10 MiB + 1 byte: ten full chips and one of a single byte.
    // Another nSeed gives a set of the same shape with other bytes. The checks are EXPECT because
    // a constructor cannot use the ASSERT macros, which return.
    RecoveredSet(UINT nChips, size_t nLast, UINT nRecovery, uint64_t nSeed = 3)
    {
        source = dir.file("src.bin");
        fs::create_directories(dir.file("set"));
        bytes = PatternBytes((nChips - 1) * kMiB + nLast, nSeed);
        WriteFile(source, bytes);
        base = dir.file("set/src.bin");
        EXPECT_EQ(PlanSplit(source, dir.file("set"), 1).verdict, ChipCountVerdict::ok);
        CRecoveryWriter writer(nRecovery);
        // The worker reaches the writer through this global, so it is set before the run and
        // cleared straight after it. The writer is a local, and a pointer left behind would dangle
        // when a later split runs.
        g_pComminuteRecovery = &writer;
        const RunRecord run = RunWorker(kSplitWorker);
        g_pComminuteRecovery = nullptr;
        ExpectOrderlyEnd(kSplitWorker, run, TR_FINISHED);
        EXPECT_EQ(run.ProgressCount(kSplitWorker), BlockTotal(bytes.size()));
    }
    CString cbase() const { return CString::FromUtf8(base); }
    // i counts from 1. The length is cut at the end of the source: for 11 chips with a 1-byte
    // tail, chip 11 starts at 10 MiB and min(1 MiB, 1) leaves one byte.
    std::vector<unsigned char> Chip(UINT i) const { return Slice(bytes, (i - 1) * kMiB, std::min(kMiB, bytes.size() - (i - 1) * kMiB)); }
};

// Which file a damage hits and how.
enum class Hit { deleteData, flipData, truncateData, deleteRecovery, flipParity, flipRecoveryHeader, deleteHeader };
struct Damage {
    Hit hit;
    int nIndex;  // chip or recovery chip number; 0 for the header chip
};

// bRepairable is worked out by hand for each row: true when the data chips and recovery chips left
// intact together number at least nChips. The header chip does not count towards this.
struct RoundTripCase {
    const char* name;
    UINT nChips;
    size_t nLast;
    UINT nRecovery;
    std::vector<Damage> damage;
    bool bRepairable;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both paths are built for each hit though at most one is used, so nIndex means a data chip or a
// recovery chip depending on the hit. deleteHeader ignores it.
void Apply(const RecoveredSet& set, const Damage& d)
{
    const std::string chip = ChipFile(set.base, d.nIndex);
    const std::string recovery = RecoveryFile(set.base, d.nIndex);
    switch (d.hit) {
    case Hit::deleteData: fs::remove(chip); break;
    // Halving the size also works for a 1-byte chip: 1 / 2 is offset 0, its only byte. The size
    // stays right, so only reading the contents can show this damage.
    case Hit::flipData: FlipByte(chip, FileSize(chip) / 2); break;
    // A 1-byte chip becomes an empty file that still exists, which is why a ".bad" copy is
    // expected for it too.
    case Hit::truncateData: fs::resize_file(chip, FileSize(chip) - 1); break;
    case Hit::deleteRecovery: fs::remove(recovery); break;
    // The offset lies behind the header, so the header still decodes and the damage shows only
    // against the parity digest.
    case Hit::flipParity: FlipByte(recovery, RECOVERY_HEADER_SIZE + 12345); break;
    // Byte 40 lies inside the header, so the header as a whole is rejected and the chip can no
    // longer help a repair.
    case Hit::flipRecoveryHeader: FlipByte(recovery, 40); break;
    case Hit::deleteHeader: fs::remove(HeaderFile(set.base)); break;
    }
}

class RecoveryRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    // Every chip's bytes before the repair, empty for a missing one.
    static std::vector<std::vector<unsigned char>> Before(const RecoveredSet& set, UINT nChips)
    {
        std::vector<std::vector<unsigned char>> before;
        // An empty file and a missing one both give an empty vector, and the refusal check skips
        // both. A row that is refused and has a chip truncated to nothing would thus go unchecked
        // for that chip.
        for (UINT i = 1; i <= nChips; ++i)
            before.push_back(FileExists(ChipFile(set.base, int(i))) ? ReadFile(ChipFile(set.base, int(i))) : std::vector<unsigned char>{});
        return before;
    }

    // A refused repair left every chip as it was and nothing new beside them; a done one gave
    // back every chip and kept each damaged original.
    static void ExpectRepairedOrUntouched(const RecoveredSet& set, const RoundTripCase& c, const REPAIRRESULT& result,
                                          const std::vector<std::vector<unsigned char>>& before)
    {
        EXPECT_EQ(bool(result.bDone), c.bRepairable) << int(result.failure.nIDMessage);
        if (!c.bRepairable) {
            for (UINT i = 1; i <= c.nChips; ++i)
                if (!before[i - 1].empty()) {
                    EXPECT_EQ(ReadFile(ChipFile(set.base, int(i))), before[i - 1]) << i;
                }
            // A repair that had begun to set damaged originals aside would leave ".bad" names
            // here.
            for (const auto& entry : fs::directory_iterator(set.dir.file("set")))
                EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << entry.path();
            return;
        }
        // ASSERT leaves only this helper, not the test that called it. It stops at the first wrong
        // chip rather than reporting each of them.
        for (UINT i = 1; i <= c.nChips; ++i) ASSERT_EQ(ReadFile(ChipFile(set.base, int(i))), set.Chip(i)) << "chip " << i;
        // This scan reads the files afresh instead of relying on the repair's own result. It also
        // covers what the loop above does not compare: in eleven_k4_recovery_only no data chip was
        // hit, and only this line shows that the recovery chips came back.
        EXPECT_TRUE(ScanRecoverySet(set.cbase()).IsWhole());
        // Deleted chips leave no original to keep, so only flipped and truncated ones must have a
        // ".bad" file.
        for (const Damage& d : c.damage)
            if (d.hit == Hit::flipData || d.hit == Hit::truncateData) {
                EXPECT_TRUE(FileExists(ChipFile(set.base, d.nIndex) + ".bad"));
            }
    }
};

TEST_P(RecoveryRoundTrip, RepairGivesBackEveryChipOrRefuses)
{
    const RoundTripCase& c = GetParam();
    RecoveredSet set(c.nChips, c.nLast, c.nRecovery);
    // Each recovery chip carries a full chip of parity even when the last data chip is shorter:
    // with two chips and a 1-byte tail it is still the header plus 1 MiB.
    for (UINT r = 1; r <= c.nRecovery; ++r)
        ASSERT_EQ(FileSize(RecoveryFile(set.base, int(r))), RECOVERY_HEADER_SIZE + kMiB);
    EXPECT_FALSE(FileExists(RecoveryFile(set.base, int(c.nRecovery + 1))));
    // The set must be whole before the damage, or a fault of the split would be blamed on the scan
    // or the repair.
    ASSERT_TRUE(ScanRecoverySet(set.cbase()).IsWhole());

    for (const Damage& d : c.damage) Apply(set, d);
    const RECOVERYSCAN scan = ScanRecoverySet(set.cbase());
    ASSERT_EQ(scan.verdict, RecoveryScanVerdict::ok);
    EXPECT_EQ(scan.IsWhole(), c.damage.empty());
    EXPECT_EQ(bool(scan.IsRepairable()), c.bRepairable);

    // Taken after the damage and before the repair, since a refusal must keep the damaged bytes as
    // they are, not the original ones.
    const std::vector<std::vector<unsigned char>> before = Before(set, c.nChips);
    ExpectRepairedOrUntouched(set, c, RepairRecoverySet(set.cbase(), scan), before);
}

// The repair's own pass finds the damage that a scan of sizes alone cannot see: the same cases
// end the same way, and every chip with the right size but the wrong bytes is named.
TEST_P(RecoveryRoundTrip, RepairAfterSizesAloneFindsDamageAsItReads)
{
    const RoundTripCase& c = GetParam();
    RecoveredSet set(c.nChips, c.nLast, c.nRecovery);
    for (const Damage& d : c.damage) Apply(set, d);
    // At this depth a flipped byte goes unnoticed, so the scan may call a set better than it is.
    // The repair starts from that scan and has to correct it while reading.
    const RECOVERYSCAN scan = ScanRecoverySet(set.cbase(), {}, RecoveryScanDepth::sizes);
    ASSERT_EQ(scan.verdict, RecoveryScanVerdict::ok);
    for (const CHIPHEALTH& chip : scan.vecData) EXPECT_FALSE(chip.bChecked);

    const std::vector<std::vector<unsigned char>> before = Before(set, c.nChips);
    const REPAIRRESULT result = RepairRecoverySet(set.cbase(), scan);
    ExpectRepairedOrUntouched(set, c, result, before);
    // A set beyond repair must end as a refusal, not merely as a repair that was not done. This
    // holds even where the sizes alone looked good enough to start.
    EXPECT_EQ(bool(result.bRefused), !c.bRepairable);
    if (!c.bRepairable) return;
    // An entry must begin with the path and a space. The space keeps a path from matching a longer
    // one that starts with the same characters.
    auto found = [&](const std::string& path) {
        return std::any_of(result.vecFoundBad.begin(), result.vecFoundBad.end(),
                           [&](const CString& s) { return s.ToUtf8().find(path + " ") == 0; });
    };
    // Only damage that keeps the file size is looked for here. Missing and truncated chips were
    // already visible to the scan of sizes, so the repair need not report them as found.
    for (const Damage& d : c.damage) {
        if (d.hit == Hit::flipData) {
            EXPECT_TRUE(found(ChipFile(set.base, d.nIndex))) << d.nIndex;
        }
        if (d.hit == Hit::flipParity) {
            EXPECT_TRUE(found(RecoveryFile(set.base, d.nIndex))) << d.nIndex;
        }
    }
    // The result carries a scan of its own, which must describe the set after the repair rather
    // than the one passed in.
    EXPECT_TRUE(result.scan.IsWhole());
}

const size_t kFull = kMiB;
// The rows sit on both sides of the limit. eleven_k2_data_and_recovery keeps 10 data chips and 1
// recovery chip, 11 in all, just enough for 11. eleven_k2_recovery_header_and_two_data keeps 9 and
// 1, which is 10, so it is refused. Last chips of 1 byte and of full size alternate, because a
// rebuilt short chip must also get its right length.
INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryRoundTrip,
    ::testing::Values(
        RoundTripCase{"two_k1_first_lost", 2, 1, 1, {{Hit::deleteData, 1}}, true},
        RoundTripCase{"two_k1_last_byte_lost", 2, 1, 1, {{Hit::deleteData, 2}}, true},
        RoundTripCase{"two_k1_both_lost", 2, kFull, 1, {{Hit::deleteData, 1}, {Hit::deleteData, 2}}, false},
        RoundTripCase{"two_k2_both_lost", 2, kFull, 2, {{Hit::deleteData, 1}, {Hit::deleteData, 2}}, true},
        RoundTripCase{"eleven_k2_flip_and_truncate", 11, 1, 2, {{Hit::flipData, 3}, {Hit::truncateData, 11}}, true},
        RoundTripCase{"eleven_k2_data_and_recovery", 11, kFull, 2, {{Hit::deleteData, 5}, {Hit::flipParity, 1}}, true},
        RoundTripCase{"eleven_k2_three_lost", 11, kFull, 2,
                      {{Hit::deleteData, 1}, {Hit::deleteData, 2}, {Hit::deleteData, 3}}, false},
        RoundTripCase{"eleven_k2_data_and_header_chip", 11, 1, 2, {{Hit::deleteData, 7}, {Hit::deleteHeader, 0}}, true},
        RoundTripCase{"eleven_k4_four_lost", 11, 1, 4,
                      {{Hit::deleteData, 1}, {Hit::flipData, 4}, {Hit::deleteData, 8}, {Hit::deleteData, 11}}, true},
        RoundTripCase{"eleven_k4_recovery_only", 11, kFull, 4,
                      {{Hit::deleteRecovery, 2}, {Hit::flipRecoveryHeader, 3}, {Hit::flipParity, 4}}, true},
        RoundTripCase{"eleven_k2_recovery_header_and_two_data", 11, kFull, 2,
                      {{Hit::flipRecoveryHeader, 1}, {Hit::deleteData, 2}, {Hit::flipData, 9}}, false},
        RoundTripCase{"hundred_k2_two_lost", 100, 1, 2, {{Hit::deleteData, 1}, {Hit::flipData, 100}}, true},
        RoundTripCase{"hundred_k1_untouched", 100, kFull, 1, {}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// The code itself: every choice of up to K lost chips of n + K comes back from the others.
TEST(RecoveryCodec, EveryErasurePatternDecodes)
{
    const UINT n = 5, k = 3, len = 256;
    // The fixed seed gives the same bytes in each run, so a failing pattern can be repeated.
    std::mt19937 random(7);
    std::vector<std::vector<BYTE>> chips(n + k, std::vector<BYTE>(len));
    for (UINT i = 0; i < n; ++i)
        for (BYTE& b : chips[i]) b = BYTE(random());
    const CRecoveryCodec codec(n, k);
    std::vector<BYTE*> data, parity;
    for (UINT i = 0; i < n; ++i) data.push_back(chips[i].data());
    for (UINT r = 0; r < k; ++r) parity.push_back(chips[n + r].data());
    // Recovery chips are numbered from 1 here, while the rows used below count from 0. The parity
    // is written straight into chips[5] to chips[7] through the pointers.
    codec.Encoder({1, 2, 3}).Apply(len, data.data(), parity.data());

    // Each bit of lost stands for a row: bits 0 to 4 are data, 5 to 7 recovery. Of the 256 masks,
    // the 93 with at most three bits set are tried.
    for (UINT lost = 0; lost < (1u << (n + k)); ++lost) {
        if (__builtin_popcount(lost) > int(k)) continue;
        std::vector<UINT> rows, wanted;
        // Takes the first n surviving rows; with at most k of n + k lost there are always enough.
        // For lost = 6, data rows 1 and 2 are gone, so rows is {0, 3, 4, 5, 6} and wanted, which
        // counts from 1, is {2, 3}.
        for (UINT row = 0; row < n + k && rows.size() < n; ++row)
            if (!(lost & (1u << row))) rows.push_back(row);
        for (UINT i = 0; i < n; ++i)
            if (lost & (1u << i)) wanted.push_back(i + 1);
        CCodeMap map;
        // Where only recovery chips are lost, or none, wanted is empty. The decoder must accept
        // that too, and the comparison below then has nothing to do.
        ASSERT_TRUE(codec.Decoder(rows, wanted, map)) << lost;
        std::vector<BYTE*> in;
        for (UINT row : rows) in.push_back(chips[row].data());
        std::vector<std::vector<BYTE>> out(wanted.size(), std::vector<BYTE>(len));
        std::vector<BYTE*> outPtrs;
        for (auto& o : out) outPtrs.push_back(o.data());
        // The input pointers must stand in the same order as rows, because the map was built for
        // that order; the outputs follow wanted.
        map.Apply(len, in.data(), outPtrs.data());
        for (size_t w = 0; w < wanted.size(); ++w) EXPECT_EQ(out[w], chips[wanted[w] - 1]) << lost;
    }
    CCodeMap map;
    // Five rows are given but only four differ, and data row 4 is absent. Two equal rows make the
    // matrix singular, so chip 5 cannot be solved for.
    EXPECT_FALSE(codec.Decoder({0, 0, 1, 2, 3}, {5}, map)) << "a repeated row is no survivor";
}

// The generator is the one docs/FORMAT.md defines: identity on top, 1 / (i XOR j) below, for
// the largest set the format allows.
TEST(RecoveryCodec, GeneratorIsTheDocumentedCauchyMatrix)
{
    const UINT n = MAX_CHIP_TOTAL, m = MAX_CHIP_TOTAL + MAX_RECOVERY_TOTAL;
    // With 256 rows, each row and column number still fits a byte, which the cast of i ^ j below
    // relies on.
    ASSERT_EQ(m, 256u);
    std::vector<BYTE> a(size_t(m) * n);
    GfCauchyMatrix(a.data(), m, n);
    for (UINT i = 0; i < m; ++i)
        for (UINT j = 0; j < n; ++j) {
            const BYTE g = a[size_t(i) * n + j];
            if (i < n) {
                ASSERT_EQ(g, i == j ? 1 : 0) << i << "," << j;
            } else {
                // Here i >= n > j, so i ^ j is not 0 and has an inverse. Multiplying back and
                // expecting 1 tests that inverse without a division in the test.
                ASSERT_EQ(GfMultiply(g, BYTE(i ^ j)), 1) << i << "," << j;
            }
        }
    std::vector<BYTE> small(4 * 2);
    GfCauchyMatrix(small.data(), 4, 2);
    // Stored row by row. Row 2 holds 1/(2^0) = 1/2 = 0x8E and 1/(2^1) = 1/3 = 0xF4; row 3 holds
    // 1/3 and 1/(3^1) = 1/2, the same two values swapped.
    EXPECT_EQ(small, (std::vector<BYTE>{1, 0, 0, 1, 0x8E, 0xF4, 0xF4, 0x8E})) << "the example in docs/FORMAT.md";
}

// The header reader on bytes: a valid header and one fault of each kind.
RECOVERYHEADER SampleHeader()
{
    // A consistent header on which the table rows build: three chips of 1 MiB with 7 bytes in the
    // last, and the highest index its recovery count allows. Each chip digest has its own fill
    // byte, so an exchange of two would show.
    RECOVERYHEADER h;
    h.nDataChips = 3;
    h.nRecoveryChips = 2;
    h.nIndex = 2;
    h.nChipSize = kMiB;
    h.nSourceSize = 2 * kMiB + 7;
    for (UINT i = 0; i < 3; ++i) {
        SHA256DIGEST d{};
        d.fill(BYTE(i + 1));
        h.vecChipDigests.push_back(d);
    }
    h.parityDigest.fill(0xEE);
    return h;
}

// The two hooks differ in what can reject the header. After edit the checksum fits, so only the
// check of the field itself can catch the value; corrupt leaves the old checksum in place. Either
// may be empty and is then skipped.
struct HeaderCase {
    const char* name;
    std::function<void(RECOVERYHEADER&)> edit;            // applied before encoding (the digest then fits)
    std::function<void(std::vector<BYTE>&)> corrupt;      // applied to the encoded bytes
    RecoveryHeaderVerdict verdict;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecoveryHeaderRead : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RecoveryHeaderRead, Verdict)
{
    const HeaderCase& c = GetParam();
    RECOVERYHEADER h = SampleHeader();
    if (c.edit) c.edit(h);
    BYTE bytes[RECOVERY_HEADER_SIZE];
    EncodeRecoveryHeader(h, bytes);
    // Copied into a vector so that corrupt can also shorten the input, as the truncated row does.
    std::vector<BYTE> v(bytes, bytes + RECOVERY_HEADER_SIZE);
    if (c.corrupt) c.corrupt(v);
    RECOVERYHEADER read;
    EXPECT_EQ(DecodeRecoveryHeader(v.data(), v.size(), read), c.verdict);
    if (c.verdict == RecoveryHeaderVerdict::ok) {
        EXPECT_TRUE(read.IsSameSet(h));
        EXPECT_EQ(read.nIndex, h.nIndex);
        EXPECT_EQ(read.parityDigest, h.parityDigest);
    }
}

// Writes the lowest byte first: Put32(v, 16, 101) sets bytes 16 to 19 to 101, 0, 0, 0.
void Put32(std::vector<BYTE>& v, size_t at, UINT n)
{
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = BYTE(n >> (8 * i));
}

// Rows that corrupt a count, an index or the version still expect that field's verdict, so the
// decoder must check fields before the checksum. Three chips of 1 MiB need a source above 2 MiB
// and at most 3 MiB: exactly 2 MiB would fit two chips and is too small. chip_size_huge is a
// multiple of 1 MiB, so a check for whole blocks lets it pass, and three times its value overflows
// 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryHeaderRead,
    ::testing::Values(
        HeaderCase{"good", {}, {}, RecoveryHeaderVerdict::ok},
        HeaderCase{"good_last_chip_full", [](auto& h) { h.nSourceSize = 3 * kMiB; }, {}, RecoveryHeaderVerdict::ok},
        HeaderCase{"good_156", [](auto& h) { h.nRecoveryChips = 156; h.nIndex = 156; }, {}, RecoveryHeaderVerdict::ok},
        HeaderCase{"truncated", {}, [](auto& v) { v.resize(RECOVERY_HEADER_SIZE - 1); }, RecoveryHeaderVerdict::truncated},
        HeaderCase{"magic", {}, [](auto& v) { v[0] = 'X'; }, RecoveryHeaderVerdict::badMagic},
        HeaderCase{"version", {}, [](auto& v) { v[8] = 2; }, RecoveryHeaderVerdict::badVersion},
        HeaderCase{"header_size", {}, [](auto& v) { Put32(v, 12, 8192); }, RecoveryHeaderVerdict::badVersion},
        HeaderCase{"data_count_zero", {}, [](auto& v) { Put32(v, 16, 0); }, RecoveryHeaderVerdict::badCounts},
        HeaderCase{"data_count_101", {}, [](auto& v) { Put32(v, 16, 101); }, RecoveryHeaderVerdict::badCounts},
        HeaderCase{"data_count_negative", {}, [](auto& v) { Put32(v, 16, 0xFFFFFFFF); }, RecoveryHeaderVerdict::badCounts},
        HeaderCase{"recovery_count_157", {}, [](auto& v) { Put32(v, 20, 157); }, RecoveryHeaderVerdict::badCounts},
        HeaderCase{"index_zero", {}, [](auto& v) { Put32(v, 24, 0); }, RecoveryHeaderVerdict::badIndex},
        HeaderCase{"index_above_count", [](auto& h) { h.nIndex = 3; }, {}, RecoveryHeaderVerdict::badIndex},
        HeaderCase{"chip_size_zero", [](auto& h) { h.nChipSize = 0; }, {}, RecoveryHeaderVerdict::badSizes},
        HeaderCase{"chip_size_not_blocks", [](auto& h) { h.nChipSize = kMiB + 1; }, {}, RecoveryHeaderVerdict::badSizes},
        HeaderCase{"chip_size_huge", [](auto& h) { h.nChipSize = ~0ull << 20; }, {}, RecoveryHeaderVerdict::badSizes},
        HeaderCase{"source_too_big", [](auto& h) { h.nSourceSize = 3 * kMiB + 1; }, {}, RecoveryHeaderVerdict::badSizes},
        HeaderCase{"source_too_small", [](auto& h) { h.nSourceSize = 2 * kMiB; }, {}, RecoveryHeaderVerdict::badSizes},
        HeaderCase{"digest_flipped", {}, [](auto& v) { v[48 + 5] ^= 1; }, RecoveryHeaderVerdict::badChecksum},
        HeaderCase{"padding_not_zero", {}, [](auto& v) { v[RECOVERY_HEADER_SIZE - 1] = 1; }, RecoveryHeaderVerdict::badChecksum}),
    [](const auto& row) { return std::string(row.param.name); });

// Recovery chips that lie, belong elsewhere or were cut: refused or counted bad, never used.
class RecoveryRefusal : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so damage done in one test does not reach the
    // next.
    RecoveredSet set{4, 1000, 2};

    // Rewrites recovery chip r's header after edit, with a digest that fits the lie.
    void Rewrite(int r, const std::function<void(RECOVERYHEADER&)>& edit)
    {
        const std::string path = RecoveryFile(set.base, r);
        std::vector<unsigned char> bytes = ReadFile(path);
        RECOVERYHEADER h;
        ASSERT_EQ(DecodeRecoveryHeader(bytes.data(), bytes.size(), h), RecoveryHeaderVerdict::ok);
        edit(h);
        BYTE header[RECOVERY_HEADER_SIZE];
        // Encoding computes the checksum anew over the edited fields. The parity bytes behind the
        // header stay as they were.
        EncodeRecoveryHeader(h, header);
        std::memcpy(bytes.data(), header, RECOVERY_HEADER_SIZE);
        WriteFile(path, bytes);
    }
};

TEST_F(RecoveryRefusal, ChipsOfAnotherSetAreRefused)
{
    // Same counts and sizes as the fixture's set and the right index for its file name. Only the
    // other seed, and so the digests, sets this chip apart.
    RecoveredSet other(4, 1000, 2, 99);
    fs::copy_file(RecoveryFile(other.base, 2), RecoveryFile(set.base, 2), fs::copy_options::overwrite_existing);
    // Gives the repair something to rebuild, so that its refusal is visible as a chip that stays
    // missing.
    fs::remove(ChipFile(set.base, 1));
    const RECOVERYSCAN scan = ScanRecoverySet(set.cbase());
    EXPECT_EQ(scan.verdict, RecoveryScanVerdict::twoSets);
    EXPECT_FALSE(RepairRecoverySet(set.cbase(), scan).bDone);
    EXPECT_FALSE(FileExists(ChipFile(set.base, 1)));
}

TEST_F(RecoveryRefusal, LyingCountOrSizeIsAnotherSet)
{
    // A source one byte shorter still needs four chips, so the header is valid by itself. It is
    // refused because it disagrees with recovery chip 1.
    Rewrite(2, [](RECOVERYHEADER& h) { h.nSourceSize -= 1; });
    EXPECT_EQ(ScanRecoverySet(set.cbase()).verdict, RecoveryScanVerdict::twoSets);
}

TEST_F(RecoveryRefusal, LyingDigestNeverPutsARebuiltChipInPlace)
{
    // Both recovery chips agree on a wrong digest for chip 3: the rebuilt bytes cannot match it.
    for (int r = 1; r <= 2; ++r) Rewrite(r, [](RECOVERYHEADER& h) { h.vecChipDigests[2][0] ^= 1; });
    fs::remove(ChipFile(set.base, 3));
    // Chip 4 has a true digest and could be rebuilt correctly, yet it must not appear either: one
    // rebuilt chip that fails its digest holds back the whole repair.
    fs::remove(ChipFile(set.base, 4));
    const RECOVERYSCAN scan = ScanRecoverySet(set.cbase());
    // The scan cannot notice the lie, as chip 3 is gone and there are no bytes to compare. It
    // shows only once the repair has rebuilt the chip.
    ASSERT_TRUE(scan.IsRepairable());
    const REPAIRRESULT result = RepairRecoverySet(set.cbase(), scan);
    EXPECT_FALSE(result.bDone);
    EXPECT_FALSE(FileExists(ChipFile(set.base, 3)));
    EXPECT_FALSE(FileExists(ChipFile(set.base, 4)));
    // The five are data chips 1 and 2, two recovery chips and the header chip.
    EXPECT_EQ(std::distance(fs::directory_iterator(set.dir.file("set")), fs::directory_iterator()), 5) << "no temporary file left";
}

TEST_F(RecoveryRefusal, SwappedChipsAreNotUsed)
{
    // Both swapped: neither names itself, so there is nothing to rebuild with.
    fs::rename(RecoveryFile(set.base, 1), set.dir.file("swap"));
    // The detour over a third name is needed because a rename onto an existing file replaces it.
    fs::rename(RecoveryFile(set.base, 2), RecoveryFile(set.base, 1));
    fs::rename(set.dir.file("swap"), RecoveryFile(set.base, 2));
    EXPECT_EQ(ScanRecoverySet(set.cbase()).verdict, RecoveryScanVerdict::noRecovery);
}

TEST_F(RecoveryRefusal, ChipUnderAnotherNumberIsRebuilt)
{
    // Read before the copy below overwrites the file, for the comparison at the end.
    const std::vector<unsigned char> first = ReadFile(RecoveryFile(set.base, 1));
    // The copied header is valid but says 2 under the name of 1. That leaves one usable recovery
    // chip for the one data chip removed next, just enough for a repair.
    fs::copy_file(RecoveryFile(set.base, 2), RecoveryFile(set.base, 1), fs::copy_options::overwrite_existing);
    fs::remove(ChipFile(set.base, 2));
    const RECOVERYSCAN scan = ScanRecoverySet(set.cbase());
    ASSERT_EQ(scan.verdict, RecoveryScanVerdict::ok);
    EXPECT_EQ(scan.vecRecovery[0].health, ChipHealth::damaged);
    EXPECT_NE(scan.vecRecovery[0].strWhy.ToUtf8().find("holds recovery chip 2"), std::string::npos);
    ASSERT_TRUE(scan.IsRepairable());
    ASSERT_TRUE(RepairRecoverySet(set.cbase(), scan).bDone);
    EXPECT_EQ(ReadFile(ChipFile(set.base, 2)), set.Chip(2));
    // The repair also writes the misnamed recovery chip anew, with the bytes the split first gave
    // it.
    EXPECT_EQ(ReadFile(RecoveryFile(set.base, 1)), first);
}

TEST_F(RecoveryRefusal, TruncatedChipIsNotUsed)
{
    // One byte short leaves the header readable, so this chip still describes the set and the
    // verdict stays ok. The other is cut to 100 bytes, less than a header, and counts as damaged.
    // Neither may supply parity, so one lost data chip is already too many.
    fs::resize_file(RecoveryFile(set.base, 1), RECOVERY_HEADER_SIZE + kMiB - 1);
    fs::resize_file(RecoveryFile(set.base, 2), 100);
    fs::remove(ChipFile(set.base, 4));
    const RECOVERYSCAN scan = ScanRecoverySet(set.cbase());
    ASSERT_EQ(scan.verdict, RecoveryScanVerdict::ok);
    EXPECT_EQ(scan.vecRecovery[0].health, ChipHealth::wrongSize);
    EXPECT_EQ(scan.vecRecovery[1].health, ChipHealth::damaged);
    EXPECT_FALSE(scan.IsRepairable());
    EXPECT_FALSE(RepairRecoverySet(set.cbase(), scan).bDone);
}

TEST_F(RecoveryRefusal, NoValidRecoveryChipIsNoRecovery)
{
    FlipByte(RecoveryFile(set.base, 1), 20);
    // This file has exactly the size of a recovery chip but no valid header. With both headers
    // unusable nothing describes the set, unlike in the test above.
    WriteFile(RecoveryFile(set.base, 2), PatternBytes(RECOVERY_HEADER_SIZE + kMiB));
    EXPECT_EQ(ScanRecoverySet(set.cbase()).verdict, RecoveryScanVerdict::noRecovery);
}

TEST(RecoverySplit, StaleRecoveryChipsOfAnEarlierSetGo)
{
    RecoveredSet set(3, 10, 4);
    // A second split of the same NAME with fewer recovery chips.
    EXPECT_EQ(PlanSplit(set.source, set.dir.file("set"), 1).verdict, ChipCountVerdict::ok);
    // The new set has one recovery chip, so R01 is written again and R02 to R04 of the first split
    // must go.
    CRecoveryWriter writer(1);
    g_pComminuteRecovery = &writer;
    const RunRecord run = RunWorker(kSplitWorker);
    g_pComminuteRecovery = nullptr;
    ExpectOrderlyEnd(kSplitWorker, run, TR_FINISHED);
    EXPECT_TRUE(FileExists(RecoveryFile(set.base, 1)));
    for (int r = 2; r <= 4; ++r) EXPECT_FALSE(FileExists(RecoveryFile(set.base, r)));
    EXPECT_TRUE(ScanRecoverySet(set.cbase()).IsWhole());
}

// A later split of NAME with K recovery chips (0: none) removes the earlier set's recovery
// chips above K only where they are this program's; a user's file, a link, a FIFO or a
// recovery chip under another number keeps its place and bytes.
class RecoverySplitOwnership : public ::testing::TestWithParam<UINT> {};

TEST_P(RecoverySplitOwnership, OnlyOurRecoveryChipsOfAnEarlierSetGo)
{
    const UINT k = GetParam();
    RecoveredSet set(3, 10, 4);
    // R03 holds recovery chip 1's bytes: a valid header, but not of the chip its name says.
    fs::copy_file(RecoveryFile(set.base, 1), RecoveryFile(set.base, 3), fs::copy_options::overwrite_existing);
    const std::vector<unsigned char> copied = ReadFile(RecoveryFile(set.base, 3));
    // As long as a real recovery chip, so the split cannot tell the user's file from its own by
    // size and has to look at the contents.
    const std::vector<unsigned char> users = PatternBytes(RECOVERY_HEADER_SIZE + kMiB, 9);
    WriteFile(RecoveryFile(set.base, 5), users);
    WriteFile(set.dir.file("elsewhere"), users);
    fs::create_symlink(set.dir.file("elsewhere"), RecoveryFile(set.base, 6));
    // A plain blocking open of a FIFO for reading waits for a writer. A split that opened each
    // name without checking its kind first would hang here.
    ASSERT_EQ(mkfifo(RecoveryFile(set.base, 7).c_str(), 0600), 0);

    EXPECT_EQ(PlanSplit(set.source, set.dir.file("set"), 1).verdict, ChipCountVerdict::ok);
    // The optional keeps the writer alive until the run has ended. For k = 0 it stays empty and
    // must not be dereferenced, so the worker gets a null pointer and makes no recovery chips.
    std::optional<CRecoveryWriter> writer;
    if (k) writer.emplace(k);
    g_pComminuteRecovery = k ? &*writer : nullptr;
    const RunRecord run = RunWorker(kSplitWorker);
    g_pComminuteRecovery = nullptr;
    ExpectOrderlyEnd(kSplitWorker, run, TR_FINISHED);

    for (int r = 1; r <= int(k); ++r) EXPECT_TRUE(FileExists(RecoveryFile(set.base, r))) << r;
    for (int r : {2, 4}) {
        if (UINT(r) > k) {
            EXPECT_FALSE(FileExists(RecoveryFile(set.base, r))) << r;
        }
    }
    // Holds for k below 3 only: with more recovery chips the split would write R03 itself. A
    // larger k in the list of values needs another expectation here.
    EXPECT_EQ(ReadFile(RecoveryFile(set.base, 3)), copied);
    EXPECT_EQ(ReadFile(RecoveryFile(set.base, 5)), users);
    EXPECT_TRUE(fs::is_symlink(RecoveryFile(set.base, 6)));
    // Checks the link's target as well, since a write through the link would leave the link in
    // place but change this file.
    EXPECT_EQ(ReadFile(set.dir.file("elsewhere")), users);
    EXPECT_TRUE(fs::is_fifo(RecoveryFile(set.base, 7)));
    if (!k) {
        EXPECT_FALSE(FileExists(RecoveryFile(set.base, 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoverySplitOwnership, ::testing::Values(0u, 1u),
                         [](const auto& test) { return "k" + std::to_string(test.param); });

TEST(RecoverySplit, CancelLeavesNoRecoveryChipAndNoHeader)
{
    TempDir dir;
    WritePatternFile(dir.file("src.bin"), 6 * kMiB);
    fs::create_directories(dir.file("set"));
    ASSERT_EQ(PlanSplit(dir.file("src.bin"), dir.file("set"), 1).verdict, ChipCountVerdict::ok);
    CRecoveryWriter writer(2);
    g_pComminuteRecovery = &writer;
    // The second argument makes the run end canceled, after the split has started on its 6 MiB.
    const RunRecord run = RunWorker(kSplitWorker, 3);
    g_pComminuteRecovery = nullptr;
    ExpectOrderlyEnd(kSplitWorker, run, TR_CANCELED);
    EXPECT_FALSE(FileExists(HeaderFile(dir.file("set/src.bin"))));
    // The recovery chips of this run would be numbered 01 and 02, so searching for ".R0" finds
    // both, and also a temporary file whose name contains one of theirs.
    for (const auto& entry : fs::directory_iterator(dir.file("set")))
        EXPECT_EQ(entry.path().string().find(".R0"), std::string::npos) << entry.path();
}

TEST(RecoverySplit, StripeStaysWithinItsBudget)
{
    EXPECT_EQ(StripePieceSize(12, kMiB), kMiB);
    EXPECT_EQ(StripePieceSize(104, 100 * kMiB), 128u * 1024);
    // The largest set: 2 * 256 * 64 KiB is 32 MiB. At 128 KiB the same set would take 64 MiB.
    EXPECT_EQ(StripePieceSize(256, kMiB), 64u * 1024);
    EXPECT_EQ(StripePieceSize(3, 3 * kMiB), kMiB) << "a chip size of odd MiB still takes 1 MiB pieces";
    // The bound counts two pieces for each of the n chips. The chip size is just under 4 GiB, and
    // 2ull keeps the product in 64 bits.
    for (UINT n : {2u, 11u, 104u, 256u}) EXPECT_LE(2ull * n * StripePieceSize(n, 4095 * kMiB), STRIPE_BUDGET);
}

}  // namespace
