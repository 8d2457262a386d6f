// The bytes a run's progress count stands for: a split counts blocks of one stream, a merge each
// chip's blocks apart with a short last one; neither reaches the total before its last message.

#include "chips/RunProgress.h"

#include <gtest/gtest.h>

namespace {

constexpr ULONGLONG kMiB = 1048576;
// Three chips of 100 KiB, 100 KiB and 50 bytes: two blocks each but one for the last.
constexpr ULONGLONG kSmallChip = 102400;
constexpr ULONGLONG kSmallSet = 2 * kSmallChip + 50;

struct BlocksCase {
    const char* name;
    UINT nBlocks;
    UINT nBlockTotal;
    ULONGLONG nChipSize;  // 0: one stream
    ULONGLONG nTotal;
    ULONGLONG nBytes;
};

const BlocksCase kBlocks[] = {
    {"streamStart", 0, 49, 0, 3 * kMiB + 1, 0},
    {"streamBeforeShortLast", 48, 49, 0, 3 * kMiB + 1, 3 * kMiB},
    {"streamLast", 49, 49, 0, 3 * kMiB + 1, 3 * kMiB + 1},
    {"chipsOfWholeBlocks", 32, 49, kMiB, 3 * kMiB + 1, 2 * kMiB},
    {"firstChipsShortBlock", 2, 5, kSmallChip, kSmallSet, kSmallChip},
    {"intoSecondChip", 3, 5, kSmallChip, kSmallSet, kSmallChip + 65536},
    {"beforeLastChip", 4, 5, kSmallChip, kSmallSet, 2 * kSmallChip},
    {"lastChip", 5, 5, kSmallChip, kSmallSet, kSmallSet},
    // Read as one stream, whole blocks would pass the total; it waits for the last message.
    {"unknownChipsNotDoneEarly", 4, 5, 0, kSmallSet, kSmallSet - 1},
    {"emptyRun", 0, 0, 0, 0, 0},
};

class BytesOfBlocksRows : public testing::TestWithParam<BlocksCase> {};

TEST_P(BytesOfBlocksRows, Count)
{
    const BlocksCase& c = GetParam();
    EXPECT_EQ(BytesOfBlocks(c.nBlocks, c.nBlockTotal, c.nChipSize, c.nTotal), c.nBytes);
}

INSTANTIATE_TEST_SUITE_P(Runs, BytesOfBlocksRows, testing::ValuesIn(kBlocks),
                         [](const testing::TestParamInfo<BlocksCase>& row) { return std::string(row.param.name); });

}  // namespace
