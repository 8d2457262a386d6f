// The merge dialog's reading of a chosen header chip, its checks before a run, the file errors of
// its own opens, and paths that do not fit.

#include "DialogDriver.h"

#include "chips/MergeWorker.h"
#include "dialogs/CMergeDlg.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class MergeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseNoLanguage();
        Shell("mkdir " + m_dir.file("chips") + " " + m_dir.file("out"));
    }
    // Chips film.avi.D01 … of the given sizes, and a header chip of the given bytes. A size of 0
    // in the middle of the set leaves that chip out.
    void MakeSet(const std::vector<uint64_t>& sizes, const std::vector<unsigned char>& header)
    {
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i] == 0 && i + 1 < sizes.size()) continue;
            char name[64];
            std::snprintf(name, sizeof name, "chips/film.avi.D%02zu", i + 1);
            WritePatternFile(m_dir.file(name), sizes[i], i + 1);
        }
        WriteFile(m_dir.file("chips/film.avi.DQK"), header);
    }
    void Pick(CMergeDlg& dlg, int nButton, const CString& strPath)
    {
        m_pickers.QueuePath(strPath);
        Click(dlg, nButton);
    }
    bool OutputExists() const { return !std::filesystem::is_empty(m_dir.file("out")); }

    TempDir m_dir;
    CMessageBoxResponder m_boxes;
    CPickerAnswers m_pickers;
};

TEST_F(MergeDlgTest, StartsWithTheFocusOnMergeEmptyReadOnlyFieldsAndAnIdleBar)
{
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        EXPECT_EQ(FocusedID(dlg), IDOK);
        for (int nID : {IDC_EDIT_HEADER_CHIP, IDC_EDIT_CHIP_TOTAL, IDC_EDIT_FOLDER, IDC_EDIT_FILE_NAME}) {
            EXPECT_TRUE(TextOf(dlg, nID).IsEmpty()) << nID;
            EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(dlg, nID))->isReadOnly()) << nID;
        }
        EXPECT_TRUE(BarIsBlank(dlg.m_progress));
        Click(dlg, IDCANCEL);
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(MergeDlgTest, ChosenFileShowsItsHeaderChipsCountAndTheOutputName)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> header;
        const char* pszChosen;
        const char16_t* pszTotal;
    };
    const Case cases[] = {
        {"header chip", {12, 0, 0, 0}, "chips/film.avi.DQK", u"12"},
        {"a chip instead", {12, 0, 0, 0}, "chips/film.avi.D05", u"12"},
        {"negative", {0xFD, 0xFF, 0xFF, 0xFF}, "chips/film.avi.DQK", u"-3"},
        {"longer than four bytes", {3, 1, 0, 0, 9, 9}, "chips/film.avi.DQK", u"259"},
        {"shorter than four bytes", {5}, "chips/film.avi.DQK", u"5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSet({1000, 1000, 1000, 1000, 1000}, c.header);
        CMergeDlg dlg;
        RunModal(dlg, [&] {
            Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile(c.pszChosen));
            EXPECT_EQ(TextOf(dlg, IDC_EDIT_HEADER_CHIP), m_dir.cfile(c.pszChosen));
            EXPECT_EQ(TextOf(dlg, IDC_EDIT_CHIP_TOTAL), CString(c.pszTotal));
            EXPECT_EQ(TextOf(dlg, IDC_EDIT_FILE_NAME), CString(u"film.avi"));
            Click(dlg, IDCANCEL);
        });
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(MergeDlgTest, HeaderChipThatCannotBeFoundKeepsTheEarlierCount)
{
    MakeSet({1000, 1000}, {2, 0, 0, 0});
    WriteFile(m_dir.file("chips/other.D07"), {1});
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/other.D07"));
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText, m_dir.cfile("chips/other.DQK") + u" was not found.");
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONSTOP);
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_HEADER_CHIP), m_dir.cfile("chips/other.D07"));
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_CHIP_TOTAL), CString(u"2"));
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_FILE_NAME), CString(u"film.avi"));
        Click(dlg, IDCANCEL);
    });
}

// Each refused Merge: its message and icon, the focus, whether the dialog ended, and no merge.
TEST_F(MergeDlgTest, RefusedMergesAreReportedInOrderAndNothingStarts)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> chips;
        std::vector<unsigned char> header;  // empty: no header chip chosen
        bool bFolder;
        const char* pszMessage;             // a %s stands for the chips folder
        UINT nIcon;
        int nFocus;                         // 0: the dialog has ended
    };
    const Case cases[] = {
        {"nothing chosen", {}, {}, false, "Please select the source file!", MB_ICONEXCLAMATION, IDC_EDIT_HEADER_CHIP},
        {"no header chip", {}, {}, true, "Please select the source file!", MB_ICONEXCLAMATION, IDC_EDIT_HEADER_CHIP},
        {"total of one", {1000}, {1, 0, 0, 0}, true, "The header chip file is bad!", MB_ICONEXCLAMATION, 0},
        {"total of zero, no folder", {1000}, {0, 0, 0, 0}, false, "The header chip file is bad!", MB_ICONEXCLAMATION, 0},
        {"no folder", {1000, 1000}, {2, 0, 0, 0}, false, "Please select folder for destination file(s)!",
         MB_ICONEXCLAMATION, IDC_EDIT_FOLDER},
        {"negative total", {1000, 1000}, {0xFD, 0xFF, 0xFF, 0xFF}, true, "The header chip file is bad!",
         MB_ICONEXCLAMATION, 0},
        {"total above a hundred", std::vector<uint64_t>(101, 300), {101, 0, 0, 0}, true, "The header chip file is bad!",
         MB_ICONEXCLAMATION, 0},
        {"header chip of three bytes", {1000, 1000}, {2, 0, 0}, true, "The header chip file is bad!",
         MB_ICONEXCLAMATION, 0},
        {"15 of 12", std::vector<uint64_t>(12, 1000), {15, 0, 0, 0}, true, "%s/film.avi.D13 was not found.",
         MB_ICONSTOP, IDCANCEL},
        {"middle chip missing", {1000, 0, 1000, 10}, {4, 0, 0, 0}, true, "%s/film.avi.D02 was not found.", MB_ICONSTOP,
         IDCANCEL},
        {"middle chip short", {1000, 999, 1000, 10}, {4, 0, 0, 0}, true,
         "The chip file does not fit its set, its size is wrong:\n%s/film.avi.D02", MB_ICONEXCLAMATION, IDCANCEL},
        {"last chip long", {1000, 1000, 1000, 1001}, {4, 0, 0, 0}, true,
         "The chip file does not fit its set, its size is wrong:\n%s/film.avi.D04", MB_ICONEXCLAMATION, IDCANCEL},
        {"last chip empty", {1000, 1000, 0}, {3, 0, 0, 0}, true,
         "The chip file does not fit its set, its size is wrong:\n%s/film.avi.D03", MB_ICONEXCLAMATION, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        MakeSet(c.chips, c.header.empty() ? std::vector<unsigned char>{2, 0, 0, 0} : c.header);
        CMergeDlg dlg;
        INT_PTR nResult = RunModal(dlg, [&] {
            if (!c.header.empty()) Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
            if (c.bFolder) Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
            Control(dlg, IDCANCEL)->setFocus();
            Click(dlg, IDOK);
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            std::string strMessage = c.pszMessage;
            if (size_t at = strMessage.find("%s"); at != std::string::npos)
                strMessage.replace(at, 2, m_dir.file("chips"));
            EXPECT_EQ(m_boxes.Boxes()[0].strText, Cs(strMessage));
            EXPECT_EQ(m_boxes.Boxes()[0].nIcon, c.nIcon);
            EXPECT_NE(g_nMergeState.load(), TS_RUNNING);
            if (c.nFocus == 0) {
                EXPECT_FALSE(dlg.ContinueModal());
                return;
            }
            EXPECT_EQ(FocusedID(dlg), c.nFocus);
            for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
            Click(dlg, IDCANCEL);
        });
        EXPECT_EQ(nResult, c.nFocus == 0 ? IDOK : IDCANCEL);
        EXPECT_FALSE(OutputExists());
        std::filesystem::remove_all(m_dir.file("chips"));
        std::filesystem::create_directory(m_dir.file("chips"));
    }
}

TEST_F(MergeDlgTest, OutputPathThatDoesNotFitIsRefusedBeforeAnythingStarts)
{
    MakeSet({1000, 1000}, {2, 0, 0, 0});
    // A folder that fits the path buffer, but not with "/film.avi" after it.
    std::string strFolder = "/" + std::string(AFX_MAX_PATH - 6, 'f');
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, Cs(strFolder));
        ASSERT_EQ(TextOf(dlg, IDC_EDIT_FOLDER), Cs(strFolder));
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText, Cs("The path is too long for this system:\n" + strFolder + "/film.avi"));
        EXPECT_EQ(FocusedID(dlg), IDC_EDIT_FOLDER);
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_NE(g_nMergeState.load(), TS_RUNNING);
        Click(dlg, IDCANCEL);
    });
}

TEST_F(MergeDlgTest, MissingChipIsReportedBeforeAnythingIsWrittenAndTheSameMergeWorksOnceItIsBack)
{
    MakeSet({70000, 70000, 500}, {3, 0, 0, 0});
    CMergeDlg dlg;
    INT_PTR nResult = RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        std::filesystem::rename(m_dir.file("chips/film.avi.D02"), m_dir.file("chips/aside"));
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText, m_dir.cfile("chips/film.avi.D02") + u" was not found.");
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONSTOP);
        EXPECT_NE(g_nMergeState.load(), TS_RUNNING);
        EXPECT_FALSE(OutputExists());
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_CHIP_TOTAL), CString(u"3"));
        std::filesystem::rename(m_dir.file("chips/aside"), m_dir.file("chips/film.avi.D02"));
        Click(dlg, IDOK);
        EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 2; }));
    });
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].strText, CString(u"The File Merging is Finished!"));
    std::vector<unsigned char> expected;
    for (const char* name : {"chips/film.avi.D01", "chips/film.avi.D02", "chips/film.avi.D03"}) {
        auto bytes = ReadFile(m_dir.file(name));
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(ReadFile(m_dir.file("out/film.avi")) == expected);
}

}  // namespace
