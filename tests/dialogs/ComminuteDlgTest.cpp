// The split dialog's checks before a run, its start, the file error of its own open, and its
// first state.

#include "DialogDriver.h"

#include "chips/ComminuteWorker.h"
#include "dialogs/CComminuteDlg.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Runs the split dialog modally and works it from a script inside its own loop: queued picker
// answers, clicks and keystrokes go in, recorded message boxes, control states and files in a
// temporary folder come out. Refusals come from two tables, one of bad entries and one of sources
// that are not regular files, and in both the script closes the dialog through IDCANCEL. A run
// that succeeds closes the dialog by itself with IDOK, so its script waits for the final box
// instead. Fixture members outlive the dialogs, which are locals of the test bodies.
constexpr uint64_t kMiB = 1048576;

class ComminuteDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language lives in the global application object, so an earlier test's choice would
        // carry over and break the literal English texts compared here.
        UseNoLanguage();
        // The folder has to exist even when nothing is written, because FilesWritten iterates it
        // and would throw on a missing one.
        Shell("mkdir " + m_dir.file("out"));
    }
    // A source of nSize bytes (sparse), picked through the file picker.
    void PickSource(CComminuteDlg& dlg, uint64_t nSize)
    {
        // resize_file needs an existing file, hence the empty write first; the resize then sets
        // the exact length, 0 included.
        WriteFile(m_dir.file("src.bin"), {});
        std::filesystem::resize_file(m_dir.file("src.bin"), nSize);
        // The answer must be queued before the click, since the click is what opens the picker.
        m_pickers.QueuePath(m_dir.cfile("src.bin"));
        Click(dlg, IDC_BROWSE_SOURCE);
    }
    void PickFolder(CComminuteDlg& dlg)
    {
        m_pickers.QueuePath(m_dir.cfile("out"));
        Click(dlg, IDC_BROWSE_FOLDER);
    }
    // Counts the entries directly in "out", whoever made them, so a file planted by a test counts
    // too.
    size_t FilesWritten() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(m_dir.file("out")), {}));
    }

    TempDir m_dir;
    // Keeps recording across dialogs within one test; a loop over several runs has to clear it
    // between them.
    CMessageBoxResponder m_boxes;
    CPickerAnswers m_pickers;
};

TEST_F(ComminuteDlgTest, StartsWithMiBFixedTheFocusOnComminuteAndNoChipCount)
{
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        auto* pUnit = qobject_cast<QComboBox*>(Control(dlg, IDC_COMBO_UNIT));
        ASSERT_TRUE(pUnit);
        EXPECT_EQ(pUnit->currentText(), QStringLiteral("M Bytes"));
        EXPECT_EQ(pUnit->itemText(0), QStringLiteral("K Bytes"));
        EXPECT_FALSE(pUnit->isEnabled());
        EXPECT_EQ(FocusedID(dlg), IDOK);
        EXPECT_TRUE(TextOf(dlg, IDC_EDIT_CHIP_COUNT).IsEmpty());
        EXPECT_TRUE(BarIsBlank(dlg.m_progress));
        Click(dlg, IDCANCEL);
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// Each refused entry: its message, with the exclamation icon, the focus where it belongs, and
// nothing started: no file written, every input enabled, the chip count untouched.
struct RefusedEntry {
    const char* name;
    // 0 differs from -1: it picks a real but empty file.
    int64_t nSource;        // -1: no source picked
    const char* pszSize;    // typed; a leading '-' is pasted, as only a paste can put it there
    bool bFolder;
    // The doubled backslash in some rows puts a backslash and a "b" into the expected text as two
    // characters.
    const char16_t* pszMessage;
    int nFocus;             // 0: the focus does not move
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failure prints the struct's raw bytes.
void PrintTo(const RefusedEntry& c, std::ostream* os)
{
    *os << c.name;
}

// Rows with several faults pin the order of the checks: allEmpty lacks everything but gets the
// source message, sizeZero also lacks a folder but gets the size message. The rest sit on limits.
// 4294967296 is 2^32, which would wrap to 0 in 32 bits, and 2147483648 is one above the largest
// signed value. 2 * kMiB - 1 is 2097151 bytes, one short of a 2 MiB chip. 100 * kMiB + 1 needs a
// 101st chip for its last byte. 4096 * kMiB is 2^32 bytes, so a source length cut to 32 bits would
// look empty.
const RefusedEntry kRefusedEntries[] = {
    {"allEmpty", -1, "", false, u"Please select the source file!", IDC_EDIT_SOURCE},
    {"noSource", -1, "1", true, u"Please select the source file!", IDC_EDIT_SOURCE},
    {"sizeEmpty", 5 * kMiB, "", true, u"Invalid file size!", IDC_EDIT_CHIP_SIZE},
    {"sizeZero", 5 * kMiB, "0", false, u"Invalid file size!", IDC_EDIT_CHIP_SIZE},
    {"sizeBeyond32Bits", 5 * kMiB, "4294967296", true, u"Invalid file size!", IDC_EDIT_CHIP_SIZE},
    {"sizeBeyondSigned32Bits", 5 * kMiB, "2147483648", true, u"Invalid file size!", IDC_EDIT_CHIP_SIZE},
    {"noFolder", 5 * kMiB, "1", false, u"Please select folder for destination file(s)!", IDC_EDIT_FOLDER},
    {"negativeSize", 500 * kMiB, "-3", true,
     u"The source file is less than cmnt size!\\bYou needn't comminute it at all.", 0},
    {"smallerThanAChip", 2 * kMiB - 1, "2", true,
     u"The source file is less than cmnt size!\\bYou needn't comminute it at all.", 0},
    {"emptySource", 0, "1", true, u"The source file is less than cmnt size!\\bYou needn't comminute it at all.", 0},
    {"chips101", 100 * kMiB + 1, "1", true, u"The destination files are too many(>100)!", 0},
    {"fourGiBInChipsOf1", 4096 * kMiB, "1", true, u"The destination files are too many(>100)!", 0},
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the fixture's.
class ComminuteRefusal : public ComminuteDlgTest, public ::testing::WithParamInterface<RefusedEntry> {};

TEST_P(ComminuteRefusal, IsReportedInOrderAndNothingStarts)
{
    const RefusedEntry& c = GetParam();
    m_boxes.Clear();
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        // The cast is valid because of the test before it; -1 would turn into 2^64 - 1.
        if (c.nSource >= 0) PickSource(dlg, uint64_t(c.nSource));
        if (c.bFolder) PickFolder(dlg);
        // An empty size has the terminator here and goes to Type, which then sends no key and
        // leaves the edit empty.
        if (c.pszSize[0] == '-') {
            QApplication::clipboard()->setText(QString::fromLatin1(c.pszSize));
            QWidget* pEdit = Control(dlg, IDC_EDIT_CHIP_SIZE);
            pEdit->setFocus();
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
            QApplication::sendEvent(pEdit, &paste);
            // Shows that the paste arrived; otherwise the case would test an empty size.
            ASSERT_EQ(TextOf(dlg, IDC_EDIT_CHIP_SIZE), Cs(c.pszSize));
        } else {
            Type(dlg, IDC_EDIT_CHIP_SIZE, QString::fromLatin1(c.pszSize));
        }
        // A count shown by an earlier run stays as it was.
        dlg.SetDlgItemText(IDC_EDIT_CHIP_COUNT, u"7");
        // Parks the focus on a control that no refusal selects, so both a move and a stay are
        // visible. Click does not disturb it, as QPushButton::click() leaves the focus alone.
        Control(dlg, IDCANCEL)->setFocus();
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText, CString(c.pszMessage));
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
        EXPECT_EQ(m_boxes.Boxes()[0].nButtons, MB_OK);
        EXPECT_EQ(FocusedID(dlg), c.nFocus ? c.nFocus : IDCANCEL);
        for (int nID : {IDOK, IDC_EDIT_CHIP_SIZE, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE})
            EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_CHIP_COUNT), CString(u"7"));
        // The state word is global and keeps what an earlier run left, so the check excludes
        // running and does not expect one particular value.
        EXPECT_NE(g_nComminuteState.load(), TS_RUNNING);
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(FilesWritten(), 0u);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Entries, ComminuteRefusal, ::testing::ValuesIn(kRefusedEntries),
                         [](const auto& test) { return std::string(test.param.name); });

// The limits that pass: a source of exactly one chip, and of exactly 100 chips.
TEST_F(ComminuteDlgTest, OneAndAHundredChipsRunAndShowTheirCount)
{
    struct Case {
        uint64_t nSource;
        const char16_t* pszCount;
        const char* pszLastChip;
    };
    // 1 MiB / 1 MiB gives 1 chip and 100 MiB / 1 MiB gives 100; one byte more is the refused
    // chips101 row. The chip number has at least two digits and grows to three at 100.
    for (const Case& c : {Case{kMiB, u"1", "src.bin.D01"}, Case{100 * kMiB, u"100", "src.bin.D100"}}) {
        SCOPED_TRACE(c.pszLastChip);
        // Without this the wait below would be satisfied at once by the previous case's box.
        m_boxes.Clear();
        // A fresh folder each time: replacing the set of the case before is not what is tested.
        ASSERT_EQ(Shell("rm -f " + m_dir.file("out") + "/*"), 0);
        CComminuteDlg dlg;
        INT_PTR nResult = RunModal(dlg, [&] {
            PickSource(dlg, c.nSource);
            PickFolder(dlg);
            Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
            Click(dlg, IDOK);
            // Read before any events are pumped, so the count must be set by the time the click
            // returns.
            EXPECT_EQ(TextOf(dlg, IDC_EDIT_CHIP_COUNT), CString(c.pszCount));
            EXPECT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(Texts(m_boxes), std::vector<CString>{u"The File Comminuting is Finished!"});
        // The source divides evenly, so even the last chip is full size.
        EXPECT_EQ(FileSize(m_dir.file("out/" + std::string(c.pszLastChip))), kMiB);
    }
}

TEST_F(ComminuteDlgTest, SourceGoneSincePickedGivesTheFileErrorBoxAndNothingChanges)
{
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        PickSource(dlg, 3 * kMiB);
        PickFolder(dlg);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        // The fields still hold the path and 3 MiB in 1 MiB chips is a valid plan, so the missing
        // file is the one thing left to fail.
        std::filesystem::remove(m_dir.file("src.bin"));
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText, m_dir.cfile("src.bin") + u" was not found.");
        // A file error carries the stop icon, unlike refused entries with their exclamation icon.
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONSTOP);
        for (int nID : {IDOK, IDC_EDIT_CHIP_SIZE, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID));
        EXPECT_TRUE(TextOf(dlg, IDC_EDIT_CHIP_COUNT).IsEmpty());
        EXPECT_NE(g_nComminuteState.load(), TS_RUNNING);
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(FilesWritten(), 0u);
}

TEST_F(ComminuteDlgTest, CancelledPickersLeaveTheFieldsAndAnotherPickReplacesThem)
{
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        PickSource(dlg, kMiB);
        PickFolder(dlg);
        m_pickers.QueueCancel();
        Click(dlg, IDC_BROWSE_SOURCE);
        m_pickers.QueueCancel();
        Click(dlg, IDC_BROWSE_FOLDER);
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_SOURCE), m_dir.cfile("src.bin"));
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_FOLDER), m_dir.cfile("out"));
        // These paths are just shown in the fields; no run is started on them.
        m_pickers.QueuePath(u"/");
        Click(dlg, IDC_BROWSE_FOLDER);
        m_pickers.QueuePath(u"/etc/hostname");
        Click(dlg, IDC_BROWSE_SOURCE);
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_FOLDER), CString(u"/"));
        EXPECT_EQ(TextOf(dlg, IDC_EDIT_SOURCE), CString(u"/etc/hostname"));
        EXPECT_TRUE(TextOf(dlg, IDC_EDIT_CHIP_COUNT).IsEmpty());
        Click(dlg, IDCANCEL);
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// A source that is not a regular file is refused before anything opens it: a FIFO would block the
// window in its open, a folder would reach the worker and cut an older chip 1 of that name.
struct SpecialSource {
    const char* name;
    const char* pszMake;  // shell command run in the temporary folder; makes "film.avi"
};

void PrintTo(const SpecialSource& c, std::ostream* os)
{
    *os << c.name;
}

class ComminuteSpecialSource : public ComminuteDlgTest, public ::testing::WithParamInterface<SpecialSource> {};

TEST_P(ComminuteSpecialSource, IsRefusedAndNothingIsTouched)
{
    ASSERT_EQ(Shell("cd " + m_dir.path() + " && " + GetParam().pszMake), 0);
    // An older set's chip 1 must come through untouched.
    WriteFile(m_dir.file("out/film.avi.D01"), {1, 2, 3});
    CComminuteDlg dlg;
    RunModal(dlg, [&] {
        m_pickers.QueuePath(m_dir.cfile("film.avi"));
        Click(dlg, IDC_BROWSE_SOURCE);
        PickFolder(dlg);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("1"));
        Control(dlg, IDCANCEL)->setFocus();
        Click(dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].strText,
                  u"This is a folder or a device, not a regular file:\n" + m_dir.cfile("film.avi"));
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
        EXPECT_EQ(FocusedID(dlg), IDC_EDIT_SOURCE);
        for (int nID : {IDOK, IDC_EDIT_CHIP_SIZE, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE}) EXPECT_TRUE(IsEnabled(dlg, nID));
        EXPECT_TRUE(TextOf(dlg, IDC_EDIT_CHIP_COUNT).IsEmpty());
        EXPECT_NE(g_nComminuteState.load(), TS_RUNNING);
        Click(dlg, IDCANCEL);
    });
    // The one entry is the planted chip. Its bytes are compared as well, because a truncated file
    // would still count as one.
    EXPECT_EQ(FilesWritten(), 1u);
    EXPECT_EQ(ReadFile(m_dir.file("out/film.avi.D01")), (std::vector<unsigned char>{1, 2, 3}));
}

// The link rows lead to a device and a FIFO, so the check has to judge the target of a link, not
// the link itself.
INSTANTIATE_TEST_SUITE_P(Kinds, ComminuteSpecialSource,
                         ::testing::Values(SpecialSource{"fifo", "mkfifo film.avi"},
                                           SpecialSource{"folder", "mkdir film.avi && head -c 3000000 /dev/zero > film.avi/x"},
                                           SpecialSource{"linkToADevice", "ln -s /dev/zero film.avi"},
                                           SpecialSource{"linkToAFifo", "mkfifo f && ln -s f film.avi"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
