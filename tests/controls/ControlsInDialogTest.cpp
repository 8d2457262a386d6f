/*
 * Opens a real modal dialog from an in-memory template and checks that the progress bar and the
 * link work on the controls the dialog made, not on ones they created. RunModal queues a script
 * that runs inside the dialog's message loop and then ends the dialog; the script sets positions
 * or clicks, and looks at pixels grabbed from the dialog. The template must be registered before a
 * dialog is opened, which the suite's setup does once for both tests.
 */
#include "ControlTestSupport.h"
#include "controls/CPercentProgressCtrl.h"
#include "controls/CStaticLink.h"
#include "framework/testing/CShellRecorder.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/DialogTemplate.h"
#include "framework/ui/SysColor.h"
#include "support/gui/Palettes.h"

#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_CONTROLS_TEST = 9100;
constexpr UINT IDC_TEST_LINK = 1030;
constexpr UINT IDC_TEST_BAR = 1008;

// The static's text doubles as the address to open, because the dialog gives its link no target of
// its own.
const AFX_DLGITEM g_items[] = {
    {WC_STATIC, IDC_TEST_LINK, u"mailto:someone@example.com", 10, 10, 120, 10, WS_GROUP},
    {PROGRESS_CLASS, IDC_TEST_BAR, u"", 10, 30, 200, 10, PBS_SMOOTH},
    {WC_BUTTON, IDOK, u"OK", 160, 50, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const AFX_DLGTEMPLATE g_template = {
    IDD_CONTROLS_TEST, u"Controls", u"MS Sans Serif", 8, 220, 70,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, g_items, std::size(g_items),
};

// A dialog that binds both controls the way the program's dialogs do.
class CControlsDlg : public CDialog {
public:
    // The null target makes the link open its control's text. FALSE keeps it from deleting itself
    // with its window: it is a member of the dialog, not a heap object.
    CControlsDlg() : CDialog(IDD_CONTROLS_TEST), m_lnkContact(nullptr, FALSE) {}
    CPercentProgressCtrl m_bar;
    CStaticLink m_lnkContact;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TEST_BAR, m_bar); }
    BOOL OnInitDialog() override
    {
        // The base call comes first: it runs the data exchange that binds the bar. The link is
        // bound by hand afterwards.
        CDialog::OnInitDialog();
        m_lnkContact.SubclassDlgItem(IDC_TEST_LINK, this);
        return TRUE;
    }
};

void RunModal(CDialog& dlg, const std::function<void()>& script)
{
    // The timer fires only once DoModal runs its event loop, when the controls exist and are
    // bound. Capturing dlg by reference is fine because DoModal does not return before EndDialog.
    // A fatal assertion leaves just the script, so the dialog still closes.
    QTimer::singleShot(0, [&dlg, script] {
        script();
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
}

QImage ShownIn(CWnd& dlg, CWnd& ctl)
{
    // Grabs the dialog cut to the control's rectangle, so the background behind a transparent
    // control is in the picture.
    return dlg.GetPeerWidget()->grab(ctl.GetPeerWidget()->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

int CountOf(const QImage& img, COLORREF cr)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += PixelAt(img, x, y) == cr;
    return n;
}

void ClickOn(QWidget* w)
{
    QPointF pos(4, w->height() / 2.0);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's button states differ between the two events: the left button counts as held during
        // the press and no longer during the release.
        QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

class ControlsInDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AfxRegisterDialogTemplate(&g_template); }
    // A light palette in which the classic colours read well, so both controls keep them.
    CScopedPalette m_palette{ClassicPalette()};
    CShellRecorder m_shell;
};

TEST_F(ControlsInDialog, TheBarPaintsItsTemplateControl)
{
    CControlsDlg dlg;
    RunModal(dlg, [&] {
        dlg.m_bar.SetBarRange(0, 4);
        dlg.m_bar.SetBarPos(3);
        QImage img = ShownIn(dlg, dlg.m_bar);
        // Position 3 of 0 to 4 fills three quarters: a bar 400 pixels wide would have 300 filled,
        // so pixel 299 is the last filled one and 300 the first empty one. Row 0 lies above the
        // text.
        int nFilled = img.width() * 3 / 4;
        EXPECT_EQ(PixelAt(img, nFilled - 1, 0), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(PixelAt(img, nFilled, 0), GetSysColor(COLOR_WINDOW));
    });
}

TEST_F(ControlsInDialog, AVisitedLinkIsBlueAgainAtTheNextOpening)
{
    // Each pass builds a new dialog with a new link object, so a visited state that outlived the
    // object would fail the first check of the second pass.
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
        CControlsDlg dlg;
        RunModal(dlg, [&] {
            // Smoothed glyph edges blend with the background, so the test asks for a fair number
            // of exact pixels, not for all of the text.
            EXPECT_GT(CountOf(ShownIn(dlg, dlg.m_lnkContact), RGB(0, 0, 255)), 20) << nOpening;
            ClickOn(dlg.m_lnkContact.GetPeerWidget());
            PumpEvents();
            EXPECT_GT(CountOf(ShownIn(dlg, dlg.m_lnkContact), RGB(128, 0, 128)), 20) << nOpening;
        });
    }
    ASSERT_EQ(m_shell.Opens().size(), 2u);
    EXPECT_EQ(m_shell.Opens()[1].strFile, CString(u"mailto:someone@example.com"));
}

}  // namespace
