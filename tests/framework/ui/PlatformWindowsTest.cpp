// The platform's side of the windows: its own texts in the interface language, the header-chip
// pattern matching case exactly, the program's icon and desktop entry, message boxes that wrap
// and stay on the screen, and a disabled owner that neither closes nor keeps the activation.

#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/BoxLayout.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CFileDialog.h"
#include "framework/ui/CStatusBar.h"
#include "framework/ui/CWinApp.h"
#include "framework/ui/DialogTemplate.h"
#include "framework/ui/KeyState.h"
#include "framework/ui/UILanguage.h"
#include "support/TempDir.h"
#include "support/gui/GuiDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The message box or picker on the screen, if any.
QWidget* OpenBoxOrPicker()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w))) return w;
    return nullptr;
}

// Runs fn on the box or picker that opens next, from inside its loop.
void OnNextModal(std::function<void(QWidget*)> fn)
{
    // On the heap because OnNextModal returns before the caller opens its box. With an interval of
    // 0 it looks again on each pass of the event loop until a box or picker is visible, so it must
    // be called just before the blocking call.
    auto* pTimer = new QTimer;
    pTimer->setInterval(0);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
        QWidget* w = OpenBoxOrPicker();
        if (!w) return;
        // Stopped before fn runs, as fn may pump events itself (Listed does) and would otherwise
        // be entered again. Deletion is deferred because the timer is still emitting and its
        // connection holds the closure being run.
        pTimer->stop();
        pTimer->deleteLater();
        fn(w);
    });
    pTimer->start();
}

// Sorted because styles and desktops order their buttons differently; callers compare the texts,
// not the positions. Hidden buttons and those with only an icon are left out.
QStringList ButtonTexts(QWidget* pBox)
{
    QStringList texts;
    for (QAbstractButton* b : pBox->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty()) texts << b->text();
    texts.sort();
    return texts;
}

struct LanguageCase {
    const char* pszName;
    LANGID nLanguage;
    LANGID nInUse;
    const char* pszYes;
    const char* pszNo;
    const char* pszPickerTitle;
    const char* pszOpen;
};
std::ostream& operator<<(std::ostream& os, const LanguageCase& c) { return os << c.pszName; }

class PlatformTexts : public ::testing::TestWithParam<LanguageCase> {
protected:
    // The interface language outlives the test, so it goes back to English for the tests that
    // follow.
    void TearDown() override { SetThreadUILanguage(0x0409); }
};

TEST_P(PlatformTexts, BoxButtonsAndThePickerFollowTheInterfaceLanguage)
{
    const LanguageCase& c = GetParam();
    // nLanguage is what is asked for and nInUse what is granted. The setter returns the granted
    // language, and the getter must agree with it.
    EXPECT_EQ(SetThreadUILanguage(c.nLanguage), c.nInUse);
    EXPECT_EQ(GetThreadUILanguage(), c.nInUse);

    QStringList buttons;
    QString strShown;
    OnNextModal([&](QWidget* w) {
        buttons = ButtonTexts(w);
        // qt_msgbox_label is the object name Qt gives the label with the box's text. The text is
        // read from its accessible name.
        if (auto* pLabel = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) strShown = pLabel->accessibleName();
        static_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(AfxMessageBox(u"Are you sure to cancel this File Merging?", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Sorted like the result of ButtonTexts, so that both lists are in the same order.
    QStringList expected{QString::fromUtf8(c.pszYes), QString::fromUtf8(c.pszNo)};
    expected.sort();
    EXPECT_EQ(buttons, expected);
    // The program's own text stays as it is.
    EXPECT_EQ(strShown, QStringLiteral("Are you sure to cancel this File Merging?"));

    QString strTitle;
    QStringList pickerButtons;
    OnNextModal([&](QWidget* w) {
        strTitle = w->windowTitle();
        // Searches the dialog's button box alone, which keeps the navigation buttons at the top of
        // the picker out of the list.
        if (auto* pBox = w->findChild<QDialogButtonBox*>()) pickerButtons = ButtonTexts(pBox);
        static_cast<QDialog*>(w)->reject();
    });
    CFileDialog picker(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"All Files (*.*)|*.*||");
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_EQ(strTitle, QString::fromUtf8(c.pszPickerTitle));
    EXPECT_TRUE(pickerButtons.contains(QString::fromUtf8(c.pszOpen))) << pickerButtons.join(u'|').toStdString();
}

// The first four rows get the language they ask for. The last asks for 0x0407 and is given 0x0409,
// so its expected texts are the English ones.
INSTANTIATE_TEST_SUITE_P(
    Languages, PlatformTexts,
    ::testing::Values(LanguageCase{"English", 0x0409, 0x0409, "&Yes", "&No", "Open", "&Open"},
                      LanguageCase{"Japanese", 0x0411, 0x0411, "はい(&Y)", "いいえ(&N)", "開く", "開く(&O)"},
                      LanguageCase{"SimplifiedChinese", 0x0804, 0x0804, "是(&Y)", "否(&N)", "打开", "打开(&O)"},
                      LanguageCase{"TraditionalChinese", 0x0404, 0x0404, "是(&Y)", "否(&N)", "開啟", "開啟(&O)"},
                      LanguageCase{"GermanHasNoneAndIsEnglish", 0x0407, 0x0409, "&Yes", "&No", "Open", "&Open"}),
    [](const ::testing::TestParamInfo<LanguageCase>& test) { return std::string(test.param.pszName); });

// A question whose safe answer is No: Enter presses No unless Yes is asked to be the default.
TEST(BoxDefaultButton, EnterPressesTheDefaultOfTheQuestion)
{
    // Without MB_DEFBUTTON2 the first button, Yes, is the default and the answer is IDYES; with it
    // the second, No, gives IDNO. Clicking the box's default button stands for pressing Enter.
    for (const auto& [nType, nExpected] : {std::pair{MB_YESNO | MB_ICONQUESTION, IDYES},
                                           std::pair{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO}}) {
        OnNextModal([](QWidget* w) {
            auto* pBox = static_cast<QMessageBox*>(w);
            ASSERT_TRUE(pBox->defaultButton());
            pBox->defaultButton()->click();
        });
        EXPECT_EQ(AfxMessageBox(u"/tmp/film.bin already exists. Replace it?", nType), nExpected) << nType;
    }
}

// The names the picker lists in folder strDir under filter lpszFilter.
QStringList Listed(LPCTSTR lpszFilter, const QString& strDir, const QString& strMustAppear)
{
    QStringList names;
    // The list is read while the picker is open, so the work happens in this callback, and
    // rejecting the picker at its end lets DoModal below return.
    OnNextModal([&](QWidget* w) {
        auto* pDialog = static_cast<QFileDialog*>(w);
        pDialog->setDirectory(strDir);
        // listView is the object name of the file list in Qt's own dialog. If it is not found, the
        // lambda below returns an empty list and the caller's comparison fails.
        auto* pView = pDialog->findChild<QListView*>(QStringLiteral("listView"));
        auto list = [&] {
            QStringList found;
            for (int i = 0; pView && i < pView->model()->rowCount(pView->rootIndex()); ++i)
                found << pView->model()->index(i, 0, pView->rootIndex()).data().toString();
            return found;
        };
        // The dialog's file model reads a folder in the background, so the rows appear some time
        // after setDirectory. strMustAppear must therefore be a name that passes the filter, or
        // the wait runs until it times out.
        PumpUntil([&] { return list().contains(strMustAppear); });
        // Once one name of the folder is there, all that pass the filter are.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        names = list();
        names.sort();
        pDialog->reject();
    });
    CFileDialog picker(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    picker.m_ofn.lpstrFilter = lpszFilter;
    picker.DoModal();
    return names;
}

// Pairs an interface language with the font family expected for Han text. These families have to
// be installed, as the test compares the face actually used for drawing.
struct HanCase {
    const char* pszName;
    LANGID nLanguage;
    const char* pszFace;  // the face that draws a Han character
};
std::ostream& operator<<(std::ostream& os, const HanCase& c) { return os << c.pszName; }

class HanFace : public ::testing::TestWithParam<HanCase> {
protected:
    // Changing the interface language also changes the application font, so English is restored
    // for later tests.
    void TearDown() override { SetThreadUILanguage(0x0409); }
};

// The face that the interface font draws text with, character by character.
QStringList FacesDrawing(const QString& text)
{
    // A laid-out text is split into glyph runs by the font that supplies the glyphs, after
    // fallback. Text drawn with a single face gives one name; a fallback in the middle would give
    // more, which the callers' size checks reject.
    QTextLayout layout(text, QApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
    return faces;
}

TEST_P(HanFace, TheInterfaceLanguagesFaceDrawsHanWhateverTheLocale)
{
    // The locale is English throughout: only the interface language differs.
    SetThreadUILanguage(GetParam().nLanguage);
    // U+9AA8 is drawn differently in Chinese and Japanese; the Latin text keeps the desktop's face.
    const QStringList han = FacesDrawing(QStringLiteral("\u9aa8"));
    ASSERT_EQ(han.size(), 1);
    EXPECT_EQ(han[0], QString::fromLatin1(GetParam().pszFace));
    const QStringList latin = FacesDrawing(QStringLiteral("Tarvex"));
    ASSERT_EQ(latin.size(), 1);
    // QFontInfo gives the family the font really resolves to, which may differ from the one
    // requested.
    EXPECT_EQ(latin[0], QFontInfo(QApplication::font()).family());
    // Back in English the font is the desktop's again.
    const QStringList withHan = QApplication::font().families();
    SetThreadUILanguage(0x0409);
    // The Han face is one extra entry in the font's family list, so going back to English must
    // make the list exactly one shorter.
    EXPECT_EQ(QApplication::font().families().size(), withHan.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(, HanFace,
                         ::testing::Values(HanCase{"simplified", 0x0804, "Noto Sans CJK SC"},
                                           HanCase{"traditional", 0x0404, "Noto Sans CJK TC"},
                                           HanCase{"japanese", 0x0411, "Noto Sans CJK JP"}),
                         [](const auto& test) { return std::string(test.param.pszName); });

TEST(PickerPattern, TheHeaderChipPatternMatchesItsCaseExactly)
{
    TempDir dir;
    // Three names differ only in the case of their extension, which needs a file system that tells
    // case apart. The fourth has another extension altogether.
    for (const char* name : {"film.bin.DQK", "film.bin.dqk", "film.bin.Dqk", "film.bin.D01"})
        WriteFile(dir.file(name), std::vector<unsigned char>{2, 0, 0, 0});
    const QString strDir = QString::fromStdString(dir.path());
    EXPECT_EQ(Listed(u"First Chip Files (*.DQK)\0*.DQK\0", strDir, QStringLiteral("film.bin.DQK")),
              QStringList{QStringLiteral("film.bin.DQK")});
    // Sorting goes by character code: digits come before capitals and capitals before small
    // letters, hence D01, DQK, Dqk, dqk.
    EXPECT_EQ(Listed(u"All Files (*.*)\0*.*\0", strDir, QStringLiteral("film.bin.D01")),
              (QStringList{QStringLiteral("film.bin.D01"), QStringLiteral("film.bin.DQK"), QStringLiteral("film.bin.Dqk"),
                           QStringLiteral("film.bin.dqk")}));
}

// Supplies the two things the identity test looks for: a program name and an application ID, which
// must become Qt's desktop file name.
class CNamedApp : public CWinApp {
public:
    CNamedApp() : CWinApp(u"Tarvex") { SetAppID(u"org.tarvex.Tarvex"); }
};

TEST(ProgramIdentity, EveryWindowHasTheProgramsIconAndTheDesktopEntry)
{
    CNamedApp app;
    AfxInitApplication(&app);
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.tarvex.Tarvex"));
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());

    // A null icon has the cache key 0, so a window without an icon, or a callback that did not
    // run, cannot match the program's icon. Equal keys mean that the windows share the very same
    // icon data.
    qint64 nBoxIcon = 0, nPickerIcon = 0;
    OnNextModal([&](QWidget* w) {
        nBoxIcon = w->windowIcon().cacheKey();
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    AfxMessageBox(u"An instance of Tarvex for File has been running!", MB_OK);
    OnNextModal([&](QWidget* w) {
        nPickerIcon = w->windowIcon().cacheKey();
        static_cast<QDialog*>(w)->reject();
    });
    CFileDialog picker(TRUE);
    picker.DoModal();
    EXPECT_EQ(nBoxIcon, icon.cacheKey());
    EXPECT_EQ(nPickerIcon, icon.cacheKey());
    // The icon and the desktop file name belong to the whole application and would otherwise carry
    // over into later tests.
    QApplication::setWindowIcon(QIcon());
    QGuiApplication::setDesktopFileName(QString());
}

// In pszBreakable a bar marks each place where a zero-width space (U+200B) is expected, which
// would be invisible in the source.
struct BreakCase {
    const char* pszName;
    const char16_t* pszText;
    const char16_t* pszBreakable;
};
std::ostream& operator<<(std::ostream& os, const BreakCase& c) { return os << c.pszName; }
class BoxText : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BoxText, LongRunsAndPathsGetInvisibleBreaks)
{
    const BreakCase& c = GetParam();
    const QString strText = QString::fromUtf16(c.pszText);
    const QString strBreakable = AfxBreakableBoxText(strText);
    EXPECT_EQ(strBreakable, QString::fromUtf16(c.pszBreakable).replace(u'|', QChar(0x200B)));
    // Taking the breaks out again must give back the original, so the function may insert but not
    // alter or drop a character.
    EXPECT_EQ(QString(strBreakable).remove(QChar(0x200B)), strText);
}

// A path breaks after its separators, except at the end of the text or before a space. A run
// without a separator breaks after 24 characters: the 52 letters split into 24, 24 and 4. In the
// last row the limit is reached inside the emoji's surrogate pair, and the break moves behind it.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoxText,
    ::testing::Values(
        BreakCase{"ShortTextStays", u"Invalid file size!", u"Invalid file size!"},
        BreakCase{"PathBreaksAfterEachSeparator", u"/home/ann/film.bin was not found.", u"/|home/|ann/|film.bin was not found."},
        BreakCase{"LongNameBreaksEvery24", u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                  u"abcdefghijklmnopqrstuvwx|yzABCDEFGHIJKLMNOPQRSTUV|WXYZ"},
        BreakCase{"NoBreakAtTheEndOrBeforeASpace", u"/tmp/ /x/", u"/|tmp/ /|x/"},
        BreakCase{"ASurrogatePairStaysWhole", u"aaaaaaaaaaaaaaaaaaaaaaa\U0001F600b", u"aaaaaaaaaaaaaaaaaaaaaaa\U0001F600|b"}),
    [](const ::testing::TestParamInfo<BreakCase>& test) { return std::string(test.param.pszName); });

TEST(BoxPlacement, ALongPathWrapsAndTheBoxLiesOnTheScreenCentredOnItsOwner)
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(pScreen);
    const QRect rcFree = pScreen->availableGeometry();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(40, 30, 440, 330), nullptr, 0));
    owner.GetPeerWidget()->activateWindow();
    // AfxMessageBox takes no owner argument, so the window must be active before the call for the
    // box to centre on it.
    PumpUntil([&] { return QApplication::activeWindow() == owner.GetPeerWidget(); });

    // A path of 14 + 40 + 1 + 200 = 255 characters. The run of 200 has no natural place to wrap
    // and would stretch the box far beyond the width limit checked below.
    const QString strPath = QStringLiteral("/home/someone/") + QString(40, u'a') + QStringLiteral("/") + QString(200, u'c');
    const QString strText = strPath + QStringLiteral(" was not found.");
    QRect rcBox;
    QString strRead;
    OnNextModal([&](QWidget* w) {
        PumpUntil([&] { return w->isVisible(); });
        // Measured with the window frame, since the frame too has to lie within the free area of
        // the screen.
        rcBox = w->frameGeometry();
        if (auto* pLabel = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) strRead = pLabel->accessibleName();
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    AfxMessageBox(reinterpret_cast<LPCTSTR>(strText.utf16()), MB_ICONSTOP);
    EXPECT_TRUE(rcFree.contains(rcBox)) << rcBox.x() << "," << rcBox.y() << " " << rcBox.width() << "x" << rcBox.height();
    EXPECT_LE(rcBox.width(), rcFree.width() * 3 / 4);
    // Allows two pixels in all, because centring a box of odd size on one of even size rounds.
    EXPECT_LE((rcBox.center() - owner.GetPeerWidget()->frameGeometry().center()).manhattanLength(), 2);
    // What an assistive tool reads must be the plain text, without the breaks that let the box
    // wrap it.
    EXPECT_EQ(strRead, strText);
    owner.DestroyWindow();
}

// An owner window whose closes are counted.
class CCloseCounter : public CWnd {
public:
    int m_nCloses = 0;
    // Counts the request and does not pass it on to CWnd, so a close that gets through leaves the
    // window in place for the checks that follow.
    void OnClose() { ++m_nCloses; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCloseCounter, CWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

constexpr UINT IDD_OWNED = 9102;
const AFX_DLGITEM g_ownedItems[] = {
    {WC_BUTTON, IDOK, u"OK", 4, 4, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const AFX_DLGTEMPLATE g_owned = {IDD_OWNED, u"Owned", u"System", 10, 60, 30, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                 g_ownedItems, 1};

TEST(ModalOwner, ADisabledOwnerHearsNoCloseAndPassesTheActivationToItsDialog)
{
    // The template has to be registered before RunModal creates the dialog from its ID.
    AfxRegisterDialogTemplate(&g_owned);
    CCloseCounter owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CDialog dlg(IDD_OWNED, &owner);
    bool bActivated = false;
    RunModal(dlg, [&] {
        // Sent straight to the peer widget, as a window manager's close button may still do while
        // the owner is disabled. It must neither reach OnClose nor destroy the window.
        QCloseEvent close;
        QApplication::sendEvent(owner.GetPeerWidget(), &close);
        EXPECT_EQ(owner.m_nCloses, 0);
        EXPECT_TRUE(owner.GetSafeHwnd());
        // Another window is active; then the owner is activated.
        CWnd other;
        ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_POPUP | WS_VISIBLE, CRect(320, 0, 420, 100), nullptr, 0));
        // Activation is asked for again on each try, since a single request may not take effect at
        // once. With another window active, activating the owner afterwards is a real change and
        // not a repeat of the present state.
        ASSERT_TRUE(PumpUntil([&] {
            other.GetPeerWidget()->activateWindow();
            return QApplication::activeWindow() == other.GetPeerWidget();
        }));
        owner.GetPeerWidget()->activateWindow();
        // The owner is asked for the activation, but the dialog must end up with it. The result is
        // kept and checked once the dialog has closed.
        bActivated = PumpUntil([&] { return QApplication::activeWindow() == dlg.GetPeerWidget(); });
        other.DestroyWindow();
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(bActivated);
    // Enabled again, the owner hears its close requests as before.
    QCloseEvent close;
    QApplication::sendEvent(owner.GetPeerWidget(), &close);
    // The count is 1, not 2: the close sent while the owner was disabled was dropped, not held
    // back until it was enabled.
    EXPECT_EQ(owner.m_nCloses, 1);
}

TEST(LockKeys, WithoutAnX11DisplayTheIndicatorsAreDimmed)
{
    // A precondition, not a result: the checks below hold only where no X11 keyboard can be asked
    // for its lock keys.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(AfxCanReadLockKeys());
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    ASSERT_TRUE(bar.SetIndicators(ids, 4));
    // Panes 1 to 3 are Caps, Num and Scroll Lock and must be disabled, as their state is unknown.
    // Pane 0 is the message area, which stays enabled.
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(bar.GetPaneStyle(i) & SBPS_DISABLED) << i;
    EXPECT_FALSE(bar.GetPaneStyle(0) & SBPS_DISABLED);
    parent.DestroyWindow();
}

}  // namespace
