// The line under the progress bar: its figures from block counts, hashing counts and times, how
// often it changes, and the dialogs showing it, with the percentage in the caption, while a real
// worker runs.

#include "DialogDriver.h"

#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "dialogs/CProgressLine.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using std::chrono::milliseconds;
constexpr ULONGLONG kMiB = 1048576;

TEST(ProgressLineFigures, BytesAndDurations)
{
    const std::pair<ULONGLONG, const char16_t*> bytes[] = {
        {0, u"0 B"},           {1023, u"1023 B"},         {1024, u"1.00 KiB"},
        {1536, u"1.50 KiB"},   {10 * kMiB, u"10.0 MiB"},  {kMiB - 1, u"1023.9 KiB"},
        {5 * 1024 * kMiB, u"5.00 GiB"}, {1536 * 1024 * kMiB, u"1.50 TiB"},
    };
    for (const auto& [n, psz] : bytes) EXPECT_EQ(CProgressLine::FormatBytes(n), CString(psz)) << n;
    const std::pair<ULONGLONG, const char16_t*> durations[] = {
        {0, u"0:00"}, {59, u"0:59"}, {61, u"1:01"}, {3599, u"59:59"}, {3600, u"1:00:00"}, {3725, u"1:02:05"},
    };
    for (const auto& [n, psz] : durations) EXPECT_EQ(CProgressLine::FormatDuration(n), CString(psz)) << n;
}

struct LineStep {
    int nMs;             // since the start
    UINT nBlocks;
    const char16_t* pszLine;  // null: no new line then
    UINT nPercent;
};

// 40 MiB in 640 blocks, 11 chips of 60 blocks (the last one shorter).
TEST(ProgressLineFigures, ChangesAtMostFourTimesASecondAndAlwaysAtTheEnd)
{
    const LineStep steps[] = {
        {0, 0, u"0 B of 40.0 MiB  \u00B7  chip 1 of 11", 0},
        {100, 10, nullptr, 0},  // too soon after the last line
        {300, 60, u"3.75 MiB of 40.0 MiB  \u00B7  chip 2 of 11", 9},  // speed needs a second of the run
        {2000, 320, u"20.0 MiB of 40.0 MiB  \u00B7  10.0 MiB/s  \u00B7  0:02 left  \u00B7  chip 6 of 11", 50},
        {2100, 330, nullptr, 50},
        {2200, 640, u"40.0 MiB of 40.0 MiB  \u00B7  18.1 MiB/s  \u00B7  0:00 left  \u00B7  chip 11 of 11", 100},
    };
    CProgressLine line;
    const auto t0 = CProgressLine::Clock::now();
    line.Start(40 * kMiB, 640, 11, 60, t0);
    for (const LineStep& s : steps) {
        SCOPED_TRACE(s.nMs);
        CString strLine(u"unchanged");
        EXPECT_EQ(line.Update(s.nBlocks, t0 + milliseconds(s.nMs), strLine), s.pszLine ? TRUE : FALSE);
        EXPECT_EQ(strLine, CString(s.pszLine ? s.pszLine : u"unchanged"));
        EXPECT_EQ(line.GetPercent(), s.nPercent);
    }
}

// The same run with its bytes hashed too: the slower of the two counts, the copy's end is not the
// run's end, and speed and time left come from the slower one.
TEST(ProgressLineFigures, FollowsTheSlowerOfCopyAndHashing)
{
    struct HashedStep {
        int nMs;
        UINT nBlocks;
        ULONGLONG nHashed;
        const char16_t* pszLine;  // null: no new line then
        UINT nPercent;
    };
    const HashedStep steps[] = {
        {0, 0, 0, u"0 B of 40.0 MiB  \u00B7  chip 1 of 11", 0},
        {300, 100, 8 * kMiB, u"6.25 MiB of 40.0 MiB  \u00B7  chip 2 of 11", 15},  // the hashing ahead
        {600, 640, 10 * kMiB, u"10.0 MiB of 40.0 MiB  \u00B7  chip 3 of 11", 25},  // the copy over
        {700, 640, 12 * kMiB, nullptr, 25},  // the copy's end does not make a line due
        {2000, 640, 20 * kMiB, u"20.0 MiB of 40.0 MiB  \u00B7  10.0 MiB/s  \u00B7  0:02 left  \u00B7  chip 6 of 11", 50},
        {2100, 640, 40 * kMiB, u"40.0 MiB of 40.0 MiB  \u00B7  19.0 MiB/s  \u00B7  0:00 left  \u00B7  chip 11 of 11", 100},
    };
    ULONGLONG nHashed = 0;
    CProgressLine line;
    const auto t0 = CProgressLine::Clock::now();
    line.Start(40 * kMiB, 640, 11, 60, t0, [&] { return nHashed; });
    EXPECT_TRUE(line.FollowsHashing());
    for (const HashedStep& s : steps) {
        SCOPED_TRACE(s.nMs);
        nHashed = s.nHashed;
        CString strLine(u"unchanged");
        EXPECT_EQ(line.Update(s.nBlocks, t0 + milliseconds(s.nMs), strLine), s.pszLine ? TRUE : FALSE);
        EXPECT_EQ(strLine, CString(s.pszLine ? s.pszLine : u"unchanged"));
        EXPECT_EQ(line.GetPercent(), s.nPercent);
    }
}

TEST(ProgressLineFigures, SpeaksTheInterfaceLanguage)
{
    UseLanguage(u"JAP", 3);
    CProgressLine line;
    const auto t0 = CProgressLine::Clock::now();
    line.Start(40 * kMiB, 640, 11, 60, t0);
    CString strLine;
    ASSERT_TRUE(line.Update(320, t0 + milliseconds(2000), strLine));
    EXPECT_EQ(strLine, CString(u"20.0 MiB / 40.0 MiB  \u00B7  10.0 MiB/秒  \u00B7  残り 0:02  \u00B7  チップ 6 / 11"));
    UseNoLanguage();
}

// A real split long enough to be seen running: the line and the caption's percentage while it
// runs, both gone once it has ended.
TEST(ProgressLineInDialog, ShowsWhileTheRunGoesAndGoesWithIt)
{
    UseNoLanguage();
    TempDir dir;
    CMessageBoxResponder boxes;
    CPickerAnswers pickers;
    ASSERT_EQ(Shell("mkdir " + dir.file("out")), 0);
    WritePatternFile(dir.file("big.bin"), 48 * kMiB);
    CString strLineSeen, strCaptionSeen, strLineAtEnd, strCaptionAtEnd;
    CComminuteDlg dlg;
    boxes.OnBox([&](const CRecordedBox&) {
        strLineAtEnd = TextOf(dlg, IDC_STATIC_PROGRESS_LINE);
        strCaptionAtEnd = dlg.GetWindowText();
        return 0;
    });
    RunModal(dlg, [&] {
        EXPECT_EQ(TextOf(dlg, IDC_STATIC_PROGRESS_LINE), CString());
        pickers.QueuePath(dir.cfile("big.bin"));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(dir.cfile("out"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("4"));
        Click(dlg, IDOK);
        strLineSeen = TextOf(dlg, IDC_STATIC_PROGRESS_LINE);
        strCaptionSeen = dlg.GetWindowText();
        EXPECT_TRUE(PumpUntil([&] { return !boxes.Boxes().empty(); }));
    });
    // Shown at once when the run starts, before a block is copied.
    EXPECT_EQ(strLineSeen, CString(u"0 B of 48.0 MiB  \u00B7  chip 1 of 12"));
    EXPECT_EQ(strCaptionSeen, CString(u"0% File Comminute"));
    EXPECT_EQ(strLineAtEnd, CString());
    EXPECT_EQ(strCaptionAtEnd, CString(u"File Comminute"));
    EXPECT_EQ(Texts(boxes), std::vector<CString>{u"The File Comminuting is Finished!"});
}

// strace attached to this process for the object's life, holding each lseek on the given files
// for nDelayUs microseconds: each hashing thread makes one per chip it opens, a copy none.
class CHeldReads {
public:
    CHeldReads(const std::vector<std::string>& paths, int nDelayUs, const std::string& pidFile)
    {
        std::string command = "strace -f -qq -o /dev/null -p " + std::to_string(getpid());
        for (const std::string& path : paths) command += " -P '" + path + "'";
        command += " -e trace=lseek -e inject=lseek:delay_exit=" + std::to_string(nDelayUs) + " </dev/null & echo $! > '" +
                   pidFile + "'";
        if (Shell(command) != 0) return;
        std::ifstream(pidFile) >> m_nTracer;
        for (int i = 0; i < 500 && !Traced(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~CHeldReads()
    {
        if (m_nTracer <= 0) return;
        Shell("kill " + std::to_string(m_nTracer));
        for (int i = 0; i < 500 && Traced(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static bool Traced()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
        return false;
    }

private:
    int m_nTracer = 0;
};

// The caption's leading percentage ("42% File Merge").
int CaptionPercent(const CString& strCaption)
{
    return std::atoi(strCaption.ToUtf8().c_str());
}

// What the line and the caption showed while the bar was full, each change once, until the
// run's first box.
struct SEEN {
    CString strLine;
    int nPercent;
};

std::vector<SEEN> WatchAfterTheCopy(CDialog& dlg, int nBar, CMessageBoxResponder& boxes)
{
    std::vector<SEEN> afterCopy;
    EXPECT_TRUE(PumpUntil([&] {
        if (!boxes.Boxes().empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const CString strLine = TextOf(dlg, IDC_STATIC_PROGRESS_LINE);
        if (!strLine.IsEmpty() && BarIsFull(*dlg.GetDlgItem(nBar)) && (afterCopy.empty() || afterCopy.back().strLine != strLine))
            afterCopy.push_back({strLine, CaptionPercent(dlg.GetWindowText())});
        return false;
    }));
    return afterCopy;
}

// The copy alone would have shown all the bytes and 100 % once the bar was full: the line goes
// on below 100 % and climbs with the hashing.
void ExpectClimbingAfterTheCopy(const std::vector<SEEN>& afterCopy)
{
    std::string strSeen;
    for (const SEEN& seen : afterCopy) strSeen += seen.strLine.ToUtf8() + "\n";
    ASSERT_GE(afterCopy.size(), 3u) << strSeen;
    EXPECT_LT(afterCopy.front().nPercent, 100) << strSeen;
    for (size_t i = 1; i < afterCopy.size(); ++i) EXPECT_GE(afterCopy[i].nPercent, afterCopy[i - 1].nPercent) << strSeen;
    EXPECT_GT(afterCopy.back().nPercent, afterCopy.front().nPercent) << strSeen;
}

// A merge that checks the set against the list beside it, with the check held at every chip:
// once the copy is over (the bar full) the line and the caption go on with the hashing, below
// 100 % and climbing, and the run ends as finished.
TEST(ProgressLineInDialog, FollowsTheCheckAfterTheCopy)
{
    UseNoLanguage();
    TempDir dir;
    CMessageBoxResponder boxes;
    CPickerAnswers pickers;
    ASSERT_EQ(Shell("mkdir " + dir.file("out") + " " + dir.file("chips")), 0);
    std::vector<std::string> chips;
    for (int i = 1; i <= 6; ++i) {
        chips.push_back(dir.file("chips/f.D0" + std::to_string(i)));
        WritePatternFile(chips.back(), i < 6 ? kMiB : 100000, uint64_t(i));
    }
    WriteFile(dir.file("chips/f.DQK"), {6, 0, 0, 0});
    ASSERT_EQ(Shell("cd '" + dir.file("chips") + "' && sha256sum f.D0? > f.sha256 && "
                    "cat f.D0? | sha256sum | sed 's/-$/f/' >> f.sha256"),
              0);
    CHeldReads held(chips, 300000, dir.file("tracer.pid"));
    ASSERT_TRUE(CHeldReads::Traced());

    std::vector<SEEN> afterCopy;
    CMergeDlg dlg;
    RunModal(dlg, [&] {
        pickers.QueuePath(dir.cfile("chips/f.DQK"));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(dir.cfile("out"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Click(dlg, IDOK);
        afterCopy = WatchAfterTheCopy(dlg, IDC_PROGRESS_MERGE, boxes);
    });
    EXPECT_EQ(Texts(boxes), std::vector<CString>{u"The File Merging is Finished!"});
    ExpectClimbingAfterTheCopy(afterCopy);
}

// A split that writes the set's list hashes its chips from the source behind the copy; with
// those reads held, the line follows them after the copy's end, and the list is written.
TEST(ProgressLineInDialog, FollowsTheSplitsChecksumsAfterTheCopy)
{
    UseNoLanguage();
    TempDir dir;
    CMessageBoxResponder boxes;
    CPickerAnswers pickers;
    ASSERT_EQ(Shell("mkdir " + dir.file("chips")), 0);
    WritePatternFile(dir.file("f"), 5 * kMiB + 100000, 3);
    CHeldReads held({dir.file("f")}, 300000, dir.file("tracer.pid"));
    ASSERT_TRUE(CHeldReads::Traced());

    std::vector<SEEN> afterCopy;
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        pickers.QueuePath(dir.cfile("f"));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(dir.cfile("chips"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Click(dlg, IDOK);
        afterCopy = WatchAfterTheCopy(dlg, IDC_PROGRESS_COMMINUTE, boxes);
    });
    EXPECT_EQ(Texts(boxes), std::vector<CString>{u"The File Comminuting is Finished!"});
    ExpectClimbingAfterTheCopy(afterCopy);
    EXPECT_TRUE(std::filesystem::exists(dir.file("chips/f.sha256")));
}

}  // namespace
