// The dialogs' texts: the template's without a language file, the language file's with one, and
// the double-click greetings on the dialogs' background.

#include "DialogDriver.h"

#include "app/CMainApp.h"
#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "framework/ui/CDialogUnits.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Runs the split and merge dialogs modally under each language case and compares the captions,
// control texts and greeting boxes with a table. The fixture loads the case's language into the
// shared theApp before a test body builds its dialog, because the dialog takes its texts from
// theApp in its constructor. Check then drives the open dialog and judges the recorded boxes once
// it has closed. A separate test writes its own small language file to cover absent keys and an
// empty greeting.
struct TextsCase {
    const char* name;
    const char16_t* pszCode;  // null: no language file
    // Passed to UseLanguage together with pszCode; without a language file it is not read.
    int nIndex;
    std::vector<std::pair<int, const char16_t*>> split;  // control (0: the caption), text
    std::vector<std::pair<int, const char16_t*>> merge;
    const char16_t* pszSplitGreeting;
    const char16_t* pszMergeGreeting;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const TextsCase& c, std::ostream* os)
{
    *os << c.name;
}

// A row checks only the controls it lists. The ENG captions differ from the template's, "Split
// File" against "File Comminute", so a template caption left in place fails the test.
const TextsCase kCases[] = {
    {"none", nullptr, 0,
     {{0, u"File Comminute"}, {IDC_STATIC_SIZE_PROMPT, u"Files Size:"}, {IDC_STATIC_TOTAL_PROMPT, u"Files Total:"},
      {IDC_GROUP_DESTINATION, u"Destination"}, {IDC_GROUP_SOURCE, u"Source"},
      {IDC_STATIC_FOLDER_PROMPT, u"Saved into Folder:"}, {IDC_STATIC_SOURCE_PROMPT, u"Select Source File : "},
      {IDOK, u"Comminute"}, {IDCANCEL, u"Close"}, {IDC_BROWSE_SOURCE, u"..."}},
     {{0, u"File Merge"}, {IDC_GROUP_MERGE_DESTINATION, u"Destination"}, {IDC_GROUP_MERGE_SOURCE, u"Source"},
      {IDC_STATIC_HEADER_PROMPT, u"Select Header Chip File(.DQK):"}, {IDC_STATIC_MERGE_FOLDER_PROMPT, u"Saved into Folder:"},
      {IDC_STATIC_NAME_PROMPT, u"File Name:"}, {IDC_STATIC_CHIP_TOTAL_PROMPT, u"Chip Total:"}, {IDOK, u"Merge"},
      {IDCANCEL, u"Close"}},
     u"To split big file into several chip ones.", u"Unite all chip files into a big one."},
    {"ENG", u"ENG", 0,
     {{0, u"Split File"}, {IDC_STATIC_SIZE_PROMPT, u"Chip size:"}, {IDC_STATIC_TOTAL_PROMPT, u"Chip count:"},
      {IDC_STATIC_SOURCE_PROMPT, u"Select the file to split:"}, {IDOK, u"Split"}, {IDCANCEL, u"Close"}},
     {{0, u"Merge Files"}, {IDC_STATIC_HEADER_PROMPT, u"Select the header chip (.DQK):"},
      {IDC_STATIC_NAME_PROMPT, u"File name:"}, {IDC_STATIC_CHIP_TOTAL_PROMPT, u"Chip count:"}, {IDOK, u"Merge"}},
     u"Cut a big file into several smaller chip files.", u"Join all the chip files back into one big file."},
    {"CHS", u"CHS", 1,
     {{0, u"分割文件"}, {IDC_GROUP_DESTINATION, u"保存位置"}, {IDC_STATIC_FOLDER_PROMPT, u"保存到文件夹:"},
      {IDOK, u"分割"}, {IDCANCEL, u"关闭"}},
     {{0, u"合并文件"}, {IDC_GROUP_MERGE_SOURCE, u"源文件"}, {IDC_STATIC_HEADER_PROMPT, u"选择索引文件(.DQK):"},
      {IDOK, u"合并"}, {IDCANCEL, u"关闭"}},
     u"把一个大文件分割成若干个小的分块文件。", u"把所有分块文件合并成一个大文件。"},
};

class DialogTexts : public ::testing::TestWithParam<TextsCase> {
protected:
    void SetUp() override
    {
        if (GetParam().pszCode) UseLanguage(GetParam().pszCode, GetParam().nIndex);
        else UseNoLanguage();
    }
    // theApp outlives the fixture, so a language left loaded would reach the tests that run next.
    void TearDown() override { UseNoLanguage(); }

    // Checks the texts, then double-clicks the background (in the dialog's top-left margin, and
    // on a group box, which lets the mouse through) and checks the greeting.
    void Check(CDialog& dlg, const std::vector<std::pair<int, const char16_t*>>& texts, const char16_t* pszGreeting,
               int nGroup)
    {
        RunModal(dlg, [&] {
            for (const auto& [nID, pszText] : texts) {
                // An ID of 0 reads the window's caption, since that text belongs to no control.
                CString strText = nID ? TextOf(dlg, nID) : dlg.GetWindowText();
                EXPECT_EQ(strText, CString(pszText)) << nID;
            }
            // The points are given in dialog units and scaled by the dialog's font, so they follow
            // the layout when the font's size changes.
            const CDialogUnits units = CDialogUnits::FromFont(dlg.GetPeerWidget()->font());
            DoubleClick(dlg.GetPeerWidget(), QPoint(units.MapX(3), units.MapY(3)));
            DoubleClick(Control(dlg, nGroup), QPoint(units.MapX(60), units.MapY(90)));
            // A double-click on a control is the control's.
            DoubleClick(Control(dlg, IDC_EDIT_FOLDER), QPoint(3, 3));
            Click(dlg, IDCANCEL);
        });
        // Three double-clicks must leave exactly two boxes: a third would mean the folder field's
        // click reached the dialog. ASSERT stops here on a mismatch, so the indexing below never
        // meets an empty list.
        ASSERT_EQ(Texts(m_boxes), (std::vector<CString>{pszGreeting, pszGreeting}));
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
        EXPECT_EQ(m_boxes.Boxes()[0].nButtons, MB_OK);
    }

    CMessageBoxResponder m_boxes;
};

TEST_P(DialogTexts, SplitDialog)
{
    CComminuteDlg dlg(theApp.GetLanguageTexts());
    Check(dlg, GetParam().split, GetParam().pszSplitGreeting, IDC_GROUP_SOURCE);
}

TEST_P(DialogTexts, MergeDialog)
{
    CMergeDlg dlg(theApp.GetLanguageTexts());
    Check(dlg, GetParam().merge, GetParam().pszMergeGreeting, IDC_GROUP_MERGE_DESTINATION);
}

// A language file that lacks a key empties that text; an empty greeting falls back to the default.
TEST(DialogTextsMissing, MissingKeysGiveEmptyTextsAndEmptyGreetingsTheDefault)
{
    TempDir dir;
    // The escape ends at the bracket, which is no hex digit, so the text starts with one byte
    // order mark.
    std::u16string text = u"\xFEFF[Doc Merge Dialog]\r\nDialog Title=Merge it\r\n[General Message]\r\n"
                          u"Color Egg in Merge Dlg=\r\n";
    std::vector<unsigned char> bytes;
    // Low byte first, making UTF-16LE: the mark 0xFEFF becomes FF FE, and 'D' (0x0044) becomes 44
    // 00.
    for (char16_t u : text) bytes.insert(bytes.end(), {(unsigned char)(u & 0xFF), (unsigned char)(u >> 8)});
    WriteFile(dir.file("XXX.lang"), bytes);
    // Starts from a fresh reader, so that keys loaded by an earlier test cannot fill in for the
    // ones this file lacks.
    theApp.m_langReader = CIniReader();
    ASSERT_TRUE(theApp.LoadLanguageFile(dir.cfile("XXX.lang")));
    theApp.m_nLanguage = 0;

    CMessageBoxResponder boxes;
    CMergeDlg dlg(theApp.GetLanguageTexts());
    RunModal(dlg, [&] {
        EXPECT_EQ(dlg.GetWindowText(), CString(u"Merge it"));
        // The template has "Merge" here; a loaded file without the key must not let it show
        // through.
        EXPECT_TRUE(TextOf(dlg, IDOK).IsEmpty());
        EXPECT_TRUE(TextOf(dlg, IDC_STATIC_NAME_PROMPT).IsEmpty());
        DoubleClick(dlg.GetPeerWidget(), QPoint(2, 2));
        Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(Texts(boxes), std::vector<CString>{u"Unite all chip files into a big one."});
    // This test has no fixture whose TearDown would reset theApp.
    UseNoLanguage();
}

// Each case runs both dialog tests, and its name becomes the suffix, as in
// Languages/DialogTexts.SplitDialog/ENG. The names must therefore be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Languages, DialogTexts, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
