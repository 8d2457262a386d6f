// A file split and merged back through the two dialogs, with the pickers answered by script and
// real worker threads, in several interface languages.

#include "DialogDriver.h"

#include "app/CMainApp.h"
#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Takes one file through the split dialog and then the merge dialog, once for each language row,
// and compares the result with the source. The fixture selects the language before the test body
// builds a dialog, since both dialogs are constructed from the application's current texts. The
// merge reads the header chip and chips that the split has just written, so the two halves cannot
// be swapped or run apart. Both halves share one recorder of message boxes, cleared between them,
// and one picker script, whose requests add up over the whole test.
struct Language {
    const char* name;
    const char16_t* pszCode;  // null: no language file
    int nIndex;
    const char16_t* pszSplitCaption;
    const char16_t* pszMergeCaption;
    const char16_t* pszSplitFinished;  // the boxes speak the language too
    const char16_t* pszMergeFinished;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Language; failures then show the row's name instead of raw bytes.
void PrintTo(const Language& language, std::ostream* os)
{
    *os << language.name;
}

// The finish texts of "none" and "ENG" are equal, so only the captions tell the built-in texts
// from a loaded English file.
const Language kLanguages[] = {
    {"none", nullptr, 0, u"File Comminute", u"File Merge", u"The File Comminuting is Finished!", u"The File Merging is Finished!"},
    {"ENG", u"ENG", 0, u"Split File", u"Merge Files", u"The File Comminuting is Finished!", u"The File Merging is Finished!"},
    {"CHS", u"CHS", 1, u"分割文件", u"合并文件", u"文件分割完成！", u"文件合并完成！"},
    {"JAP", u"JAP", 3, u"ファイルの分割", u"ファイルの結合", u"ファイルの分割が完了しました。", u"ファイルの結合が完了しました。"},
};

class RoundTrip : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        if (GetParam().pszCode) UseLanguage(GetParam().pszCode, GetParam().nIndex);
        else UseNoLanguage();
    }
    // The language outlives the fixture, so it is reset here or the next test would inherit it.
    void TearDown() override { UseNoLanguage(); }

    TempDir m_dir;
    CMessageBoxResponder m_boxes;
    CPickerAnswers m_pickers;
};

TEST_P(RoundTrip, SplitThenMergeGivesTheSourceBackByteForByte)
{
    // Three chips of 1 MiB, the last of 100000 bytes: 34 blocks.
    const uint64_t nSize = 2 * 1048576 + 100000;
    WritePatternFile(m_dir.file("film.avi"), nSize);
    // The merge gets a folder of its own, so its film.avi cannot land on the source it is compared
    // with.
    ASSERT_EQ(Shell("mkdir " + m_dir.file("chips") + " " + m_dir.file("out")), 0);

    bool bFullAtFinish = false;

    CComminuteDlg split(theApp.GetLanguageTexts());
    INT_PTR nSplit = RunModal(split, [&] {
        EXPECT_EQ(split.GetWindowText(), CString(GetParam().pszSplitCaption));
        // An answer is queued before the click that opens its picker.
        m_pickers.QueuePath(m_dir.cfile("film.avi"));
        Click(split, IDC_BROWSE_SOURCE);
        m_pickers.QueuePath(m_dir.cfile("chips"));
        Click(split, IDC_BROWSE_FOLDER);
        Type(split, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        // The bar is sampled while the finish box is up, because the dialog has closed by the time
        // RunModal returns.
        m_boxes.OnBox([&](const CRecordedBox&) {
            bFullAtFinish = BarIsFull(split.m_progress);
            return 0;
        });
        Click(split, IDOK);
        // 2197152 bytes in chips of 1048576 make two full chips and a rest of 100000, hence 3.
        EXPECT_EQ(TextOf(split, IDC_EDIT_CHIP_COUNT), CString(u"3"));
        EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
    });
    EXPECT_EQ(nSplit, IDOK);
    EXPECT_EQ(Texts(m_boxes), std::vector<CString>{GetParam().pszSplitFinished});
    EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
    EXPECT_EQ(m_boxes.Boxes()[0].strCaption, CString(u"Tarvex"));
    EXPECT_TRUE(bFullAtFinish);
    // The chip count as four bytes, lowest first.
    EXPECT_EQ(ReadFile(m_dir.file("chips/film.avi.DQK")), (std::vector<unsigned char>{3, 0, 0, 0}));
    EXPECT_EQ(FileSize(m_dir.file("chips/film.avi.D03")), 100000u);

    // Without this the merge's wait would end at once on the split's box, and a stale true could
    // pass for a full bar.
    m_boxes.Clear();
    bFullAtFinish = false;
    CMergeDlg merge(theApp.GetLanguageTexts());
    INT_PTR nMerge = RunModal(merge, [&] {
        EXPECT_EQ(merge.GetWindowText(), CString(GetParam().pszMergeCaption));
        m_pickers.QueuePath(m_dir.cfile("chips/film.avi.DQK"));
        Click(merge, IDC_BROWSE_SOURCE);
        // Both fields are filled by picking the header chip alone, before any folder is chosen.
        EXPECT_EQ(TextOf(merge, IDC_EDIT_CHIP_TOTAL), CString(u"3"));
        EXPECT_EQ(TextOf(merge, IDC_EDIT_FILE_NAME), CString(u"film.avi"));
        m_pickers.QueuePath(m_dir.cfile("out"));
        Click(merge, IDC_BROWSE_FOLDER);
        m_boxes.OnBox([&](const CRecordedBox&) {
            bFullAtFinish = BarIsFull(merge.m_progress);
            return 0;
        });
        Click(merge, IDOK);
        EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
    });
    EXPECT_EQ(nMerge, IDOK);
    EXPECT_EQ(Texts(m_boxes), std::vector<CString>{GetParam().pszMergeFinished});
    EXPECT_TRUE(bFullAtFinish);
    EXPECT_TRUE(ReadFile(m_dir.file("out/film.avi")) == ReadFile(m_dir.file("film.avi")));

    // The pickers: the file picker owned by the dialog, the folder browser by nobody.
    ASSERT_EQ(m_pickers.Requests().size(), 4u);
    EXPECT_EQ(m_pickers.Requests()[0].filters, (std::vector<std::pair<CString, CString>>{{u"All Files (*.*)", u"*.*"}}));
    EXPECT_FALSE(m_pickers.Requests()[0].bOwnerEnabled);
    EXPECT_NE(m_pickers.Requests()[0].hWndOwner, nullptr);
    EXPECT_TRUE(m_pickers.Requests()[1].bFolder);
    // Picker titles and filters are expected in English in every row, CHS and JAP included.
    EXPECT_EQ(m_pickers.Requests()[1].strTitle, CString(u"Select folder for destination files:"));
    EXPECT_EQ(m_pickers.Requests()[1].hWndOwner, nullptr);
    EXPECT_EQ(m_pickers.Requests()[2].filters,
              (std::vector<std::pair<CString, CString>>{{u"First Chip Files (*.DQK)", u"*.DQK"}}));
    EXPECT_EQ(m_pickers.Requests()[3].strTitle, CString(u"Select folder for destination files:"));
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, RoundTrip, ::testing::ValuesIn(kLanguages),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
