// Filling the workers' inputs: all of them or, when a path does not fit, none.

#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "chips/PathBuffer.h"
#include "chips/WorkerInputs.h"
#include "framework/core/FileStatus.h"

#include <gtest/gtest.h>

namespace {

// One character under the limit: it fits as a folder by itself, so the split refuses it only for
// the names derived from it.
const CString kLongest(u'a', int(AFX_MAX_PATH) - 1);
// The longest folder that still leaves room for "/film.avi" and the longest name derived from it.
const CString kLongestForFilm(u'a', int(AFX_PATH_MAX_BYTES) - 1 - 1 - 8 - int(MAX_DERIVED_SUFFIX));
// One character more, which no longer fits by itself.
const CString kTooLong(u'b', int(AFX_MAX_PATH));

TEST(WorkerInputs, SplitInputsAreAllWrittenOrNoneIs)
{
    // 3 MiB in chips of 1 MiB: 3 chips of 16 blocks of 65536 bytes.
    SPLITPLAN plan = PlanSplit(3 * 1048576ull, 1);
    ASSERT_EQ(SetComminuteInputs(u"/src/film.avi", kLongestForFilm, plan), InputsFit::ok);
    EXPECT_EQ(PathFromBuffer(g_szComminuteSource), CString(u"/src/film.avi"));
    EXPECT_EQ(PathFromBuffer(g_szComminuteFolder), kLongestForFilm);
    EXPECT_EQ(g_nComminuteSourceSize, 3 * 1048576ull);
    EXPECT_EQ(g_nChipTotal, 3u);
    EXPECT_EQ(g_nBlocksPerChip, 16u);

    // A plan with 2 chips of 5 MiB, so its size and counts all differ from the accepted ones and a
    // partial write would show below.
    SPLITPLAN other = PlanSplit(10 * 1048576ull, 5);
    EXPECT_EQ(SetComminuteInputs(kTooLong, u"/out", other), InputsFit::sourceTooLong);
    EXPECT_EQ(SetComminuteInputs(u"/other", kTooLong, other), InputsFit::folderTooLong);
    // Both paths fit here; folder, slash, file name and suffix together do not.
    EXPECT_EQ(SetComminuteInputs(u"/src/film.avi", kLongest, other), InputsFit::nameTooLong);
    EXPECT_EQ(PathFromBuffer(g_szComminuteSource), CString(u"/src/film.avi"));
    EXPECT_EQ(PathFromBuffer(g_szComminuteFolder), kLongestForFilm);
    EXPECT_EQ(g_nComminuteSourceSize, 3 * 1048576ull);
    EXPECT_EQ(g_nChipTotal, 3u);
    EXPECT_EQ(g_nBlocksPerChip, 16u);
}

TEST(WorkerInputs, MergeInputsAreAllWrittenOrNoneIs)
{
    // The digits argument is left out, which means the program's own chip names.
    ASSERT_EQ(SetMergeInputs(u"/out/film.avi", u"/chips/film.avi", 12), InputsFit::ok);
    EXPECT_EQ(SetMergeInputs(kTooLong, u"/c/x", 5), InputsFit::targetTooLong);
    EXPECT_EQ(SetMergeInputs(u"/o/x", kTooLong, 5), InputsFit::chipBaseTooLong);
    EXPECT_EQ(PathFromBuffer(g_szMergeTarget), CString(u"/out/film.avi"));
    EXPECT_EQ(PathFromBuffer(g_szMergeChipBase), CString(u"/chips/film.avi"));
    EXPECT_EQ(g_nMergeChipTotal, 12u);
    EXPECT_EQ(g_nMergePieceDigits, 0);
    // Four digits select plain numbered pieces, so piece 7 ends in ".0007".
    ASSERT_EQ(SetMergeInputs(u"/out/film.avi", u"/pieces/film.avi", 7, 4), InputsFit::ok);
    EXPECT_EQ(g_nMergePieceDigits, 4);
    EXPECT_EQ(MergePiecePath(u"/pieces/film.avi", 7), CString(u"/pieces/film.avi.0007"));
    // A later call without digits must reset them to 0, or piece 7 would still be looked for under
    // the numbered name instead of ".D07".
    ASSERT_EQ(SetMergeInputs(u"/out/film.avi", u"/chips/film.avi", 12), InputsFit::ok);
    EXPECT_EQ(g_nMergePieceDigits, 0);
    EXPECT_EQ(MergePiecePath(u"/chips/film.avi", 7), CString(u"/chips/film.avi.D07"));
}

}  // namespace
