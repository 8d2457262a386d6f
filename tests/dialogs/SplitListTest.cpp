// What the split dialog writes beside its set as the Setting menu chose: the checksum list, in
// the command line's format and accepted by sha256sum and by merge --verify, and recovery chips;
// an older set's own list and recovery chips go, a user's list stops the split unwritten.

#include "DialogDriver.h"

#include "app/CMainApp.h"
#include "chips/ComminuteWorker.h"
#include "chips/RecoverySet.h"
#include "dialogs/CComminuteDlg.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char16_t kFinished[] = u"The File Comminuting is Finished!";

std::string Cli()
{
    return BinDir() + "/tarvex-cli";
}

class SplitList : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseNoLanguage();
        // Three chips of 1 MiB, the last of 100000 bytes.
        WritePatternFile(m_dir.file("film.avi"), 2 * 1048576 + 100000, 5);
        fs::create_directories(m_dir.file("chips"));
        fs::create_directories(m_dir.file("out"));
    }
    void TearDown() override { UseNoLanguage(); }

    // Runs the dialog with these choices on film.avi into chips/, in chips of 1 MiB, until
    // nBoxes boxes have come and no worker lives; the boxes answer from m_boxes' queue. With
    // bRefused the dialog stays open after them and is closed. The dialog's result is returned.
    INT_PTR Split(const SPLITOPTIONS& options, size_t nBoxes = 1, bool bRefused = false)
    {
        CComminuteDlg dlg(theApp.GetLanguageTexts(), options);
        return RunModal(dlg, [&] {
            m_pickers.QueuePath(m_dir.cfile("film.avi"));
            Click(dlg, IDC_BROWSE_SOURCE);
            m_pickers.QueuePath(m_dir.cfile("chips"));
            Click(dlg, IDC_BROWSE_FOLDER);
            Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
            const size_t nBefore = m_boxes.Boxes().size();
            Click(dlg, IDOK);
            EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() >= nBefore + nBoxes && !IsWorkerAlive(g_comminuteWorker); }));
            if (bRefused) {
                EXPECT_TRUE(IsEnabled(dlg, IDOK));
                Click(dlg, IDCANCEL);
            }
        });
    }

    std::string Chips(const std::string& name) const { return m_dir.file("chips/" + name); }

    TempDir m_dir;
    CMessageBoxResponder m_boxes;
    CPickerAnswers m_pickers;
};

TEST_F(SplitList, TheDefaultWritesTheCommandLinesListThatSha256sumAndMergeVerifyAccept)
{
    ASSERT_EQ(chmod(m_dir.file("film.avi").c_str(), 0640), 0);
    EXPECT_EQ(Split(SPLITOPTIONS{}), IDOK);
    EXPECT_EQ(Texts(m_boxes), std::vector<CString>{kFinished});
    ASSERT_TRUE(FileExists(Chips("film.avi.sha256")));

    // The very bytes the command line writes for the same set.
    fs::create_directories(m_dir.file("cli"));
    ASSERT_EQ(Shell(Cli() + " split " + m_dir.file("film.avi") + " --size 1 --checksum --to " + m_dir.file("cli")), 0);
    EXPECT_EQ(ReadFile(Chips("film.avi.sha256")), ReadFile(m_dir.file("cli/film.avi.sha256")));
    // The source's permission bits under the umask, as the chips have them.
    EXPECT_EQ(fs::status(Chips("film.avi.sha256")).permissions(), fs::status(Chips("film.avi.D01")).permissions());

    // sha256sum checks the chips where they lie and the whole file beside the source.
    EXPECT_EQ(Shell("cd " + m_dir.file("chips") + " && grep '\\.D[0-9]*$' film.avi.sha256 | sha256sum -c --strict --quiet -"), 0);
    EXPECT_EQ(Shell("cd " + m_dir.path() + " && grep -v '\\.D[0-9]*$' chips/film.avi.sha256 | sha256sum -c --strict --quiet -"), 0);
    EXPECT_EQ(Shell(Cli() + " merge " + Chips("film.avi.DQK") + " --to " + m_dir.file("out") + " --verify"), 0);
    EXPECT_EQ(ReadFile(m_dir.file("out/film.avi")), ReadFile(m_dir.file("film.avi")));
}

// With the item off no list is written, and the list of this program's from the set before goes
// with that set; a cancelled run writes no list either.
TEST_F(SplitList, WithoutTheItemOrCancelledNoListIsLeft)
{
    ASSERT_EQ(Split(SPLITOPTIONS{}), IDOK);
    ASSERT_TRUE(FileExists(Chips("film.avi.sha256")));
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDYES);  // replace the set there
    EXPECT_EQ(Split(SPLITOPTIONS{FALSE, 0}, 2), IDOK);
    EXPECT_EQ(Texts(m_boxes).back(), CString(kFinished));
    EXPECT_FALSE(FileExists(Chips("film.avi.sha256")));
    EXPECT_TRUE(FileExists(Chips("film.avi.DQK")));
}

TEST_F(SplitList, TwoRecoveryChipsMakeASetTheScanFindsWholeAndNoneRemovesThem)
{
    EXPECT_EQ(Split(SPLITOPTIONS{TRUE, 2}), IDOK);
    EXPECT_EQ(Texts(m_boxes), std::vector<CString>{kFinished});
    const CString strBase = CString::FromUtf8(Chips("film.avi"));
    EXPECT_TRUE(FileExists(Chips("film.avi.R01")));
    EXPECT_TRUE(FileExists(Chips("film.avi.R02")));
    EXPECT_FALSE(FileExists(Chips("film.avi.R03")));
    const RECOVERYSCAN scan = ScanRecoverySet(strBase);
    EXPECT_EQ(scan.verdict, RecoveryScanVerdict::ok);
    EXPECT_TRUE(scan.IsWhole());
    EXPECT_EQ(scan.vecRecovery.size(), 2u);
    // The command line repairs a chip lost from it.
    fs::remove(Chips("film.avi.D02"));
    EXPECT_EQ(Shell(Cli() + " repair " + Chips("film.avi.DQK") + " >/dev/null 2>&1"), 0);
    EXPECT_EQ(Shell("cd " + m_dir.file("chips") + " && grep '\\.D[0-9]*$' film.avi.sha256 | sha256sum -c --quiet -"), 0);

    // A user's file at a recovery chip's name is theirs; the set's own recovery chips go.
    const std::vector<unsigned char> users = PatternBytes(5000, 8);
    WriteFile(Chips("film.avi.R03"), users);
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDYES);
    EXPECT_EQ(Split(SPLITOPTIONS{TRUE, 0}, 2), IDOK);
    EXPECT_FALSE(FileExists(Chips("film.avi.R01")));
    EXPECT_FALSE(FileExists(Chips("film.avi.R02")));
    EXPECT_EQ(ReadFile(Chips("film.avi.R03")), users);
}

// A cancelled copy stops the hasher: no list, and the older set's own list has gone with it.
TEST_F(SplitList, ACancelledCopyLeavesNoList)
{
    ASSERT_EQ(Split(SPLITOPTIONS{}), IDOK);
    m_boxes.Clear();
    // A sparse source large enough that the cancel comes while it is copied.
    std::filesystem::resize_file(m_dir.file("film.avi"), 0);
    std::filesystem::resize_file(m_dir.file("film.avi"), 100ull << 20);
    m_boxes.QueueAnswer(IDYES);  // replace the set there
    m_boxes.QueueAnswer(IDYES);  // cancel the run
    CComminuteDlg dlg(theApp.GetLanguageTexts(), SPLITOPTIONS{});
    RunModal(dlg, [&] {
        m_pickers.QueuePath(m_dir.cfile("film.avi"));
        Click(dlg, IDC_BROWSE_SOURCE);
        m_pickers.QueuePath(m_dir.cfile("chips"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Click(dlg, IDOK);
        // Once the run has written past the earlier set of three chips: its header chip and list are gone.
        EXPECT_TRUE(PumpUntil([&] { return FileExists(Chips("film.avi.D05")) || !IsWorkerAlive(g_comminuteWorker); }));
        Click(dlg, IDCANCEL);
        EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() >= 3 && !IsWorkerAlive(g_comminuteWorker); }));
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(Texts(m_boxes).back(), CString(u"The File Comminuting is canceled!")) << testing::PrintToString(Texts(m_boxes));
    EXPECT_FALSE(FileExists(Chips("film.avi.sha256")));
    EXPECT_FALSE(FileExists(Chips("film.avi.DQK")));
}

// Every open of path in this process after the first two (the dialog's check and the copy's own)
// held up 15 s by strace until this object goes: the checksums, which open the source again for
// every piece they read, fall behind the copy.
class CSlowOpens {
public:
    explicit CSlowOpens(const std::string& path)
    {
        const std::string pidFile = m_dir.file("strace.pid");
        if (Shell("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) return;
        Shell("strace -f -qq -o /dev/null -P '" + path + "' -e trace=openat -e inject=openat:delay_enter=15000000:when=3+ -p " +
              std::to_string(::getpid()) + " >/dev/null 2>&1 & echo $! > " + pidFile);
        const std::vector<unsigned char> pid = ReadFile(pidFile);
        m_nPid = std::atoi(std::string(pid.begin(), pid.end()).c_str());
        // Attached once this process shows a tracer.
        for (int i = 0; i < 200 && !IsTraced(); ++i) ::usleep(10000);
        if (!IsTraced()) m_nPid = 0;
    }
    ~CSlowOpens()
    {
        if (m_nPid <= 0) return;
        ::kill(m_nPid, SIGTERM);
        for (int i = 0; i < 500 && IsTraced(); ++i) ::usleep(10000);
    }
    bool IsActive() const { return m_nPid > 0; }

private:
    static bool IsTraced()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("TracerPid:")) return std::atoi(line.c_str() + 10) != 0;
        return false;
    }
    TempDir m_dir;
    int m_nPid = 0;
};

// While the checksums of a finished copy are still made (held up by slow opens of the source),
// the user acts; the set stays complete and no list of this program's is written.
struct LateCase {
    const char* name;
    bool bCancel;  // a close request answered Yes; else a user's own NAME.sha256 appears
    std::vector<const char16_t*> texts;
};

class SplitListLate : public SplitList, public ::testing::WithParamInterface<LateCase> {
protected:
    bool BeatenByTheChecksums() const
    {
        return !m_boxes.Boxes().empty() && m_boxes.Boxes()[0].strText == CString(kFinished);
    }
};

TEST_P(SplitListLate, LeavesTheSetCompleteAndNoListOfOurs)
{
    const LateCase& c = GetParam();
    CSlowOpens slow(m_dir.file("film.avi"));
    if (!slow.IsActive()) GTEST_SKIP() << "strace cannot trace here";
    const std::string text = std::string(64, 'e') + "  film.avi\n";
    const std::vector<unsigned char> users(text.begin(), text.end());
    m_boxes.QueueAnswer(IDYES);  // cancel the checksums
    CComminuteDlg dlg(theApp.GetLanguageTexts(), SPLITOPTIONS{});
    const INT_PTR nResult = RunModal(dlg, [&] {
        m_pickers.QueuePath(m_dir.cfile("film.avi"));
        Click(dlg, IDC_BROWSE_SOURCE);
        m_pickers.QueuePath(m_dir.cfile("chips"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Click(dlg, IDOK);
        // The header chip is the copy's last step.
        EXPECT_TRUE(PumpUntil([&] { return !IsWorkerAlive(g_comminuteWorker) && FileExists(Chips("film.avi.DQK")); }));
        if (BeatenByTheChecksums()) return;
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_FALSE(IsEnabled(dlg, IDOK));
        if (c.bCancel) Click(dlg, IDCANCEL);
        else WriteFile(Chips("film.avi.sha256"), users);
        EXPECT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() >= c.texts.size() || BeatenByTheChecksums(); }));
    });
    // A machine too busy to see the copy end before the held-up checksums did shows nothing here.
    if (BeatenByTheChecksums()) GTEST_SKIP() << "the checksums ended before the copy's end was seen";
    EXPECT_EQ(nResult, IDOK);
    std::vector<CString> expected;
    for (std::u16string t : c.texts) {
        if (const size_t n = t.find(u"LIST"); n != std::u16string::npos) t.replace(n, 4, CString::FromUtf8(Chips("film.avi.sha256")).Str());
        expected.push_back(CString(t.c_str()));
    }
    EXPECT_EQ(Texts(m_boxes), expected);
    if (c.bCancel) {
        EXPECT_FALSE(FileExists(Chips("film.avi.sha256")));
    } else {
        EXPECT_EQ(ReadFile(Chips("film.avi.sha256")), users);
    }
    EXPECT_EQ(ReadFile(Chips("film.avi.DQK")), (std::vector<unsigned char>{3, 0, 0, 0}));
}

const LateCase kLate[] = {
    {"cancelled", true,
     {u"Are you sure to cancel this File Comminuting?",
      u"The chip files are complete, but the checksums were canceled, so no checksum list was written."}},
    {"usersListAppears", false,
     {u"The chip files are complete, but no checksum list was written: LIST appeared during the split and is not this "
      u"program's."}},
};
INSTANTIATE_TEST_SUITE_P(Checksums, SplitListLate, ::testing::ValuesIn(kLate),
                         [](const auto& test) { return std::string(test.param.name); });

// A list that cannot be written leaves the set complete, and the box says just that.
TEST_F(SplitList, AListThatDoesNotFitIsToldApartFromTheSplit)
{
    // Room for the chips and the header chip to the page (256 + 256 + 25 + 1), none for the list.
    const std::string small = m_dir.file("small");
    fs::create_directories(small);
    if (Shell("mount -t tmpfs -o size=" + std::to_string(538 * 4096) + " tmpfs '" + small + "' 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string path;
        ~Unmount() { Shell("umount '" + path + "' 2>/dev/null || umount -l '" + path + "'"); }
    } unmount{small};

    CComminuteDlg dlg(theApp.GetLanguageTexts(), SPLITOPTIONS{});
    const INT_PTR nResult = RunModal(dlg, [&] {
        m_pickers.QueuePath(m_dir.cfile("film.avi"));
        Click(dlg, IDC_BROWSE_SOURCE);
        m_pickers.QueuePath(CString::FromUtf8(small));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Click(dlg, IDOK);
        EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
    });
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].strText, u"The chip files are complete, but the checksum list could not be written:\nDisk full while accessing " +
                                              CString::FromUtf8(small + "/film.avi.sha256") + u". (No space left on device)");
    EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONERROR);
    EXPECT_EQ(ReadFile(small + "/film.avi.DQK"), (std::vector<unsigned char>{3, 0, 0, 0}));
    EXPECT_EQ(FileSize(small + "/film.avi.D03"), 100000u);
    EXPECT_FALSE(FileExists(small + "/film.avi.sha256"));
}

// A NAME.sha256 that is not this program's list stops the split before anything is written,
// said in the user's language; the file keeps its bytes.
struct RefusalCase {
    const char* name;
    const char16_t* pszCode;  // null: no language file
    int nIndex;
    const char16_t* pszText;  // after the list's path
};

class SplitListRefusal : public SplitList, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SplitListRefusal, AUsersOwnListStopsTheSplitAndKeepsItsBytes)
{
    if (GetParam().pszCode) UseLanguage(GetParam().pszCode, GetParam().nIndex);
    const std::string text = std::string(64, 'e') + "  film.avi\n";
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    WriteFile(Chips("film.avi.sha256"), bytes);
    EXPECT_EQ(Split(SPLITOPTIONS{}, 1, true), IDCANCEL);
    EXPECT_EQ(Texts(m_boxes), std::vector<CString>{CString::FromUtf8(Chips("film.avi.sha256")) + GetParam().pszText});
    EXPECT_EQ(ReadFile(Chips("film.avi.sha256")), bytes);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir.file("chips"))) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"film.avi.sha256"});
}

const char16_t kRefusalEnglish[] = u" is not a checksum list of this program's, so it is left as it is and nothing is "
                                   u"split. Move it away, or split without writing a checksum file.";
const RefusalCase kRefusals[] = {
    {"none", nullptr, 0, kRefusalEnglish},
    {"ENG", u"ENG", 0, kRefusalEnglish},
    {"CHT", u"CHT", 2, u" 不是本程式的檢查碼清單，因此保持原樣，不進行分割。請將它移走，或者不寫入檢查碼檔案再分割。"},
    {"JAP", u"JAP", 3,
     u" はこのプログラムのチェックサム リストではないため、そのまま残し、分割は行いません。移動するか、チェックサム ファイルを書き込まずに分割してください。"},
};
INSTANTIATE_TEST_SUITE_P(Languages, SplitListRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
