/*
 * Checks that what is drawn through a COffscreenDC ends up on the paint DC, and that the paint DC
 * can still be drawn on afterwards. One view paints itself for a screen target and for a pretended
 * printer target, and each result must equal a picture made with plain Qt painting.
 */
#include "ControlTestSupport.h"
#include "controls/COffscreenDC.h"
#include "framework/ui/CPaintDC.h"

#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(200, 30, 30);

// A window that paints a red background through a COffscreenDC and then a centred text on the
// paint DC itself, optionally pretending that the paint DC is a printer's.
class COffscreenView : public CWnd {
public:
    BOOL m_bPrinterTarget = FALSE;
    BOOL m_bDrewOnTarget = FALSE;

    void OnPaint()
    {
        CPaintDC dc(this);
        // Set before the COffscreenDC is built, which gets this DC as its target.
        dc.m_bPrinting = m_bPrinterTarget;
        CRect rc;
        GetClientRect(rc);
        {
            // The inner block ends the COffscreenDC before the text is drawn; a red picture
            // arriving later would cover the text.
            COffscreenDC off(&dc);
            off.FillSolidRect(rc, kRed);
            // Equal handles mean that drawing goes straight to the target, without a buffer
            // between.
            m_bDrewOnTarget = off.GetSafeHdc() == dc.GetSafeHdc();
        }
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(CString(u"Tarvex"), rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COffscreenView, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class OffscreenDC : public ::testing::TestWithParam<BOOL> {};

TEST_P(OffscreenDC, ThePictureReachesTheTargetWhichStaysUsable)
{
    CHostWnd host;
    COffscreenView view;
    view.m_bPrinterTarget = GetParam();
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), &host, 1));
    // Taking the picture runs OnPaint, so m_bDrewOnTarget has its value only after this line.
    QImage img = Picture(view);
    EXPECT_EQ(view.m_bDrewOnTarget, GetParam());

    QPixmap pm(200, 40);
    QPainter p(&pm);
    p.fillRect(pm.rect(), QColor(200, 30, 30));
    // The comparison is exact to the pixel, so the text needs the view's own font.
    p.setFont(view.GetPeerWidget()->font());
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter | Qt::TextSingleLine, u"Tarvex"_qs);
    p.end();
    EXPECT_EQ(img, pm.toImage().convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(, OffscreenDC, ::testing::Values(FALSE, TRUE),
                         [](const auto& test) { return test.param ? "printerTarget" : "screenTarget"; });

}  // namespace
