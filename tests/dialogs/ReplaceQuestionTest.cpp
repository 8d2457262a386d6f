// The question before a run replaces what already has one of its output names: a merge onto an
// existing DIR/NAME, a split into a folder that holds a header chip or chips of NAME. No keeps
// every file as it was and leaves the dialog ready; Yes runs and replaces.

#include "DialogDriver.h"

#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

constexpr uint64_t kSourceSize = 2 * 1048576 + 100000;  // three chips of 1 MiB

struct ReplaceCase {
    const char* name;
    bool bSplit;
    std::vector<const char*> taken;  // files under the test folder before the run
    const char* pszNamed;            // the one the question names
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

const ReplaceCase kCases[] = {
    {"mergeOntoAFile", false, {"out/film.avi"}, "out/film.avi"},
    {"splitOverAHeaderChip", true, {"out/film.avi.DQK", "out/film.avi.D07"}, "out/film.avi.DQK"},
    {"splitOverALaterChip", true, {"out/film.avi.D05"}, "out/film.avi.D05"},
};

class ReplaceQuestion : public ::testing::TestWithParam<ReplaceCase> {
protected:
    void SetUp() override
    {
        UseNoLanguage();
        ASSERT_EQ(Shell("mkdir " + m_dir.file("chips") + " " + m_dir.file("out")), 0);
        WritePatternFile(m_dir.file("film.avi"), kSourceSize);
        if (!GetParam().bSplit) {
            for (int i = 1; i <= 3; ++i) {
                const std::string chip = m_dir.file("chips/film.avi.D0" + std::to_string(i));
                ASSERT_EQ(Shell("dd status=none if=" + m_dir.file("film.avi") + " of=" + chip +
                                " bs=1M count=1 skip=" + std::to_string(i - 1)), 0);
            }
            WriteFile(m_dir.file("chips/film.avi.DQK"), {3, 0, 0, 0});
        }
        for (const char* name : GetParam().taken) {
            m_older[name] = PatternBytes(4000, 12);
            WriteFile(m_dir.file(name), m_older[name]);
        }
    }

    // Runs the dialog with its fields filled and Start pressed, answering the question with
    // nAnswer; returns what DoModal returned.
    INT_PTR Run(int nAnswer)
    {
        m_boxes.OnBox([nAnswer](const CRecordedBox& box) { return box.nButtons == MB_YESNO ? nAnswer : 0; });
        if (GetParam().bSplit) {
            CComminuteDlg dlg;
            return RunModal(dlg, [&] {
                m_pickers.QueuePath(m_dir.cfile("film.avi"));
                Click(dlg, IDC_BROWSE_SOURCE);
                m_pickers.QueuePath(m_dir.cfile("out"));
                Click(dlg, IDC_BROWSE_FOLDER);
                Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
                Click(dlg, IDOK);
                if (nAnswer == IDNO) {
                    ExpectReady(dlg, {IDOK, IDC_EDIT_CHIP_SIZE, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE});
                    EXPECT_EQ(TextOf(dlg, IDC_EDIT_CHIP_COUNT), CString());
                    dlg.EndDialog(IDCANCEL);
                } else {
                    EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 2; }));
                }
            });
        }
        CMergeDlg dlg;
        return RunModal(dlg, [&] {
            m_pickers.QueuePath(m_dir.cfile("chips/film.avi.DQK"));
            Click(dlg, IDC_BROWSE_SOURCE);
            m_pickers.QueuePath(m_dir.cfile("out"));
            Click(dlg, IDC_BROWSE_FOLDER);
            Click(dlg, IDOK);
            if (nAnswer == IDNO) {
                ExpectReady(dlg, {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE});
                dlg.EndDialog(IDCANCEL);
            } else {
                EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 2; }));
            }
        });
    }

    void ExpectReady(CDialog& dlg, std::initializer_list<int> inputs)
    {
        for (int nID : inputs) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_FALSE(IsWorkerAlive(GetParam().bSplit ? g_comminuteWorker : g_mergeWorker));
        EXPECT_NE((GetParam().bSplit ? g_nComminuteState : g_nMergeState).load(), TS_RUNNING);
    }

    TempDir m_dir;
    CMessageBoxResponder m_boxes;
    CPickerAnswers m_pickers;
    std::map<std::string, std::vector<unsigned char>> m_older;
};

TEST_P(ReplaceQuestion, NamesTheFileWithNoAsTheDefault)
{
    Run(IDNO);
    ASSERT_FALSE(m_boxes.Boxes().empty());
    const CRecordedBox& box = m_boxes.Boxes()[0];
    EXPECT_EQ(box.strText, m_dir.cfile(GetParam().pszNamed) + u" already exists. Replace it?");
    EXPECT_EQ(box.nButtons, MB_YESNO);
    EXPECT_EQ(box.nIcon, MB_ICONQUESTION);
    EXPECT_EQ(box.nDefault, MB_DEFBUTTON2);
}

TEST_P(ReplaceQuestion, NoKeepsEveryFileAndTheDialogReady)
{
    EXPECT_EQ(Run(IDNO), IDCANCEL);
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
    for (const auto& [name, bytes] : m_older) EXPECT_EQ(ReadFile(m_dir.file(name)), bytes) << name;
    // Nothing new in the destination: no chip, no header chip, no partial output.
    size_t nEntries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.file("out"))) nEntries += e.exists();
    EXPECT_EQ(nEntries, m_older.size());
}

TEST_P(ReplaceQuestion, YesReplacesAndFinishes)
{
    EXPECT_EQ(Run(IDYES), IDOK);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].strText,
              CString(GetParam().bSplit ? u"The File Comminuting is Finished!" : u"The File Merging is Finished!"));
    if (GetParam().bSplit) {
        EXPECT_EQ(ReadFile(m_dir.file("out/film.avi.DQK")), (std::vector<unsigned char>{3, 0, 0, 0}));
        EXPECT_EQ(FileSize(m_dir.file("out/film.avi.D03")), 100000u);
    } else {
        EXPECT_TRUE(ReadFile(m_dir.file("out/film.avi")) == ReadFile(m_dir.file("film.avi")));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ReplaceQuestion, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Nothing of the output's names taken: no question, and the run goes ahead.
TEST(ReplaceQuestionNotAsked, WhenNothingHasTheNames)
{
    UseNoLanguage();
    TempDir dir;
    CMessageBoxResponder boxes;
    CPickerAnswers pickers;
    ASSERT_EQ(Shell("mkdir " + dir.file("out")), 0);
    WritePatternFile(dir.file("film.avi"), kSourceSize);
    // Another set's chips and a file that merely starts with NAME are not NAME's.
    WriteFile(dir.file("out/other.avi.D01"), {1});
    WriteFile(dir.file("out/film.avi.D01.bak"), {1});
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        pickers.QueuePath(dir.cfile("film.avi"));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(dir.cfile("out"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Click(dlg, IDOK);
        EXPECT_TRUE(PumpUntil([&] { return !boxes.Boxes().empty(); }));
    });
    EXPECT_EQ(Texts(boxes), std::vector<CString>{u"The File Comminuting is Finished!"});
}

}  // namespace
