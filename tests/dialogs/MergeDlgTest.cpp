// The merge dialog's reading of a chosen header chip, its checks before a run, the file errors of
// its own opens, and paths that do not fit.

#include "DialogDriver.h"

#include "chips/MergeWorker.h"
#include "dialogs/CMergeDlg.h"
#include "framework/testing/CHeldThreadStarts.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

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

struct ChosenFile {
    const char* name;
    std::vector<unsigned char> header;
    const char* pszChosen;
    const char16_t* pszTotal;
};

void PrintTo(const ChosenFile& c, std::ostream* os)
{
    *os << c.name;
}

const ChosenFile kChosenFiles[] = {
    {"headerChip", {12, 0, 0, 0}, "chips/film.avi.DQK", u"12"},
    {"aChipInstead", {12, 0, 0, 0}, "chips/film.avi.D05", u"12"},
    {"negative", {0xFD, 0xFF, 0xFF, 0xFF}, "chips/film.avi.DQK", u"-3"},
    {"longerThanFourBytes", {3, 1, 0, 0, 9, 9}, "chips/film.avi.DQK", u"259"},
    {"shorterThanFourBytes", {5}, "chips/film.avi.DQK", u"5"},
};

class MergeChosenFile : public MergeDlgTest, public ::testing::WithParamInterface<ChosenFile> {};

TEST_P(MergeChosenFile, ShowsItsHeaderChipsCountAndTheOutputName)
{
    const ChosenFile& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Choices, MergeChosenFile, ::testing::ValuesIn(kChosenFiles),
                         [](const auto& test) { return std::string(test.param.name); });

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
struct RefusedMerge {
    const char* name;
    std::vector<uint64_t> chips;
    std::vector<unsigned char> header;  // empty: no header chip chosen
    bool bFolder;
    const char* pszMessage;             // a %s stands for the chips folder
    UINT nIcon;
    int nFocus;                         // 0: the dialog has ended
};

void PrintTo(const RefusedMerge& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedMerge kRefusedMerges[] = {
    {"nothingChosen", {}, {}, false, "Please select the source file!", MB_ICONEXCLAMATION, IDC_EDIT_HEADER_CHIP},
    {"noHeaderChip", {}, {}, true, "Please select the source file!", MB_ICONEXCLAMATION, IDC_EDIT_HEADER_CHIP},
    {"totalOfOne", {1000}, {1, 0, 0, 0}, true, "The header chip file is bad!", MB_ICONEXCLAMATION, 0},
    {"totalOfZeroNoFolder", {1000}, {0, 0, 0, 0}, false, "The header chip file is bad!", MB_ICONEXCLAMATION, 0},
    {"noFolder", {1000, 1000}, {2, 0, 0, 0}, false, "Please select folder for destination file(s)!",
     MB_ICONEXCLAMATION, IDC_EDIT_FOLDER},
    {"negativeTotal", {1000, 1000}, {0xFD, 0xFF, 0xFF, 0xFF}, true, "The header chip file is bad!",
     MB_ICONEXCLAMATION, 0},
    {"totalAboveAHundred", std::vector<uint64_t>(101, 300), {101, 0, 0, 0}, true, "The header chip file is bad!",
     MB_ICONEXCLAMATION, 0},
    {"headerChipOfThreeBytes", {1000, 1000}, {2, 0, 0}, true, "The header chip file is bad!",
     MB_ICONEXCLAMATION, 0},
    {"fifteenOfTwelve", std::vector<uint64_t>(12, 1000), {15, 0, 0, 0}, true, "%s/film.avi.D13 was not found.",
     MB_ICONSTOP, IDCANCEL},
    {"middleChipMissing", {1000, 0, 1000, 10}, {4, 0, 0, 0}, true, "%s/film.avi.D02 was not found.", MB_ICONSTOP,
     IDCANCEL},
    {"middleChipShort", {1000, 999, 1000, 10}, {4, 0, 0, 0}, true,
     "The chip file does not fit its set, its size is wrong:\n%s/film.avi.D02", MB_ICONEXCLAMATION, IDCANCEL},
    {"lastChipLong", {1000, 1000, 1000, 1001}, {4, 0, 0, 0}, true,
     "The chip file does not fit its set, its size is wrong:\n%s/film.avi.D04", MB_ICONEXCLAMATION, IDCANCEL},
    {"lastChipEmpty", {1000, 1000, 0}, {3, 0, 0, 0}, true,
     "The chip file does not fit its set, its size is wrong:\n%s/film.avi.D03", MB_ICONEXCLAMATION, IDCANCEL},
};

class MergeRefusal : public MergeDlgTest, public ::testing::WithParamInterface<RefusedMerge> {};

TEST_P(MergeRefusal, IsReportedInOrderAndNothingStarts)
{
    const RefusedMerge& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Merges, MergeRefusal, ::testing::ValuesIn(kRefusedMerges),
                         [](const auto& test) { return std::string(test.param.name); });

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

// With this program's list beside the set, the merge checks every chip against it as it joins:
// a chip with one flipped byte ends the run with a box naming it, and the file the merge was
// allowed to replace keeps its bytes; an unharmed set merges as ever.
TEST_F(MergeDlgTest, ListBesideTheSetIsCheckedBeforeTheTargetIsReplaced)
{
    for (bool bFlipped : {false, true}) {
        SCOPED_TRACE(bFlipped ? "a chip flipped" : "the set whole");
        m_boxes.Clear();
        MakeSet({70000, 70000, 500}, {3, 0, 0, 0});
        ASSERT_EQ(Shell("cd '" + m_dir.file("chips") + "' && sha256sum film.avi.D0? > film.avi.sha256 && "
                        "cat film.avi.D0? | sha256sum | sed 's/-$/film.avi/' >> film.avi.sha256"),
                  0);
        const auto older = PatternBytes(1234, 5);
        WriteFile(m_dir.file("out/film.avi"), older);
        if (bFlipped) {
            auto chip = ReadFile(m_dir.file("chips/film.avi.D02"));
            chip[100] ^= 1;
            WriteFile(m_dir.file("chips/film.avi.D02"), chip);
        }
        m_boxes.QueueAnswer(IDYES);  // replace out/film.avi
        CMergeDlg dlg;
        RunModal(dlg, [&] {
            Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
            Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
            Click(dlg, IDOK);
            EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 2; }));
            if (bFlipped) Click(dlg, IDCANCEL);
        });
        ASSERT_EQ(m_boxes.Boxes().size(), 2u);
        if (bFlipped) {
            const CString strText = m_boxes.Boxes()[1].strText;
            EXPECT_GE(strText.Find(u"does not match its checksum"), 0) << strText.ToUtf8();
            EXPECT_GE(strText.Find(m_dir.cfile("chips/film.avi.D02")), 0) << strText.ToUtf8();
            EXPECT_EQ(ReadFile(m_dir.file("out/film.avi")), older);
        } else {
            EXPECT_EQ(m_boxes.Boxes()[1].strText, CString(u"The File Merging is Finished!"));
            EXPECT_EQ(ReadFile(m_dir.file("out/film.avi")).size(), 140500u);
        }
        EXPECT_EQ(g_pMergeCheck, nullptr);
        Shell("rm -f '" + m_dir.file("out") + "'/* '" + m_dir.file("chips") + "'/*");
    }
}

// A chosen file, or the header chip it leads to, that is not a regular file is refused when it is
// chosen, without being opened (a FIFO would block the window in its open).
struct SpecialChoice {
    const char* name;
    const char* pszMake;     // shell command run in the chips folder, beside a good set
    const char* pszChosen;   // what is picked, in the chips folder
    const char* pszRefused;  // the path the box names, in the chips folder
};

void PrintTo(const SpecialChoice& c, std::ostream* os)
{
    *os << c.name;
}

class MergeSpecialChoice : public MergeDlgTest, public ::testing::WithParamInterface<SpecialChoice> {};

TEST_P(MergeSpecialChoice, IsRefusedAndTheFieldsKeepTheirTexts)
{
    const SpecialChoice& c = GetParam();
    MakeSet({1000, 1000, 10}, {3, 0, 0, 0});
    ASSERT_EQ(Shell("cd " + m_dir.file("chips") + " && " + c.pszMake), 0);
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile(std::string("chips/") + c.pszChosen));
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText, u"This is a folder or a device, not a regular file:\n" +
                                                  m_dir.cfile(std::string("chips/") + c.pszRefused));
        EXPECT_TRUE(TextOf(dlg, IDC_EDIT_CHIP_TOTAL).IsEmpty());
        EXPECT_TRUE(TextOf(dlg, IDC_EDIT_FILE_NAME).IsEmpty());
        Click(dlg, IDCANCEL);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MergeSpecialChoice,
    ::testing::Values(SpecialChoice{"chosenFifo", "mkfifo pipe.DQK", "pipe.DQK", "pipe.DQK"},
                      SpecialChoice{"chosenFolder", "mkdir folder.DQK", "folder.DQK", "folder.DQK"},
                      SpecialChoice{"headerChipOfAChosenChipIsAFifo", "rm film.avi.DQK && mkfifo film.avi.DQK",
                                    "film.avi.D02", "film.avi.DQK"},
                      SpecialChoice{"chosenLinkToADevice", "ln -s /dev/zero zero.DQK", "zero.DQK", "zero.DQK"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MergeDlgTest, ChipThatIsAFifoIsRefusedBeforeAnythingIsWritten)
{
    MakeSet({1000, 1000, 10}, {3, 0, 0, 0});
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        ASSERT_EQ(Shell("cd " + m_dir.file("chips") + " && rm film.avi.D02 && mkfifo film.avi.D02"), 0);
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText,
                  u"This is a folder or a device, not a regular file:\n" + m_dir.cfile("chips/film.avi.D02"));
        EXPECT_NE(g_nMergeState.load(), TS_RUNNING);
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        Click(dlg, IDCANCEL);
    });
    EXPECT_FALSE(OutputExists());
}

// The total shown is the header chip's when it was chosen; a header chip rewritten since then
// (another split into the same folder) no longer vouches for the chips, and nothing is merged.
TEST_F(MergeDlgTest, HeaderChipChangedSinceItWasChosenIsBad)
{
    MakeSet({1000, 1000, 1000, 10}, {4, 0, 0, 0});
    CMergeDlg dlg;
    INT_PTR nResult = RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        ASSERT_EQ(TextOf(dlg, IDC_EDIT_CHIP_TOTAL), CString(u"4"));
        WriteFile(m_dir.file("chips/film.avi.DQK"), {3, 0, 0, 0});
        Click(dlg, IDOK);
        EXPECT_EQ(Texts(m_boxes), std::vector<CString>{u"The header chip file is bad!"});
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_FALSE(OutputExists());
}

// A choice whose header chip is missing keeps the earlier count on show; Merge must not join the
// new choice's chips by that count (they are an unfinished set), so it reads the header chip again.
TEST_F(MergeDlgTest, CountShownForAnEarlierChoiceIsNeverMerged)
{
    MakeSet({1000, 1000}, {2, 0, 0, 0});
    WriteFile(m_dir.file("chips/other.D01"), std::vector<unsigned char>(1000, 7));
    WriteFile(m_dir.file("chips/other.D02"), {7});
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/other.D01"));
        ASSERT_EQ(TextOf(dlg, IDC_EDIT_CHIP_TOTAL), CString(u"2"));
        m_boxes.Clear();
        Click(dlg, IDOK);
        EXPECT_EQ(Texts(m_boxes), std::vector<CString>{m_dir.cfile("chips/other.DQK") + u" was not found."});
        EXPECT_NE(g_nMergeState.load(), TS_RUNNING);
        Click(dlg, IDCANCEL);
    });
    EXPECT_FALSE(OutputExists());
}

// Recovery chips beside the set: the merge checks the set by them, rebuilds what is missing or
// damaged before the join, and refuses before anything is written when they cannot.
constexpr uint64_t kMiB = 1u << 20;

class MergeRecoveryTest : public MergeDlgTest {
protected:
    // film.avi of three chips of 1 MiB, the last one 777 bytes, split by tarvex-cli into chips/
    // with nRecovery recovery chips.
    void SplitWithRecovery(int nRecovery)
    {
        WritePatternFile(m_dir.file("film.avi"), 2 * kMiB + 777, 7);
        ASSERT_EQ(Cli("split '" + m_dir.file("film.avi") + "' --size 1 --to '" + m_dir.file("chips") + "' --recovery " +
                      std::to_string(nRecovery)),
                  0);
    }
    static int Cli(const std::string& args) { return Shell(std::string(TARVEX_BIN_DIR) + "/tarvex-cli " + args); }
    std::vector<std::string> ChipsFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.file("chips")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    INT_PTR MergeUntilABox(CMergeDlg& dlg)
    {
        return RunModal(dlg, [&] {
            Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
            Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
            Click(dlg, IDOK);
            EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
        });
    }
};

// A damage the recovery chips mend: the chips the Finished box must name as rebuilt and as kept.
struct MendedSet {
    const char* name;
    int nRecovery;
    void (*damage)(const TempDir& dir);
    std::vector<const char*> rebuilt;  // in the chips folder
    std::vector<const char*> kept;
};

void PrintTo(const MendedSet& c, std::ostream* os)
{
    *os << c.name;
}

const MendedSet kMendedSets[] = {
    {"deletedChip", 1, [](const TempDir& dir) { std::filesystem::remove(dir.file("chips/film.avi.D02")); },
     {"film.avi.D02"}, {}},
    {"flippedByte", 2, [](const TempDir& dir) { FlipByte(dir.file("chips/film.avi.D02"), 1000); },
     {"film.avi.D02"}, {"film.avi.D02.bad"}},
    {"lastChipCut", 1, [](const TempDir& dir) { std::filesystem::resize_file(dir.file("chips/film.avi.D03"), 100); },
     {"film.avi.D03"}, {"film.avi.D03.bad"}},
    {"headerChipMiscounts", 1, [](const TempDir& dir) { WriteFile(dir.file("chips/film.avi.DQK"), {7, 0, 0, 0}); },
     {"film.avi.DQK"}, {}},
};

class MergeMendedSet : public MergeRecoveryTest, public ::testing::WithParamInterface<MendedSet> {};

TEST_P(MergeMendedSet, IsRebuiltThenJoinedIdenticalAndTheFinishedBoxNamesWhatWasRebuilt)
{
    const MendedSet& c = GetParam();
    SplitWithRecovery(c.nRecovery);
    std::vector<std::vector<unsigned char>> originals;
    for (const char* pszName : c.rebuilt) originals.push_back(ReadFile(m_dir.file(std::string("chips/") + pszName)));
    std::vector<std::vector<unsigned char>> damaged;
    c.damage(m_dir);
    for (const char* pszName : c.kept) {
        std::string strOriginal = pszName;
        strOriginal.resize(strOriginal.size() - 4);  // without ".bad"
        damaged.push_back(ReadFile(m_dir.file("chips/" + strOriginal)));
    }

    CMergeDlg dlg;
    CString strTotal;  // as the Finished box shows: the count of the recovery chips, not the header chip's
    m_boxes.OnBox([&](const CRecordedBox&) {
        strTotal = TextOf(dlg, IDC_EDIT_CHIP_TOTAL);
        return 0;
    });
    EXPECT_EQ(MergeUntilABox(dlg), IDOK);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const CString strText = m_boxes.Boxes()[0].strText;
    EXPECT_EQ(strText.Find(u"The File Merging is Finished!"), 0) << strText.ToUtf8();
    EXPECT_GE(strText.Find(u"rebuilt from the recovery chips"), 0) << strText.ToUtf8();
    for (const char* pszName : c.rebuilt) EXPECT_GE(strText.Find(m_dir.cfile(std::string("chips/") + pszName)), 0) << pszName;
    EXPECT_EQ(strText.Find(u"kept as") >= 0, !c.kept.empty()) << strText.ToUtf8();
    for (const char* pszName : c.kept) EXPECT_GE(strText.Find(m_dir.cfile(std::string("chips/") + pszName)), 0) << pszName;
    EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
    EXPECT_EQ(strTotal, CString(u"3"));

    EXPECT_TRUE(ReadFile(m_dir.file("out/film.avi")) == ReadFile(m_dir.file("film.avi")));
    for (size_t i = 0; i < c.rebuilt.size(); ++i)
        EXPECT_TRUE(ReadFile(m_dir.file(std::string("chips/") + c.rebuilt[i])) == originals[i]) << c.rebuilt[i];
    for (size_t i = 0; i < c.kept.size(); ++i)
        EXPECT_TRUE(ReadFile(m_dir.file(std::string("chips/") + c.kept[i])) == damaged[i]) << c.kept[i];
    EXPECT_EQ(g_pMergeCheck, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Damages, MergeMendedSet, ::testing::ValuesIn(kMendedSets),
                         [](const auto& test) { return std::string(test.param.name); });

// A set the recovery chips cannot make whole is refused at Merge, before any question or write:
// the box names what is wrong, and the target and the chips keep every byte.
struct UnmendableSet {
    const char* name;
    int nRecovery;
    void (*damage)(const TempDir& dir);
    bool bFoundInTheRebuild;  // the headers and sizes look mendable: the replace question comes first
    std::vector<std::string> named;  // texts the box holds; a name in the chips folder starts with "film"
};

void PrintTo(const UnmendableSet& c, std::ostream* os)
{
    *os << c.name;
}

const UnmendableSet kUnmendableSets[] = {
    {"twoChipsGoneOneRecoveryChip", 1,
     [](const TempDir& dir) {
         std::filesystem::remove(dir.file("chips/film.avi.D01"));
         std::filesystem::remove(dir.file("chips/film.avi.D03"));
     },
     false,
     {"film.avi.D01", "film.avi.D03", "too few recovery chips are good", "Good recovery chips: 1 of 1"}},
    {"oneChipGoneItsRecoveryChipsParityDamaged", 1,
     [](const TempDir& dir) {
         std::filesystem::remove(dir.file("chips/film.avi.D02"));
         FlipByte(dir.file("chips/film.avi.R01"), 4096 + 100);
     },
     true,
     {"film.avi.D02", "Good recovery chips: 0 of 1"}},
    {"recoveryChipsOfTwoSets", 2,
     [](const TempDir& dir) {
         // Another film.avi, split with two recovery chips too; its second one joins this set.
         Shell("mkdir '" + dir.file("other") + "'");
         WritePatternFile(dir.file("other/film.avi"), 2 * kMiB + 777, 8);
         Shell(std::string(TARVEX_BIN_DIR) + "/tarvex-cli split '" + dir.file("other/film.avi") + "' --size 1 --to '" +
               dir.file("other") + "' --recovery 2");
         std::filesystem::copy_file(dir.file("other/film.avi.R02"), dir.file("chips/film.avi.R02"),
                                    std::filesystem::copy_options::overwrite_existing);
     },
     false,
     {"film.avi.R01", "film.avi.R02", "do not agree", "are recovery chips of different sets."}},
};

class MergeUnmendableSet : public MergeRecoveryTest, public ::testing::WithParamInterface<UnmendableSet> {};

TEST_P(MergeUnmendableSet, IsRefusedBeforeAnythingIsWrittenAndTheDialogStaysReady)
{
    const UnmendableSet& c = GetParam();
    SplitWithRecovery(c.nRecovery);
    c.damage(m_dir);
    const auto older = PatternBytes(1234, 5);
    WriteFile(m_dir.file("out/film.avi"), older);
    const std::vector<std::string> entries = ChipsFolder();
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        if (c.bFoundInTheRebuild) m_boxes.QueueAnswer(IDYES);  // replace out/film.avi
        Click(dlg, IDOK);
        const size_t nBoxes = c.bFoundInTheRebuild ? 2 : 1;
        EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == nBoxes; }));
        ASSERT_EQ(m_boxes.Boxes().size(), nBoxes);
        const CString strText = m_boxes.Boxes().back().strText;
        EXPECT_EQ(strText.Find(u"The file was not merged and nothing was written"), 0) << strText.ToUtf8();
        for (const std::string& named : c.named) {
            const CString strNamed = named.rfind("film", 0) == 0 ? m_dir.cfile("chips/" + named) : Cs(named);
            EXPECT_GE(strText.Find(strNamed), 0) << named << " in " << strText.ToUtf8();
        }
        EXPECT_NE(g_nMergeState.load(), TS_RUNNING);
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_TRUE(BarIsBlank(dlg.m_progress));
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(ReadFile(m_dir.file("out/film.avi")), older);
    EXPECT_EQ(ChipsFolder(), entries);
}

INSTANTIATE_TEST_SUITE_P(Damages, MergeUnmendableSet, ::testing::ValuesIn(kUnmendableSets),
                         [](const auto& test) { return std::string(test.param.name); });

// A cancel while the rebuild runs renames nothing: the set and the target are as they were, and
// the same Merge then rebuilds and joins. While the rebuild runs its line is on show, the inputs
// are off, and Close only asks.
TEST_F(MergeRecoveryTest, CancelDuringTheRebuildLeavesTheSetAndTheTargetAsTheyWere)
{
    SplitWithRecovery(1);
    std::filesystem::remove(m_dir.file("chips/film.avi.D02"));
    const auto older = PatternBytes(1234, 5);
    WriteFile(m_dir.file("out/film.avi"), older);
    const std::vector<std::string> entries = ChipsFolder();
    CMergeDlg dlg;
    auto held = std::make_unique<CHeldThreadStarts>();
    m_boxes.QueueAnswer(IDYES);  // replace out/film.avi
    m_boxes.QueueAnswer(IDYES);  // cancel the merge
    INT_PTR nResult = RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        Click(dlg, IDOK);
        EXPECT_EQ(TextOf(dlg, IDC_STATIC_PROGRESS_LINE),
                  CString(u"Checking the chips by the recovery chips and rebuilding any that are missing or damaged"));
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_FALSE(IsEnabled(dlg, nID)) << nID;
        Click(dlg, IDCANCEL);
        ASSERT_EQ(m_boxes.Boxes().size(), 2u);
        EXPECT_EQ(m_boxes.Boxes()[1].strText, CString(u"Are you sure to cancel this File Merging?"));
        // Stopping, not yet stopped: the dialog stays and says why.
        dlg.GetPeerWidget()->close();
        EXPECT_TRUE(dlg.ContinueModal());
        ASSERT_EQ(m_boxes.Boxes().size(), 3u);
        EXPECT_EQ(m_boxes.Boxes()[2].strText,
                  CString(u"The last copying has not stopped yet! Please wait a moment and try again."));
        held.reset();
        EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 4; }));
        ASSERT_EQ(m_boxes.Boxes().size(), 4u);
        EXPECT_EQ(m_boxes.Boxes()[3].strText, CString(u"The File Merging is canceled!"));
        EXPECT_EQ(m_boxes.Boxes()[3].nIcon, MB_ICONERROR);
        EXPECT_EQ(ChipsFolder(), entries);
        EXPECT_EQ(ReadFile(m_dir.file("out/film.avi")), older);
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_TRUE(BarIsBlank(dlg.m_progress));
        EXPECT_TRUE(TextOf(dlg, IDC_STATIC_PROGRESS_LINE).IsEmpty());

        m_boxes.QueueAnswer(IDYES);  // replace out/film.avi
        Click(dlg, IDOK);
        EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 6; }));
    });
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(m_boxes.Boxes().size(), 6u);
    EXPECT_GE(m_boxes.Boxes()[5].strText.Find(m_dir.cfile("chips/film.avi.D02")), 0);
    EXPECT_TRUE(ReadFile(m_dir.file("out/film.avi")) == ReadFile(m_dir.file("film.avi")));
}

// The join checks every chip by the digest its recovery chips give: a chip that changes after
// the rebuild has read it, size kept, is named and the output never takes the target's name.
TEST_F(MergeRecoveryTest, ChipChangedBetweenTheRebuildAndTheJoinIsNamedAndNothingIsJoined)
{
    SplitWithRecovery(1);
    std::filesystem::remove(m_dir.file("chips/film.avi.D02"));
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        {
            CHeldThreadStarts held;  // no event is pumped until the rebuild has started
            Click(dlg, IDOK);
        }
        // The rebuild has read every chip once the one it rebuilt has its name; its end, and the
        // join, wait for events to be pumped.
        for (int i = 0; i < 1000 && !FileExists(m_dir.file("chips/film.avi.D02")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(FileExists(m_dir.file("chips/film.avi.D02")));
        FlipByte(m_dir.file("chips/film.avi.D03"), 10);
        EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        const CString strText = m_boxes.Boxes()[0].strText;
        EXPECT_GE(strText.Find(u"does not match its digest in the recovery chips"), 0) << strText.ToUtf8();
        EXPECT_GE(strText.Find(m_dir.cfile("chips/film.avi.D03")), 0) << strText.ToUtf8();
        // The chip rebuilt before stays rebuilt, and the box says so.
        EXPECT_GE(strText.Find(u"rebuilt from the recovery chips before the join:\n" + m_dir.cfile("chips/film.avi.D02")), 0)
            << strText.ToUtf8();
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONERROR);
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        Click(dlg, IDCANCEL);
    });
    EXPECT_FALSE(FileExists(m_dir.file("out/film.avi")));
    EXPECT_EQ(g_pMergeCheck, nullptr);
}

// A file at a recovery chip's name that is none (a user's own film.avi.R01) is no help and no
// obstacle: the set merges as any set does, and the file keeps its bytes.
TEST_F(MergeRecoveryTest, FileAtARecoveryChipsNameThatIsNoneLeavesTheMergeAsEver)
{
    MakeSet({70000, 70000, 500}, {3, 0, 0, 0});
    const auto own = PatternBytes(5000, 9);
    WriteFile(m_dir.file("chips/film.avi.R01"), own);
    CMergeDlg dlg;
    EXPECT_EQ(MergeUntilABox(dlg), IDOK);
    EXPECT_EQ(Texts(m_boxes), std::vector<CString>{u"The File Merging is Finished!"});
    EXPECT_EQ(FileSize(m_dir.file("out/film.avi")), 140500u);
    EXPECT_EQ(ReadFile(m_dir.file("chips/film.avi.R01")), own);
}

// A rebuild that fails, here on a full file system, says why, renames nothing and leaves the
// dialog ready.
TEST_F(MergeRecoveryTest, RebuildOntoAFullFileSystemSaysWhyAndRenamesNothing)
{
    const std::string chips = m_dir.file("chips");
    if (Shell("mount -t tmpfs -o size=8m tmpfs '" + chips + "' 2>/dev/null") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string path;
        ~Unmount() { Shell("umount '" + path + "'"); }
    } unmount{chips};
    SplitWithRecovery(1);
    std::filesystem::remove(m_dir.file("chips/film.avi.D02"));
    Shell("dd if=/dev/zero of='" + chips + "/filler' bs=64k 2>/dev/null");
    const std::vector<std::string> entries = ChipsFolder();
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        Pick(dlg, IDC_BROWSE_SOURCE, m_dir.cfile("chips/film.avi.DQK"));
        Pick(dlg, IDC_BROWSE_FOLDER, m_dir.cfile("out"));
        Click(dlg, IDOK);
        EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        const CString strText = m_boxes.Boxes()[0].strText;
        EXPECT_EQ(strText.Find(u"The chips could not be rebuilt from the recovery chips, so the file was not merged:\n"), 0)
            << strText.ToUtf8();
        EXPECT_GE(strText.Find(u"Disk full while accessing " + m_dir.cfile("chips/film.avi.D02")), 0) << strText.ToUtf8();
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONERROR);
        for (int nID : {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_TRUE(BarIsBlank(dlg.m_progress));
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(ChipsFolder(), entries);
    EXPECT_FALSE(OutputExists());
}

}  // namespace
