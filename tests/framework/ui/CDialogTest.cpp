// Dialogs built from templates: the widgets, units and tab order, the modal loop with its owner,
// the keyboard, notifications and data exchange.

#include "framework/testing/CMessageBoxResponder.h"
#include "framework/ui/CButton.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CDialogUnits.h"
#include "framework/ui/CEdit.h"
#include "framework/ui/DialogTemplate.h"
#include "support/gui/GuiDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr UINT IDD_TEST = 9001;
constexpr int IDC_GROUP = 200, IDC_LABEL = 201, IDC_EDIT = 202, IDC_DIGITS = 203, IDC_COMBO = 204,
               IDC_BAR = 205, IDC_OTHER = 206;

// Positions and sizes are in dialog units. The order matters: it is the tab order of the items
// with WS_TABSTOP, and IDOK, the first of them, has the focus when the dialog opens. The combo's
// entries are separated by NULs and end at an empty one, which the literal's own terminator
// supplies.
const AFX_DLGITEM g_items[] = {
    {WC_BUTTON, IDC_GROUP, u"Group", 4, 4, 100, 60, BS_GROUPBOX},
    {WC_BUTTON, IDOK, u"OK", 10, 80, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {WC_STATIC, IDC_LABEL, u"A & B", 10, 14, 80, 8, SS_LEFT},
    // Edits tall enough for their style's size hint, so that the layout is the template's own.
    {WC_EDIT, IDC_EDIT, u"start", 10, 26, 60, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {WC_EDIT, IDC_DIGITS, u"", 10, 42, 30, 14, WS_BORDER | WS_TABSTOP | ES_NUMBER},
    {WC_COMBOBOX, IDC_COMBO, u"", 110, 10, 50, 40, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 0, u"pear\0Apple\0fig\0"},
    {PROGRESS_CLASS, IDC_BAR, u"", 110, 40, 60, 8, PBS_SMOOTH},
    {WC_BUTTON, IDCANCEL, u"Cancel", 60, 80, 40, 14, WS_TABSTOP},
    {WC_BUTTON, IDC_OTHER, u"Other", 110, 80, 40, 14, WS_TABSTOP},
};
const AFX_DLGTEMPLATE g_template = {IDD_TEST, u"Test dialog", u"System", 10, 180, 100,
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, g_items,
                                    sizeof g_items / sizeof g_items[0]};
// The comma expression registers the template during static initialisation, before a test can ask
// for IDD_TEST. An address is passed; g_template and g_items have static storage, so it stays
// valid.
const bool g_bRegistered = (AfxRegisterDialogTemplate(&g_template), true);

// A dialog that records what reaches it: how often OnOK and OnCancel ran, and the notifications in
// order of arrival. Tests drive it from the callback given to RunModal or, earlier, from m_onInit.
class CTestDlg : public CDialog {
public:
    explicit CTestDlg(CWnd* pParent = nullptr) : CDialog(IDD_TEST, pParent) {}

    CEdit m_edit;
    CComboBox m_combo;
    CButton m_btnOther;
    std::function<void()> m_onInit;
    std::vector<CString> m_events;
    int m_nOK = 0, m_nCancel = 0;

    // Usable only while the dialog's window exists and for an ID in the template, as the result of
    // GetDlgItem is used unchecked.
    QWidget* Item(int nID) const { return GetDlgItem(nID)->GetPeerWidget(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_EDIT, m_edit);
        DDX_Control(pDX, IDC_COMBO, m_combo);
        DDX_Control(pDX, IDC_OTHER, m_btnOther);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Runs after the base class has initialised the dialog, so a hook may already call
        // EndDialog.
        if (m_onInit) m_onInit();
        return TRUE;
    }
    // EndDialog called directly leaves both counters at 0, so they tell a button or key route from
    // an explicit end.
    void OnOK() override { ++m_nOK; CDialog::OnOK(); }
    void OnCancel() override { ++m_nCancel; CDialog::OnCancel(); }
    void OnEditChange() { m_events.push_back(u"change:" + m_edit.GetWindowText()); }
    void OnOther() { m_events.push_back(u"other"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_EN_CHANGE(IDC_EDIT, OnEditChange)
    ON_BN_CLICKED(IDC_OTHER, OnOther)
END_MESSAGE_MAP()

void PressKey(QWidget* pTarget, int nKey)
{
    // sendEvent delivers before it returns, so the effect of a key can be checked on the next
    // line.
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &release);
}

void Pump()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QWidget* FocusIn(const CDialog& dlg)
{
    // This is the focus within the dialog's own window, which Qt keeps even when the window is not
    // active.
    return dlg.GetPeerWidget()->focusWidget();
}

TEST(CDialogTemplate, ControlsAreTheTemplatesKindsInDialogUnitsAndTabOrder)
{
    CTestDlg dlg;
    RunModal(dlg, [&] {
        const CDialogUnits units = CDialogUnits::FromFont(QApplication::font());
        // A quarter of an average letter, an eighth of a line.
        QFontMetrics fm(QApplication::font());
        // 400 horizontal units are 100 average letters, the average being the width of all 52
        // letters divided by 52. The tolerance of 1 absorbs rounding.
        EXPECT_NEAR(units.MapX(400), fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) * 100 / 52, 1);
        EXPECT_EQ(units.MapY(800), fm.height() * 100);
        EXPECT_EQ(dlg.GetPeerWidget()->size(), QSize(units.MapX(180), units.MapY(100)));
        EXPECT_EQ(dlg.GetWindowText(), CString(u"Test dialog"));

        auto* pOK = qobject_cast<QPushButton*>(dlg.Item(IDOK));
        ASSERT_TRUE(pOK);
        EXPECT_TRUE(pOK->isDefault());
        EXPECT_FALSE(qobject_cast<QPushButton*>(dlg.Item(IDCANCEL))->isDefault());
        // The edges are mapped, not the size: the right one is 10 + 40 = 50, the bottom one 80 +
        // 14 = 94. QRect's second corner is inclusive, hence the - 1.
        EXPECT_EQ(pOK->geometry(), QRect(QPoint(units.MapX(10), units.MapY(80)), QPoint(units.MapX(50) - 1, units.MapY(94) - 1)));
        ASSERT_TRUE(qobject_cast<QGroupBox*>(dlg.Item(IDC_GROUP)));
        auto* pLabel = qobject_cast<QLabel*>(dlg.Item(IDC_LABEL));
        ASSERT_TRUE(pLabel);
        EXPECT_EQ(pLabel->textFormat(), Qt::PlainText);
        EXPECT_EQ(pLabel->text(), QStringLiteral("A & B"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Item(IDC_EDIT))->text(), QStringLiteral("start"));
        auto* pCombo = qobject_cast<QComboBox*>(dlg.Item(IDC_COMBO));
        ASSERT_TRUE(pCombo);
        // CBS_SORT turns pear, Apple, fig into Apple, fig, pear, so index 1 is fig below. Nothing
        // is selected until SetCurSel, and an index past the end gives CB_ERR.
        EXPECT_EQ(pCombo->count(), 3);
        EXPECT_EQ(pCombo->itemText(0), QStringLiteral("Apple"));
        EXPECT_EQ(pCombo->itemText(2), QStringLiteral("pear"));
        EXPECT_EQ(dlg.m_combo.GetCurSel(), CB_ERR);
        EXPECT_EQ(dlg.m_combo.SetCurSel(1), 1);
        EXPECT_EQ(pCombo->currentText(), QStringLiteral("fig"));
        EXPECT_EQ(dlg.m_combo.SetCurSel(7), CB_ERR);
        ASSERT_TRUE(qobject_cast<QProgressBar*>(dlg.Item(IDC_BAR)));

        // Tab goes through the tab stops in template order, around to the first.
        std::vector<int> order;
        // Each round notes the focused control, then presses Tab. The sixth Tab wraps round to
        // IDOK; the label, group and bar are listed so that a stop on one of them would show up.
        for (int i = 0; i < 6; ++i) {
            for (int nID : {IDOK, IDCANCEL, IDC_EDIT, IDC_DIGITS, IDC_COMBO, IDC_OTHER, IDC_LABEL, IDC_GROUP, IDC_BAR})
                if (FocusIn(dlg) == dlg.Item(nID)) order.push_back(nID);
            PressKey(FocusIn(dlg), Qt::Key_Tab);
        }
        EXPECT_EQ(order, (std::vector<int>{IDOK, IDC_EDIT, IDC_DIGITS, IDC_COMBO, IDCANCEL, IDC_OTHER}));
        EXPECT_EQ(FocusIn(dlg), dlg.Item(IDOK));
        dlg.EndDialog(IDOK);
    });
}

TEST(CDialogModal, OwnerIsDisabledWhileItRunsAndTheResultIsEndDialogs)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CTestDlg dlg(&owner);
    BOOL bOwnerEnabledInside = TRUE;
    BOOL bDialogEnabledInside = FALSE;
    // The flags are taken while the dialog is open and checked afterwards, when the owner must be
    // enabled again and the window handles are gone.
    INT_PTR nResult = RunModal(dlg, [&] {
        bOwnerEnabledInside = owner.IsWindowEnabled();
        bDialogEnabledInside = dlg.IsWindowEnabled();
        dlg.EndDialog(42);
    });
    EXPECT_EQ(nResult, 42);
    EXPECT_FALSE(bOwnerEnabledInside);
    EXPECT_TRUE(bDialogEnabledInside);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_edit.GetSafeHwnd(), nullptr);

    // Ended from its initialisation, the dialog never runs its loop.
    CTestDlg early(&owner);
    early.m_onInit = [&] { early.EndDialog(7); };
    EXPECT_EQ(early.DoModal(), 7);
    EXPECT_TRUE(owner.IsWindowEnabled());

    // No template is registered here under this ID, so DoModal has nothing to build and returns
    // -1.
    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST(CDialogKeyboard, EnterEscAndTheCloseBoxRouteAsTheDialogManagerDoes)
{
    struct Case {
        const char* name;
        std::function<void(CTestDlg&)> act;
        INT_PTR nResult;
        int nOK, nCancel;
    };
    // Enter in an edit presses the default button, and Esc or the close box ends in OnCancel. The
    // last two cases call EndDialog themselves, because there the key must not close the dialog;
    // results 5 and 6 with both counters at 0 show that it did not.
    const Case cases[] = {
        {"enter in an edit", [](CTestDlg& d) { d.GotoDlgCtrl(&d.m_edit); PressKey(FocusIn(d), Qt::Key_Return); }, IDOK, 1, 0},
        {"esc", [](CTestDlg& d) { PressKey(FocusIn(d), Qt::Key_Escape); }, IDCANCEL, 0, 1},
        {"close box", [](CTestDlg& d) { d.GetPeerWidget()->close(); Pump(); }, IDCANCEL, 0, 1},
        {"enter on a focused push button", [](CTestDlg& d) {
             d.GotoDlgCtrl(&d.m_btnOther);
             PressKey(FocusIn(d), Qt::Key_Return);
             EXPECT_EQ(d.m_events, std::vector<CString>{u"other"});
             d.EndDialog(5);
         }, 5, 0, 0},
        {"enter with the default button disabled", [](CTestDlg& d) {
             d.GetDlgItem(IDOK)->EnableWindow(FALSE);
             d.GotoDlgCtrl(&d.m_edit);
             PressKey(FocusIn(d), Qt::Key_Return);
             d.EndDialog(6);
         }, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDlg dlg;
        INT_PTR nResult = RunModal(dlg, [&] { c.act(dlg); });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(dlg.m_nOK, c.nOK);
        EXPECT_EQ(dlg.m_nCancel, c.nCancel);
    }
}

TEST(CDialogControls, EditsReportChangesAtOnceAndFocusMovesWithSelection)
{
    CTestDlg dlg;
    RunModal(dlg, [&] {
        EXPECT_TRUE(dlg.m_events.empty());  // nothing is reported for the template's own text
        // Setting the same text again is still reported, so two calls with one give two events.
        dlg.m_edit.SetWindowText(u"one");
        dlg.m_edit.SetWindowText(u"one");
        dlg.SetDlgItemText(IDC_EDIT, u"two");
        EXPECT_EQ(dlg.m_events, (std::vector<CString>{u"change:one", u"change:one", u"change:two"}));

        // GotoDlgCtrl also selects the edit's whole text, here two.
        dlg.GotoDlgCtrl(&dlg.m_edit);
        EXPECT_EQ(FocusIn(dlg), dlg.Item(IDC_EDIT));
        EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Item(IDC_EDIT))->selectedText(), QStringLiteral("two"));
        // With lParam FALSE, wParam 0 moves to the next tab stop and a nonzero one to the
        // previous.
        dlg.SendMessage(WM_NEXTDLGCTL, 0, FALSE);
        EXPECT_EQ(FocusIn(dlg), dlg.Item(IDC_DIGITS));
        dlg.SendMessage(WM_NEXTDLGCTL, 1, FALSE);
        EXPECT_EQ(FocusIn(dlg), dlg.Item(IDC_EDIT));
        dlg.EndDialog(IDOK);
    });
}

TEST(CDialogControls, DigitsOnlyEditRefusesTypedNonDigitsButTakesAPaste)
{
    CTestDlg dlg;
    RunModal(dlg, [&] {
        auto* pEdit = qobject_cast<QLineEdit*>(dlg.Item(IDC_DIGITS));
        pEdit->setFocus();
        for (QChar c : QStringLiteral("1-a2 3")) {
            // Key code 0 with only the text set stands for a typed character. The minus, the a and
            // the space are refused, which leaves 123.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(pEdit, &press);
        }
        EXPECT_EQ(pEdit->text(), QStringLiteral("123"));
        pEdit->clear();
        QApplication::clipboard()->setText(QStringLiteral("-5"));
        // Pasted text bypasses that filter, so the edit holds -5, and GetDlgItemInt reads it as
        // signed because its last argument is TRUE.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(pEdit, &paste);
        EXPECT_EQ(pEdit->text(), QStringLiteral("-5"));
        EXPECT_EQ(int(dlg.GetDlgItemInt(IDC_DIGITS, nullptr, TRUE)), -5);
        dlg.EndDialog(IDOK);
    });
}

}  // namespace
