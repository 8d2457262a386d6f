#include "AppFixture.h"

#include "framework/ui/SysColor.h"
#include "support/gui/Palettes.h"

#include <QImage>
#include <QWidget>

namespace {

using TitleView = AppFixture;

struct Ink {
    int nNavy = 0;       // pixels of exactly the title's colour
    int nOtherHue = 0;   // text pixels that are no blend of navy and the background
    QRect box;           // around every pixel that is not the background
};

Ink FindInk(const QImage& image, const QColor& background)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c == background) continue;
            ink.box |= QRect(x, y, 1, 1);
            if (c == QColor(0, 0, 128)) ++ink.nNavy;
            // Navy over white keeps red equal to green and blue above them.
            else if (std::abs(c.red() - c.green()) > 1 || c.blue() < c.red()) ++ink.nOtherHue;
        }
    return ink;
}

TEST_F(TitleView, TheTitleIsPaintedInNavyInTheCentreAndStaysThereOnResize)
{
    InstallBuiltLangFiles({"JAP"});
    StoreLanguage(u"JAP");  // the title does not follow the language
    ASSERT_TRUE(Start());
    CWnd* pView = theApp.m_pMainWnd->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(pView, nullptr);
    EXPECT_NE(pView->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_EQ(pView->GetStyle() & WS_BORDER, 0u);

    COLORREF crWindow = GetSysColor(COLOR_WINDOW);
    QColor background(GetRValue(crWindow), GetGValue(crWindow), GetBValue(crWindow));
    for (QSize size : {QSize(640, 480), QSize(300, 220), QSize(900, 300)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        MainWidget()->resize(size);
        Pump();
        QWidget* pWidget = pView->GetPeerWidget();
        QImage image = pWidget->grab().toImage();
        ASSERT_EQ(image.size(), pWidget->size());
        Ink ink = FindInk(image, background);
        ASSERT_GT(ink.nNavy, 5);
        EXPECT_EQ(ink.nOtherHue, 0);
        QPoint centre(image.width() / 2, image.height() / 2);
        EXPECT_LE(std::abs(ink.box.center().x() - centre.x()), 3);
        EXPECT_LE(std::abs(ink.box.center().y() - centre.y()), 4);
        // One line of text, well inside the view.
        EXPECT_LT(ink.box.height(), 30);
        EXPECT_LT(ink.box.width(), image.width() / 2);
    }
}

class TitleViewContrast : public AppFixture, public ::testing::WithParamInterface<CNamedPalette> {};

TEST_P(TitleViewContrast, TheTitleReadsOnTheWindow)
{
    const QPalette pal = GetParam().make();
    CScopedPalette palette(pal);
    ASSERT_TRUE(Start());
    CWnd* pView = theApp.m_pMainWnd->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(pView, nullptr);
    Pump();
    QImage image = pView->GetPeerWidget()->grab().toImage();
    const QColor background = image.pixelColor(2, 2);
    EXPECT_EQ(background, pal.color(QPalette::Base));
    const QColor ink = InkOf(image, image.rect(), background);
    EXPECT_GE(ContrastRatio(ink, background), 4.5) << ink.name().toStdString();
    // Navy where it reads; on a dark window the window's own text colour.
    EXPECT_EQ(ink, std::string(GetParam().name) == "dark" ? pal.color(QPalette::Text) : QColor(0, 0, 128));
}

INSTANTIATE_TEST_SUITE_P(, TitleViewContrast, ::testing::ValuesIn(kTestPalettes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
