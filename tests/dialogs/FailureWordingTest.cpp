// A run that fails on a real fault of the system, told by both front ends: tarvex-cli in its own
// words on one line with the name quoted, the dialog under Japanese in the Japanese sentences,
// naming the file, with the system's reason in Japanese too. Each front end runs as a process of its own, so that
// the fault (another user, an injected error) is that process's alone.

#include "DialogDriver.h"

#include "cli/CliProcess.h"
#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
constexpr uint64_t kMiB = 1048576;

enum class Fault {
    diskFull,       // the destination is a tmpfs with room for one and a half chips
    accessDenied,   // the destination is not writable for the user who runs the split
    readError,      // every kernel copy from the source fails with EIO
    folderFlush,    // every fsync fails with EIO: the merge's output is whole, its name unsure
};

// {dir} in a text stands for the test's folder.
struct FaultCase {
    const char* name;
    Fault fault;
    bool bMerge;              // a merge of the set "set/my film.avi"; else a split of "my film.avi"
    const char* pszFolder;    // the destination, in the test's folder
    const char* pszCliLine;   // what tarvex-cli writes to standard error
    const char* pszJapanese;  // the box's text
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

const FaultCase kFaults[] = {
    {"diskFull", Fault::diskFull, false, "small",
     "tarvex-cli: split failed: cannot write '{dir}/small/my film.avi.D02': No space left on device\n",
     "ファイルの分割に失敗しました：\n{dir}/small/my film.avi.D02 へのアクセス中にディスクがいっぱいになりました。 (デバイスに空き領域がありません)"},
    {"accessDenied", Fault::accessDenied, false, "out",
     "tarvex-cli: split failed: cannot create '{dir}/out/my film.avi': Permission denied\n",
     "ファイルの分割に失敗しました：\n{dir}/out/my film.avi へのアクセスが拒否されました。 (許可がありません)"},
    {"readError", Fault::readError, false, "out",
     "tarvex-cli: split failed: cannot read '{dir}/my film.avi': Input/output error\n",
     "ファイルの分割に失敗しました：\n{dir}/my film.avi へのアクセス中にハードウェアの I/O エラーが報告されました。 (入力/出力エラーです)"},
    {"folderFlush", Fault::folderFlush, true, "out",
     "tarvex-cli: '{dir}/out/my film.avi' is the new, complete file, but its name may not be on the disk yet: "
     "cannot write '{dir}/out': Input/output error\n",
     "{dir}/out/my film.avi は完成した新しいファイルですが、その名前はまだディスクに書き込まれていない可能性があります：\n"
     "{dir}/out へのアクセス中にハードウェアの I/O エラーが報告されました。 (入力/出力エラーです)"},
};

std::string InFolder(std::string text, const std::string& strDir)
{
    for (size_t nAt; (nAt = text.find("{dir}")) != std::string::npos;) text.replace(nAt, 5, strDir);
    return text;
}

// The source, the destination with its fault, and the command that runs a front end under it.
class FailureWording : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        const FaultCase& c = GetParam();
        // Another user must reach the source and the report folder.
        ::chmod(m_dir.path().c_str(), 0755);
        m_source = m_dir.file("my film.avi");
        WritePatternFile(m_source, 3 * kMiB, 7);
        if (c.bMerge) {
            fs::create_directories(m_dir.file("set"));
            for (int i = 1; i <= 3; ++i) WritePatternFile(m_dir.file("set/my film.avi.D0" + std::to_string(i)), kMiB, 7 + i);
            WriteFile(m_dir.file("set/my film.avi.DQK"), {3, 0, 0, 0});
            m_source = m_dir.file("set/my film.avi.DQK");
        }
        m_folder = m_dir.file(c.pszFolder);
        fs::create_directories(m_folder);
        fs::create_directories(m_dir.file("report"));
        ::chmod(m_dir.file("report").c_str(), 0777);
        switch (c.fault) {
        case Fault::diskFull:
            if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=1536k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
            m_bMounted = true;
            break;
        case Fault::accessDenied:
            if (Shell("setpriv --reuid=nobody true >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv cannot change the user here";
            ::chmod(m_folder.c_str(), 0555);
            m_wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
            break;
        case Fault::readError:
            if (Shell("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
            m_wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P", m_source,
                         "-e", "trace=copy_file_range", "-e", "inject=copy_file_range:error=EIO"};
            break;
        case Fault::folderFlush:
            if (Shell("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
            m_wrapper = {"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                         "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"};
            break;
        }
    }
    void TearDown() override
    {
        if (m_bMounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }

    std::string Expected(const char* pszText) const { return InFolder(pszText, m_dir.path()); }

    TempDir m_dir;
    std::string m_source, m_folder;
    std::vector<std::string> m_wrapper;
    bool m_bMounted = false;
};

TEST_P(FailureWording, CliSaysItInItsOwnWordsWithTheNameQuoted)
{
    std::vector<std::string> argv = m_wrapper;
    argv.push_back(CliPath());
    if (GetParam().bMerge) argv.insert(argv.end(), {"merge", m_source, "--to", m_folder});
    else argv.insert(argv.end(), {"split", m_source, "--size", "1", "--to", m_folder});
    CliResult r = CChildProcess(argv, m_dir.file("report")).Wait();
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.err, Expected(GetParam().pszCliLine));
    EXPECT_EQ(r.err.find("while accessing"), std::string::npos);
}

TEST_P(FailureWording, DialogUnderJapaneseSaysTheJapaneseSentenceNamingTheFile)
{
    const std::string report = m_dir.file("report/box");
    ::setenv("TARVEX_WORDING_REPORT", report.c_str(), 1);
    ::setenv("TARVEX_WORDING_SOURCE", m_source.c_str(), 1);
    ::setenv("TARVEX_WORDING_FOLDER", m_folder.c_str(), 1);
    ::setenv("TARVEX_WORDING_MERGE", GetParam().bMerge ? "1" : "0", 1);
    std::string cmd;
    for (const std::string& arg : m_wrapper) cmd += "'" + arg + "' ";
    cmd += "'" + fs::read_symlink("/proc/self/exe").string() +
           "' --gtest_filter=FailureWordingChild.DISABLED_ShowsTheBox --gtest_also_run_disabled_tests >/dev/null 2>&1";
    const int nStatus = Shell(cmd);
    ::unsetenv("TARVEX_WORDING_REPORT");
    ASSERT_EQ(nStatus, 0) << cmd;

    std::ifstream in(report);
    std::stringstream box;
    box << in.rdbuf();
    EXPECT_EQ(box.str(), "error\n" + Expected(GetParam().pszJapanese));
}

INSTANTIATE_TEST_SUITE_P(Faults, FailureWording, ::testing::ValuesIn(kFaults),
                         [](const auto& test) { return std::string(test.param.name); });

// The dialog's side of the case above, in the child: a split of the source (a merge of the
// header chip) into the folder under Japanese; the first box is written to the report, its icon
// on the first line.
TEST(FailureWordingChild, DISABLED_ShowsTheBox)
{
    const char* pszReport = std::getenv("TARVEX_WORDING_REPORT");
    if (!pszReport) GTEST_SKIP() << "run by FailureWording only";
    UseLanguage(u"JAP", 3);
    CMessageBoxResponder boxes;
    CPickerAnswers pickers;
    const bool bMerge = std::string(std::getenv("TARVEX_WORDING_MERGE")) == "1";
    std::unique_ptr<CDialog> pDlg;
    if (bMerge) pDlg = std::make_unique<CMergeDlg>();
    else pDlg = std::make_unique<CComminuteDlg>();
    CDialog& dlg = *pDlg;
    RunModal(dlg, [&] {
        pickers.QueuePath(Cs(std::getenv("TARVEX_WORDING_SOURCE")));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(Cs(std::getenv("TARVEX_WORDING_FOLDER")));
        Click(dlg, IDC_BROWSE_FOLDER);
        if (!bMerge) Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Click(dlg, IDOK);
        ASSERT_TRUE(PumpUntil([&] { return !boxes.Boxes().empty(); }));
        Click(dlg, IDCANCEL);
    });
    ASSERT_FALSE(boxes.Boxes().empty());
    const CRecordedBox& box = boxes.Boxes()[0];
    std::ofstream out(pszReport);
    out << (box.nIcon == MB_ICONERROR ? "error" : "other") << '\n' << box.strText.ToUtf8();
}

}  // namespace
