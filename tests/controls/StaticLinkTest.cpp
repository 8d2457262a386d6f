/*
 * Drives CStaticLink through real mouse events on a shown host window and judges it by its pixels,
 * its cursor, the opens it asks of the shell and its beeps. Most tests make a plain static, attach
 * a link to it, click, and then count exact blue or purple pixels in a picture of the host. The
 * fixture's recorders hold what the clicks caused, and its teardown resets the cursor globals
 * shared by all links. The last part repeats the colour checks under several palettes.
 */
#include "ControlTestSupport.h"
#include "controls/CStaticLink.h"
#include "framework/testing/CBeepCounter.h"
#include "framework/testing/CShellRecorder.h"
#include "framework/ui/CPaintDC.h"
#include "framework/ui/CStatic.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Shell.h"
#include "framework/ui/SysColor.h"
#include "support/gui/Palettes.h"

#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr UINT kLinkID = 1030;
const char16_t* const kAddress = u"mailto:someone@example.com";

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kPurple = RGB(128, 0, 128);

struct CTextPixels {
    int nCount = 0;      // pixels that are not the background
    int nIn = 0;         // of those, pixels exactly in the colour looked for
    // Start values that the first text pixel replaces. They stay as they are when the picture
    // holds no text, so the width is meaningless while nCount is 0.
    int nLeft = INT_MAX, nRight = -1;
    int nLongestRunRow = 0;  // the longest horizontal run of that colour in one row
};

// Takes the bottom right pixel as the background, so the text must not reach that corner.
CTextPixels Examine(const QImage& img, COLORREF crLookedFor)
{
    CTextPixels t;
    COLORREF crBack = PixelAt(img, img.width() - 1, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        int nRun = 0;
        for (int x = 0; x < img.width(); ++x) {
            COLORREF cr = PixelAt(img, x, y);
            if (cr != crBack) {
                ++t.nCount;
                t.nLeft = std::min(t.nLeft, x);
                t.nRight = std::max(t.nRight, x);
            }
            // Any other colour ends the run: a row of blue, blue, white, blue counts 1, 2, 0, 1,
            // and its longest run is 2.
            nRun = cr == crLookedFor ? nRun + 1 : 0;
            // Counted apart from nCount, so looking for the background colour itself counts the
            // background pixels.
            t.nIn += cr == crLookedFor;
            t.nLongestRunRow = std::max(t.nLongestRunRow, nRun);
        }
    }
    return t;
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // For the fixture's control of 240 by 20 pixels this is (60, 10), inside the control and over
    // the address text.
    QPointF pos(w->width() / 4.0, w->height() / 2.0);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Click(CWnd& wnd)
{
    SendMouse(wnd.GetPeerWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    SendMouse(wnd.GetPeerWidget(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    // Lets the repaint that follows a click happen before the caller takes a picture.
    PumpEvents();
}

// A dialog-like parent that paints its own background, so that whatever a control paints over
// it shows.
class CPaintedHost : public CHostWnd {
public:
    // Magenta is neither of the link's colours, so a background painted by the control cannot pass
    // for the host's.
    static constexpr COLORREF kBackground = RGB(255, 0, 255);
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(rc);
        dc.FillSolidRect(rc, kBackground);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedHost, CHostWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class StaticLink : public ::testing::Test {
protected:
    // A static text of the host, as a dialog template makes it, turned into a link.
    void Attach(CStaticLink& link, LPCTSTR lpszText = kAddress, DWORD dwStyle = SS_LEFT)
    {
        HWND h = MakeForeignControl<CStatic>(lpszText, WS_CHILD | WS_VISIBLE | dwStyle, CRect(10, 10, 250, 30), &m_host, kLinkID);
        ASSERT_NE(h, nullptr);
        // Finds the static by its id in the host, so only one control with kLinkID may exist at a
        // time.
        ASSERT_TRUE(link.SubclassDlgItem(kLinkID, &m_host));
        PumpEvents();
    }

    // What the screen shows where the control is, its parent's background included.
    QImage Shown(CWnd& ctl)
    {
        QWidget* w = ctl.GetPeerWidget();
        return m_host.GetPeerWidget()->grab(w->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    void TearDown() override
    {
        // Both globals outlive the test. Left set, they would let one cursor test decide the
        // outcome of the next.
        g_hLinkCursor = nullptr;
        g_bLinkCursorTried = FALSE;
    }

    CPaintedHost m_host;
    CShellRecorder m_shell;
    CBeepCounter m_beeps;
};

TEST_F(StaticLink, IsDrawnUnderlinedInBlue)
{
    CStaticLink link(nullptr, FALSE);
    Attach(link);
    QImage img = Shown(link);
    CTextPixels t = Examine(img, kBlue);
    // Fatal, because the width used below means nothing without text.
    ASSERT_GT(t.nCount, 100);
    EXPECT_GT(t.nIn, 100);
    // The underline: one unbroken blue row under nearly the whole text.
    EXPECT_GE(t.nLongestRunRow, (t.nRight - t.nLeft + 1) * 9 / 10);
    // No background of its own: the parent's shows around the glyphs.
    EXPECT_EQ(PixelAt(img, 0, 0), CPaintedHost::kBackground);
    // The picture has 240 by 20 pixels, 4800 in all. Those that differ from the corner and those
    // in the host's colour must add up to that, which ties the corner to the host's background
    // too.
    EXPECT_EQ(Examine(img, CPaintedHost::kBackground).nIn, img.width() * img.height() - t.nCount);

    // The same text as a plain static has no blue in it, and takes the same width: the link's
    // font is the control's own, underlined.
    HWND h = MakeForeignControl<CStatic>(kAddress, WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 40, 250, 60), &m_host, 1031);
    // No object is attached to the new static, so FromHandle supplies one for the call.
    CTextPixels plain = Examine(Shown(*CWnd::FromHandle(h)), kBlue);
    EXPECT_EQ(plain.nIn, 0);
    EXPECT_NEAR(t.nRight - t.nLeft, plain.nRight - plain.nLeft, 1);
}

TEST_F(StaticLink, ShowsTheHandCursorFromTheFirstMove)
{
    CStaticLink link(nullptr, FALSE);
    Attach(link);
    // Puts a hand cursor where the link looks for one, so this test does not reach the fallback.
    g_hLinkCursor = LoadCursorW(nullptr, IDC_HAND);
    QWidget* w = link.GetPeerWidget();
    // Attaching alone does not change the cursor; the first move does.
    EXPECT_NE(w->cursor().shape(), Qt::PointingHandCursor);
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(StaticLink, WithoutAHandCursorTheFallbackIsTriedOnceAndFindsNone)
{
    CStaticLink link(nullptr, FALSE);
    Attach(link);
    QWidget* w = link.GetPeerWidget();
    // The first move makes the attempt and sets the flag. The second shows that the flag stays set
    // and the arrow stays too.
    for (int i = 0; i < 2; ++i) {
        SendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        EXPECT_TRUE(g_bLinkCursorTried);
        EXPECT_EQ(g_hLinkCursor, nullptr);
        EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(StaticLink, AClickOpensItsOwnTextAndTurnsItPurpleForGood)
{
    CStaticLink link(nullptr, FALSE);
    Attach(link);
    Click(link);
    ASSERT_EQ(m_shell.Opens().size(), 1u);
    const CRecordedShellOpen& open = m_shell.Opens()[0];
    EXPECT_EQ(open.strFile, CString(kAddress));
    EXPECT_EQ(open.strVerb, CString(u"open"));
    // The open is made on behalf of the desktop window, not of the link or its host.
    EXPECT_EQ(open.hWnd, GetDesktopWindow());
    EXPECT_EQ(open.strParameters, CString(u""));
    EXPECT_EQ(open.strDirectory, CString(u""));
    EXPECT_EQ(open.nShowCmd, SW_SHOWNORMAL);
    // The link was built without a target; by now it has taken its own text as one.
    EXPECT_EQ(link.m_strLink, CString(kAddress));

    QImage img = Shown(link);
    EXPECT_GT(Examine(img, kPurple).nIn, 20);
    EXPECT_EQ(Examine(img, kBlue).nIn, 0);

    // A failing second open keeps the purple; a third one opens again.
    m_shell.QueueResult(SE_ERR_NOASSOC);
    // This click uses up the queued failure and beeps; the next one succeeds. The recorder also
    // notes failed opens, hence three opens but one beep.
    Click(link);
    Click(link);
    EXPECT_EQ(m_shell.Opens().size(), 3u);
    EXPECT_EQ(m_beeps.Count(), 1);
    EXPECT_GT(Examine(Shown(link), kPurple).nIn, 20);
}

TEST_F(StaticLink, AFailedOpenBeepsAndStaysBlue)
{
    CStaticLink link(nullptr, FALSE);
    Attach(link);
    // Queued before the click, since the open happens while the click is handled.
    m_shell.QueueResult(SE_ERR_NOASSOC);
    Click(link);
    ASSERT_EQ(m_shell.Opens().size(), 1u);
    ASSERT_EQ(m_beeps.Count(), 1);
    EXPECT_EQ(m_beeps.Types()[0], 0u);
    QImage img = Shown(link);
    EXPECT_GT(Examine(img, kBlue).nIn, 20);
    EXPECT_EQ(Examine(img, kPurple).nIn, 0);
}

TEST_F(StaticLink, AnAssignedTargetIsOpenedInsteadOfTheText)
{
    CStaticLink link(nullptr, FALSE);
    // Set before the control is attached: the control's own text must not overwrite it.
    link.m_strLink = u"mailto:other@example.com";
    Attach(link);
    Click(link);
    ASSERT_EQ(m_shell.Opens().size(), 1u);
    EXPECT_EQ(m_shell.Opens()[0].strFile, CString(u"mailto:other@example.com"));
}

TEST_F(StaticLink, WithNoTargetAndNoTextAClickDoesNothing)
{
    CStaticLink link(nullptr, FALSE);
    // With a null target and an empty text there is nothing to open, and that must not count as a
    // failed open, which would beep.
    Attach(link, u"");
    Click(link);
    EXPECT_TRUE(m_shell.Opens().empty());
    EXPECT_EQ(m_beeps.Count(), 0);
}

TEST_F(StaticLink, ANewLinkStartsBlueAfterAVisitedOne)
{
    {
        CStaticLink link(nullptr, FALSE);
        Attach(link);
        Click(link);
        ASSERT_GT(Examine(Shown(link), kPurple).nIn, 20);
        // Frees kLinkID in the host, so that the second Attach finds the new static and not this
        // one.
        link.DestroyWindow();
    }
    CStaticLink link(nullptr, FALSE);
    Attach(link);
    EXPECT_GT(Examine(Shown(link), kBlue).nIn, 20);
    EXPECT_EQ(Examine(Shown(link), kPurple).nIn, 0);
}

TEST_F(StaticLink, ASimpleStaticKeepsItsColoursButStillOpens)
{
    CStaticLink link(nullptr, FALSE);
    // A simple static ignores the text colour its link would give it, so the blue is missing,
    // while the mouse handling does not depend on how the text is drawn.
    Attach(link, kAddress, SS_SIMPLE);
    EXPECT_EQ(Examine(Shown(link), kBlue).nIn, 0);
    Click(link);
    EXPECT_EQ(m_shell.Opens().size(), 1u);
}

class CCountedLink : public CStaticLink {
public:
    CCountedLink(BOOL bAutoDelete, int* pnDeleted) : CStaticLink(nullptr, bAutoDelete), m_pnDeleted(pnDeleted) {}
    // Counts destructions in an int of the test, which must therefore outlive the link.
    ~CCountedLink() override { ++*m_pnDeleted; }
    int* m_pnDeleted;
};

TEST_F(StaticLink, DeletesItselfWithItsWindowOnlyWhenAsked)
{
    int nDeleted = 0;
    // The test keeps no pointer, because with TRUE the object deletes itself when its window goes;
    // a delete here would be a second one.
    Attach(*new CCountedLink(TRUE, &nDeleted));
    // Reaches the link through the host and its id. After this call the object no longer exists.
    CWnd::FromHandle(m_host.GetDlgItem(kLinkID)->m_hWnd)->DestroyWindow();
    EXPECT_EQ(nDeleted, 1);

    auto kept = std::make_unique<CCountedLink>(FALSE, &nDeleted);
    Attach(*kept);
    kept->DestroyWindow();
    // Still 1: with FALSE the object survives its window. The unique_ptr deletes it at the end of
    // the test, and nDeleted, declared earlier, is still alive then.
    EXPECT_EQ(nDeleted, 1);
}

TEST(StaticLinkClass, StartsBlueWithoutFontAndKeepsItsTarget)
{
    // No window is involved here: the colour is set on construction, while the font waits until
    // there is a control to take it from.
    CStaticLink link;
    EXPECT_EQ(link.m_crText, kBlue);
    EXPECT_EQ(link.m_fontLink.GetSafeHandle(), nullptr);
    // TRUE does no harm to this stack object, because it never gets a window whose end would
    // delete it.
    CStaticLink withTarget(u"mailto:x@example.com", TRUE);
    EXPECT_EQ(withTarget.m_strLink, CString(u"mailto:x@example.com"));
    EXPECT_TRUE(withTarget.m_bAutoDelete);
}

// A dialog's face, as the desktop colours it.
class CFaceHost : public CHostWnd {
public:
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(rc);
        dc.FillSolidRect(rc, GetSysColor(COLOR_BTNFACE));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFaceHost, CHostWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class StaticLinkContrast : public ::testing::TestWithParam<CNamedPalette> {};

TEST_P(StaticLinkContrast, ReadsOnTheDialogFaceBeforeAndAfterItsVisit)
{
    const QPalette pal = GetParam().make();
    // In place before the host and the link are made, so that both take their colours from it.
    CScopedPalette palette(pal);
    CFaceHost host;
    CShellRecorder shell;
    CStaticLink link(nullptr, FALSE);
    HWND h = MakeForeignControl<CStatic>(kAddress, WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 250, 30), &host, kLinkID);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(link.SubclassDlgItem(kLinkID, &host));
    PumpEvents();
    const QColor face = pal.color(QPalette::Window);
    // Gives the text's colour as it is now, after checking that the corner really shows the
    // dialog's face, the background InkOf is told to measure against. It is called before and
    // after the click.
    auto ink = [&] {
        QWidget* w = link.GetPeerWidget();
        QImage img = host.GetPeerWidget()->grab(w->geometry()).toImage();
        EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() - 1), face);
        return InkOf(img, img.rect(), face);
    };
    const QColor unvisited = ink();
    Click(link);
    ASSERT_EQ(shell.Opens().size(), 1u);
    const QColor visited = ink();
    // 4.5 to 1 is the customary least contrast for text of normal size.
    EXPECT_GE(ContrastRatio(unvisited, face), 4.5) << unvisited.name().toStdString();
    EXPECT_GE(ContrastRatio(visited, face), 4.5) << visited.name().toStdString();
    EXPECT_NE(unvisited, visited);
    // Wrapped in std::string to compare the characters; two char pointers would compare addresses.
    if (std::string(GetParam().name) != "dark") {
        // The classic blue and purple read on a light face.
        EXPECT_EQ(unvisited, QColor(0, 0, 255));
        EXPECT_EQ(visited, QColor(128, 0, 128));
    } else {
        // The palette's link colours keep their hues, lightened until they read.
        EXPECT_NEAR(unvisited.hsvHue(), pal.color(QPalette::Link).hsvHue(), 3);
        // A few degrees are allowed because lightening a colour in whole RGB steps can shift its
        // hue slightly.
        EXPECT_NEAR(visited.hsvHue(), pal.color(QPalette::LinkVisited).hsvHue(), 3);
    }
}

// Runs the test once for each palette. The palette's name becomes the test's name, so names must
// be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, StaticLinkContrast, ::testing::ValuesIn(kTestPalettes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
