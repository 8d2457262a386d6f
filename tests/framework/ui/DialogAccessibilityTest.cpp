// What a dialog built from a template offers assistive tools and the keyboard: fields named by
// the static before them, the bar read as a percentage, read-only fields' whole text as their
// tooltip, a static tab stop clicked with Space or Enter; and the one-pixel border of WS_BORDER.

#include "framework/ui/CDialog.h"
#include "framework/ui/CProgressCtrl.h"
#include "framework/ui/DialogTemplate.h"
#include "framework/ui/SysColor.h"
#include "support/gui/GuiDriver.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_LABELS = 9101;
enum : int {
    IDC_SIZE_LABEL = 300, IDC_SIZE, IDC_UNIT, IDC_ICON, IDC_AFTER_ICON, IDC_PATH_LABEL, IDC_PATH, IDC_BROWSE,
    IDC_AFTER_BUTTON, IDC_BAR_LABEL, IDC_BAR, IDC_PLAIN_BAR, IDC_LINK, IDC_FRAMED_LABEL, IDC_BORDERLESS_LABEL
};

// The order of the rows is part of the test: a field takes its name from the row directly above,
// and only if that is a text static. IDC_BAR and IDC_PLAIN_BAR share the size 120 x 8 and differ
// only in WS_BORDER, which the last test relies on. The combo box's entries are separated by null
// characters, so the literal needs its explicit \0 after each one.
const AFX_DLGITEM g_items[] = {
    {WC_STATIC, IDC_SIZE_LABEL, u"Chip size:", 4, 4, 40, 8, SS_LEFT},
    {WC_EDIT, IDC_SIZE, u"", 50, 4, 30, 12, WS_BORDER | WS_TABSTOP | ES_NUMBER},
    {WC_COMBOBOX, IDC_UNIT, u"", 84, 4, 40, 30, CBS_DROPDOWNLIST | WS_TABSTOP, 0, u"K\0M\0"},
    {WC_STATIC, IDC_ICON, MAKEINTRESOURCE(128), 4, 20, 20, 20, SS_ICON},
    {WC_EDIT, IDC_AFTER_ICON, u"", 30, 20, 30, 12, WS_BORDER | WS_TABSTOP},
    {WC_STATIC, IDC_PATH_LABEL, u"Save into folder:", 4, 44, 80, 8, SS_LEFT},
    {WC_EDIT, IDC_PATH, u"", 4, 54, 60, 12, WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL},
    {WC_BUTTON, IDC_BROWSE, u"...", 66, 55, 10, 10, WS_TABSTOP},
    {WC_EDIT, IDC_AFTER_BUTTON, u"", 80, 54, 30, 12, WS_BORDER | WS_TABSTOP},
    {WC_STATIC, IDC_BAR_LABEL, u"Progress:", 4, 70, 40, 8, SS_LEFT},
    {PROGRESS_CLASS, IDC_BAR, u"", 4, 80, 120, 8, PBS_SMOOTH | WS_BORDER},
    {PROGRESS_CLASS, IDC_PLAIN_BAR, u"", 4, 92, 120, 8, PBS_SMOOTH},
    {WC_STATIC, IDC_LINK, u"someone@example.org", 4, 104, 80, 8, SS_LEFT | WS_TABSTOP},
    {WC_STATIC, IDC_FRAMED_LABEL, u"framed", 90, 104, 30, 8, SS_LEFT | WS_BORDER},
    {WC_STATIC, IDC_BORDERLESS_LABEL, u"plain", 90, 114, 30, 8, SS_LEFT},
    {WC_BUTTON, IDOK, u"OK", 4, 120, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
// Holds a pointer to g_items and is itself registered by address, so both have static lifetime.
const AFX_DLGTEMPLATE g_template = {IDD_LABELS, u"Labels", u"System", 10, 140, 140,
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, g_items,
                                    sizeof g_items / sizeof g_items[0]};

// A link-like static: counts the clicks it gets.
class CClickCounter : public CWnd {
public:
    int m_nClicks = 0;
    // A key press on the static has to arrive here as a button release in order to count.
    void OnLButtonUp(UINT, CPoint) { ++m_nClicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClickCounter, CWnd)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

class CLabelsDlg : public CDialog {
public:
    CLabelsDlg() : CDialog(IDD_LABELS) {}
    CProgressCtrl m_bar;
    CClickCounter m_link;

protected:
    // Binds the two members to controls the template has created. They have no window before the
    // dialog is up, so the tests use them only inside the RunModal callback.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_BAR, m_bar);
        DDX_Control(pDX, IDC_LINK, m_link);
    }
};

class DialogAccessibility : public ::testing::Test {
protected:
    // Runs once per test suite. The two parameterized fixtures below inherit it, so a full run
    // registers the same template three times.
    static void SetUpTestSuite() { AfxRegisterDialogTemplate(&g_template); }
};

QString Accessible(const CWnd& dlg, int nID, QAccessible::Text t = QAccessible::Name)
{
    QAccessibleInterface* p = QAccessible::queryAccessibleInterface(Control(dlg, nID));
    return p ? p->text(t) : QStringLiteral("<none>");
}

// An empty pszExpected means the control must have no name, not that the name goes unchecked.
struct NameCase {
    const char* pszName;
    int nID;
    const char* pszExpected;
};
class AccessibleNames : public DialogAccessibility, public ::testing::WithParamInterface<NameCase> {};

TEST_P(AccessibleNames, FromTheTextStaticJustBeforeInTheTemplate)
{
    const NameCase& c = GetParam();
    CLabelsDlg dlg;
    // The callback runs while the dialog is open; the modal loop lasts until EndDialog, so that
    // call closes every callback here.
    RunModal(dlg, [&] {
        EXPECT_EQ(Accessible(dlg, c.nID).toStdString(), c.pszExpected);
        dlg.EndDialog(IDOK);
    });
}

// The empty names are the point of three cases: the row before is an edit, an icon static or a
// button, and none of these labels a field. The button "..." follows an edit and keeps its own
// text. pszName becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibleNames,
    ::testing::Values(NameCase{"EditAfterItsLabel", IDC_SIZE, "Chip size:"},
                      NameCase{"ComboAfterAnEditHasNone", IDC_UNIT, ""},
                      NameCase{"EditAfterAnIconHasNone", IDC_AFTER_ICON, ""},
                      NameCase{"ReadOnlyPathAfterItsLabel", IDC_PATH, "Save into folder:"},
                      NameCase{"ButtonKeepsItsOwnText", IDC_BROWSE, "..."},
                      NameCase{"EditAfterAButtonHasNone", IDC_AFTER_BUTTON, ""},
                      NameCase{"BarAfterItsLabel", IDC_BAR, "Progress:"}),
    [](const ::testing::TestParamInfo<NameCase>& test) { return std::string(test.param.pszName); });

TEST_F(DialogAccessibility, TheNameFollowsTheLabelsTextAsALanguageSetsIt)
{
    CLabelsDlg dlg;
    RunModal(dlg, [&] {
        // Changes the label after the dialog was built, as a translation does; a name copied at
        // creation would still read "Chip size:".
        dlg.SetDlgItemText(IDC_SIZE_LABEL, u"Taille :");
        EXPECT_EQ(Accessible(dlg, IDC_SIZE), QStringLiteral("Taille :"));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(DialogAccessibility, ABarReadsAsThePercentageOfItsRange)
{
    CLabelsDlg dlg;
    RunModal(dlg, [&] {
        QAccessibleInterface* p = QAccessible::queryAccessibleInterface(Control(dlg, IDC_BAR));
        ASSERT_TRUE(p && p->valueInterface());
        EXPECT_EQ(p->role(), QAccessible::ProgressBar);
        // Position 2 of 0 to 3 is 66.67 percent, and the fraction is dropped: 66, not 67.
        dlg.m_bar.SetRange32(0, 3);
        dlg.m_bar.SetPos(2);
        EXPECT_EQ(p->valueInterface()->currentValue().toInt(), 66);
        // The limits told to assistive tools stay 0 and 100 whatever range the bar has.
        EXPECT_EQ(p->valueInterface()->minimumValue().toInt(), 0);
        EXPECT_EQ(p->valueInterface()->maximumValue().toInt(), 100);
        EXPECT_EQ(p->text(QAccessible::Value), QStringLiteral("66%"));
        // The percentage exists only in the accessible view; the control keeps its own units.
        EXPECT_EQ(dlg.m_bar.GetPos(), 2);
        // A range without length has no percentage, so the text is empty instead of the result of
        // a division by zero.
        dlg.m_bar.SetRange32(5, 5);
        EXPECT_EQ(p->text(QAccessible::Value), QString());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(DialogAccessibility, AReadOnlyFieldShowsItsWholeTextAsTooltip)
{
    CLabelsDlg dlg;
    RunModal(dlg, [&] {
        const CString strPath(u"/home/someone/a folder with a long name/and another/film.bin");
        dlg.SetDlgItemText(IDC_PATH, strPath);
        // The field is far too narrow for this path, and the tooltip must carry it uncut.
        EXPECT_EQ(Control(dlg, IDC_PATH)->toolTip(), QString::fromUtf16(strPath.GetString()));
        // The same call on an editable field must leave no tooltip: only ES_READONLY brings one.
        dlg.SetDlgItemText(IDC_SIZE, u"12");
        EXPECT_TRUE(Control(dlg, IDC_SIZE)->toolTip().isEmpty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(DialogAccessibility, AStaticTabStopTakesTheKeyboardAndSpaceOrEnterClicksIt)
{
    CLabelsDlg dlg;
    RunModal(dlg, [&] {
        QWidget* pLink = Control(dlg, IDC_LINK);
        // WS_TABSTOP in the template makes the difference; the label on the next line lacks it and
        // can't take the focus.
        EXPECT_EQ(pLink->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(Control(dlg, IDC_SIZE_LABEL)->focusPolicy(), Qt::NoFocus);
        // Three keys but two clicks expected: the letter must not act as one. The events are sent
        // straight to the widget, so the result does not depend on which control has the focus.
        for (int nKey : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A}) {
            QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, nKey == Qt::Key_A ? QStringLiteral("a") : QString());
            QApplication::sendEvent(pLink, &press);
        }
        EXPECT_EQ(dlg.m_link.m_nClicks, 2);
        dlg.EndDialog(IDOK);
    });
}

// bBorder says whether the frame colour must be found around the control or must be absent.
struct BorderCase {
    const char* pszName;
    int nID;
    bool bBorder;
};
class Borders : public DialogAccessibility, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(Borders, WsBorderDrawsOnePixelOutsideTheClientArea)
{
    const BorderCase& c = GetParam();
    CLabelsDlg dlg;
    RunModal(dlg, [&] {
        const COLORREF cr = GetSysColor(COLOR_WINDOWFRAME);
        // A COLORREF stores red in its lowest byte, unlike QRgb, so the channels are taken out one
        // by one.
        const QColor frame(GetRValue(cr), GetGValue(cr), GetBValue(cr));
        QWidget* pControl = Control(dlg, c.nID);
        QWidget* pDialog = dlg.GetPeerWidget();
        // The control's window rectangle is its template's; the border takes a pixel of each side.
        const QRect rcInner = pControl->geometry();
        // The dialog is grabbed and not the control, because the border lies outside the control's
        // widget and is drawn on its parent.
        const QImage image = pDialog->grab().toImage();
        // One pixel larger on each side, so its edges run exactly through the border: an inner
        // rectangle from x = 10 to 49 gives 9 and 50.
        const QRect rcOuter = rcInner.adjusted(-1, -1, 1, 1);
        // The middle of each of the four sides, so that a border missing on one side is caught.
        for (QPoint pt : {QPoint(rcOuter.left(), rcOuter.center().y()), QPoint(rcOuter.right(), rcOuter.center().y()),
                          QPoint(rcOuter.center().x(), rcOuter.top()), QPoint(rcOuter.center().x(), rcOuter.bottom())}) {
            // The image is in device pixels while the geometry is in logical ones: at a ratio of 2
            // the point (9, 30) is read at (18, 60).
            const QColor got = image.pixelColor(pt * image.devicePixelRatio());
            if (c.bBorder) EXPECT_EQ(got, frame) << pt.x() << "," << pt.y();
            else EXPECT_NE(got, frame) << pt.x() << "," << pt.y();
        }
        dlg.EndDialog(IDOK);
    });
}

// Each kind of control appears with and without the style, so a border drawn on everything, or on
// nothing, would fail.
INSTANTIATE_TEST_SUITE_P(
    Controls, Borders,
    ::testing::Values(BorderCase{"BarWithBorder", IDC_BAR, true}, BorderCase{"BarWithout", IDC_PLAIN_BAR, false},
                      BorderCase{"StaticWithBorder", IDC_FRAMED_LABEL, true},
                      BorderCase{"StaticWithout", IDC_BORDERLESS_LABEL, false}),
    [](const ::testing::TestParamInfo<BorderCase>& test) { return std::string(test.param.pszName); });

TEST_F(DialogAccessibility, ABorderedControlsClientAreaIsItsTemplateSizeLessTwoPixels)
{
    CLabelsDlg dlg;
    RunModal(dlg, [&] {
        // The plain bar is the yardstick, so the test needs no pixel sizes, which depend on the
        // dialog font.
        CRect rcBordered, rcPlain;
        dlg.m_bar.GetClientRect(rcBordered);
        dlg.GetDlgItem(IDC_PLAIN_BAR)->GetClientRect(rcPlain);
        // The two bars have the same template size.
        EXPECT_EQ(rcBordered.Width(), rcPlain.Width() - 2);
        EXPECT_EQ(rcBordered.Height(), rcPlain.Height() - 2);
        dlg.EndDialog(IDOK);
    });
}

}  // namespace
