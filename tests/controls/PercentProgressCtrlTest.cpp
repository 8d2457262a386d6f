#include "ControlTestSupport.h"
#include "controls/CPercentProgressCtrl.h"
#include "framework/ui/CProgressCtrl.h"
#include "framework/ui/SysColor.h"
#include "support/gui/Palettes.h"

#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 24;

class PercentBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bar binds to an existing progress control, as data exchange does in the dialogs.
        HWND h = MakeForeignControl<CProgressCtrl>(WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + kWidth, 10 + kHeight), &m_host, 1008);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(m_bar.SubclassWindow(h));
        PumpEvents();
    }

    QWidget* Widget() { return m_bar.GetPeerWidget(); }
    QFont Font() { return Widget()->font(); }

    // What the bar must look like: the two areas and, if any, the text drawn over both in the
    // colour of the area under each of its pixels, made with plain Qt painting.
    QImage Expected(int nFilled, const QString& text)
    {
        QPixmap pm(kWidth, kHeight);
        QPainter p(&pm);
        QRect rcFilled(0, 0, nFilled, kHeight), rcEmpty(nFilled, 0, kWidth - nFilled, kHeight);
        p.fillRect(rcFilled, Color(m_crFill));
        p.fillRect(rcEmpty, Color(m_crEmpty));
        p.setFont(Font());
        if (!text.isEmpty()) {
            p.setClipRect(rcFilled);
            p.setPen(Color(m_crTextOnFill));
            p.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter | Qt::TextSingleLine, text);
            p.setClipRect(rcEmpty);
            p.setPen(Color(m_crTextOnEmpty));
            p.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter | Qt::TextSingleLine, text);
        }
        p.end();
        return pm.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Whether cr is nearer to crA than to crB.
    static bool Nearer(COLORREF cr, COLORREF crA, COLORREF crB)
    {
        auto dist = [cr](COLORREF c) {
            return std::abs(GetRValue(cr) - GetRValue(c)) + std::abs(GetGValue(cr) - GetGValue(c)) + std::abs(GetBValue(cr) - GetBValue(c));
        };
        return dist(crA) < dist(crB);
    }

    static QColor Color(COLORREF cr) { return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)); }

    CString WindowTextByMessage(WPARAM nBuffer)
    {
        std::u16string buf(64, u'#');
        LRESULT n = m_bar.SendMessage(WM_GETTEXT, nBuffer, reinterpret_cast<LPARAM>(buf.data()));
        m_nLastGetText = n;
        return CString(buf.c_str());
    }

    // A light palette in which the classic colours read well: the bar keeps them.
    CScopedPalette m_palette{ClassicPalette()};
    const COLORREF m_crFill = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF m_crEmpty = GetSysColor(COLOR_WINDOW);
    const COLORREF m_crTextOnEmpty = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF m_crTextOnFill = GetSysColor(COLOR_WINDOW);
    LRESULT m_nLastGetText = -1;
    CHostWnd m_host;
    CPercentProgressCtrl m_bar;
};

TEST_F(PercentBar, NewBarShowsTheEmptyColourAndZeroPercent)
{
    ASSERT_NE(m_crFill, m_crEmpty);
    QImage img = Picture(m_bar);
    ASSERT_EQ(img.size(), QSize(kWidth, kHeight));
    for (double fx : {0.02, 0.25, 0.75, 0.98}) EXPECT_EQ(PixelAt(img, int(kWidth * fx), kHeight / 2), m_crEmpty) << fx;
    int nTextPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth / 3; x < 2 * kWidth / 3; ++x) nTextPixels += Nearer(PixelAt(img, x, y), m_crTextOnEmpty, m_crEmpty);
    EXPECT_GT(nTextPixels, 10);
    EXPECT_EQ(img, Expected(0, u"0%"_qs));
    // The comparison can tell texts apart.
    EXPECT_NE(img, Expected(0, u"8%"_qs));
}

struct BarCase {
    const char* name;
    int nLower, nUpper, nPos;
    int nFilled;
    const char16_t* text;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class PercentBarPositions : public PercentBar, public ::testing::WithParamInterface<BarCase> {};

TEST_P(PercentBarPositions, FillAndTextFollowThePosition)
{
    const BarCase& c = GetParam();
    m_bar.SetBarRange(c.nLower, c.nUpper);
    m_bar.SetBarPos(c.nPos);
    QImage img = Picture(m_bar);
    // The top row holds no text: the areas meet exactly at the filled width.
    if (c.nFilled > 0) {
        EXPECT_EQ(PixelAt(img, c.nFilled - 1, 0), m_crFill);
    }
    if (c.nFilled < kWidth) {
        EXPECT_EQ(PixelAt(img, c.nFilled, 0), m_crEmpty);
    }
    EXPECT_EQ(img, Expected(c.nFilled, QString::fromUtf16(c.text)));
}

INSTANTIATE_TEST_SUITE_P(, PercentBarPositions,
                         ::testing::Values(BarCase{"twoThirds", 0, 3, 2, 200, u"66%"},
                                           BarCase{"upperBound", 0, 100, 100, kWidth, u"100%"},
                                           BarCase{"offsetRange", 1000, 1300, 1001, 1, u"0%"},
                                           BarCase{"negativeRange", -10, 10, 5, 225, u"75%"},
                                           BarCase{"aboveRangeNotClamped", 0, 100, 150, kWidth, u"150%"},
                                           BarCase{"belowRangeNotClamped", 0, 100, -20, 0, u"-20%"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PercentBar, WithTheTextOffOnlyTheTwoAreasShow)
{
    m_bar.SetBarPos(50);
    m_bar.ShowPercent(FALSE);
    QImage img = Picture(m_bar);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(PixelAt(img, x, y), x < kWidth / 2 ? m_crFill : m_crEmpty) << x << "," << y;
    m_bar.ShowPercent(TRUE);
    EXPECT_EQ(Picture(m_bar), Expected(kWidth / 2, u"50%"_qs));
}

TEST_F(PercentBar, ALabelReplacesThePercentageUntilItIsEmptied)
{
    m_bar.SetBarPos(20);
    m_bar.SetWindowText(u"Copying");
    EXPECT_EQ(Picture(m_bar), Expected(60, u"Copying"_qs));
    EXPECT_EQ(WindowTextByMessage(64), CString(u"Copying"));
    EXPECT_EQ(m_nLastGetText, 7);
    // The usual buffer contract: room for wParam - 1 characters and the terminator.
    EXPECT_EQ(WindowTextByMessage(4), CString(u"Cop"));
    EXPECT_EQ(m_nLastGetText, 3);
    EXPECT_EQ(m_bar.SendMessage(WM_GETTEXT, 64, 0), 0);
    EXPECT_EQ(WindowTextByMessage(0), CString(std::u16string(64, u'#')));
    EXPECT_EQ(m_nLastGetText, 0);

    m_bar.SetWindowText(u"");
    EXPECT_EQ(Picture(m_bar), Expected(60, u"20%"_qs));
    EXPECT_EQ(WindowTextByMessage(64), CString(u""));
    EXPECT_EQ(m_nLastGetText, 0);
}

TEST_F(PercentBar, TextAcrossTheBoundaryTakesTheColourOfEachSide)
{
    m_bar.SetBarPos(50);
    QImage img = Picture(m_bar);
    // Where the glyphs cover a pixel fully, on their own in black on white...
    QImage mask(kWidth, kHeight, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setFont(Font());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter | Qt::TextSingleLine, u"50%"_qs);
    p.end();
    int nLeft = 0, nRight = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (GetRValue(PixelAt(mask, x, y)) >= 128) continue;
            // ...the bar shows the text colour of the side that pixel is on, not its background.
            bool bFilledSide = x < kWidth / 2;
            COLORREF cr = PixelAt(img, x, y);
            if (bFilledSide) ASSERT_TRUE(Nearer(cr, m_crTextOnFill, m_crFill)) << x << "," << y;
            else ASSERT_TRUE(Nearer(cr, m_crTextOnEmpty, m_crEmpty)) << x << "," << y;
            (bFilledSide ? nLeft : nRight)++;
        }
    EXPECT_GT(nLeft, 10);
    EXPECT_GT(nRight, 10);
}

TEST_F(PercentBar, RepaintsOnlyWhenTheFilledWidthChanges)
{
    CPaintCounter counter(Widget());
    m_bar.SetBarRange(0, 1000);
    struct Step { int nPos; int nPaints; };
    // 300 pixels for 1000 positions: 0, 1 and 3 fill no pixel, 4 fills one.
    const Step steps[] = {{0, 1}, {1, 1}, {3, 1}, {4, 2}, {4, 2}, {6, 2}, {7, 3}};
    for (const Step& s : steps) {
        m_bar.SetBarPos(s.nPos);
        // A repaint is done before SetBarPos returns.
        EXPECT_EQ(counter.m_nPaints, s.nPaints) << s.nPos;
        PumpEvents();
        EXPECT_EQ(counter.m_nPaints, s.nPaints) << s.nPos;
    }
    EXPECT_EQ(m_bar.SetBarPos(7), 7);

    // A new size makes the next SetBarPos repaint even when the filled width is the same.
    m_bar.MoveWindow(10, 10, kWidth - 1, kHeight);
    PumpEvents();
    int nAfterResize = counter.m_nPaints;
    m_bar.SetBarPos(7);
    EXPECT_EQ(counter.m_nPaints, nAfterResize + 1);
    m_bar.SetBarPos(7);
    EXPECT_EQ(counter.m_nPaints, nAfterResize + 1);
}

class PercentBarEmptyRange : public PercentBar, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PercentBarEmptyRange, PaintsOnceInTheEmptyColourWithoutDividing)
{
    CPaintCounter counter(Widget());
    m_bar.SetBarRange(GetParam().first, GetParam().second);
    EXPECT_EQ(m_bar.SetBarPos(3), 0);
    EXPECT_EQ(counter.m_nPaints, 1);
    // The paint completed: nothing asks for it again.
    PumpEvents();
    EXPECT_EQ(counter.m_nPaints, 1);
    EXPECT_EQ(m_bar.SetBarPos(7), 3);
    EXPECT_EQ(counter.m_nPaints, 1);
    QImage img = Picture(m_bar);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(PixelAt(img, x, y), m_crEmpty) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(, PercentBarEmptyRange, ::testing::Values(std::pair{5, 5}, std::pair{10, 0}),
                         [](const auto& test) { return test.param.first == test.param.second ? "equal" : "inverted"; });

TEST_F(PercentBar, APartialRepaintDrawsTheSamePixelsThere)
{
    m_bar.SetBarPos(50);
    QImage whole = Picture(m_bar);
    // Only a strip across the boundary and through the text is painted.
    const QRect strip(kWidth / 2 - 13, 3, 29, kHeight - 5);
    QPixmap pm(kWidth, kHeight);
    pm.fill(Qt::magenta);
    // render() puts the region's corner at the offset given.
    Widget()->render(&pm, strip.topLeft(), QRegion(strip));
    QImage part = pm.toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(PixelAt(part, x, y), strip.contains(x, y) ? PixelAt(whole, x, y) : RGB(255, 0, 255)) << x << "," << y;
}

TEST(PercentBarWithoutWindow, StoresOnlyTheTextSwitch)
{
    CScopedPalette palette(ClassicPalette());
    CPercentProgressCtrl bar;
    EXPECT_EQ(bar.SetBarPos(40), -1);
    bar.ShowPercent(FALSE);
    CHostWnd host;
    HWND h = MakeForeignControl<CProgressCtrl>(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &host, 1013);
    ASSERT_TRUE(bar.SubclassWindow(h));
    EXPECT_EQ(bar.SetBarPos(10), 0);  // the position given before had not been stored
    QImage img = Picture(bar);
    const COLORREF crFill = GetSysColor(COLOR_HIGHLIGHT), crEmpty = GetSysColor(COLOR_WINDOW);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(img, x, y), x < 10 ? crFill : crEmpty) << x << "," << y;
}

class PercentBarContrast : public ::testing::TestWithParam<CNamedPalette> {};

TEST_P(PercentBarContrast, TheTextReadsOnBothPartsOfTheBar)
{
    const QPalette pal = GetParam().make();
    CScopedPalette palette(pal);
    CHostWnd host;
    CPercentProgressCtrl bar;
    HWND h = MakeForeignControl<CProgressCtrl>(WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + kWidth, 10 + kHeight), &host, 1008);
    ASSERT_TRUE(bar.SubclassWindow(h));
    bar.SetBarPos(50);
    QImage img = Picture(bar);
    // The top row holds no text.
    const QColor fill = img.pixelColor(1, 0), empty = img.pixelColor(kWidth - 2, 0);
    const QColor onFill = InkOf(img, QRect(0, 0, kWidth / 2, kHeight), fill);
    const QColor onEmpty = InkOf(img, QRect(kWidth / 2, 0, kWidth / 2, kHeight), empty);
    EXPECT_GE(ContrastRatio(onFill, fill), 4.5) << onFill.name().toStdString() << " on " << fill.name().toStdString();
    EXPECT_GE(ContrastRatio(onEmpty, empty), 4.5) << onEmpty.name().toStdString() << " on " << empty.name().toStdString();
    EXPECT_EQ(empty, pal.color(QPalette::Base));
    if (std::string(GetParam().name) == "classic") {
        // Where they read, the classic colours stay: each part's colour is the other's text.
        EXPECT_EQ(fill, pal.color(QPalette::Highlight));
        EXPECT_EQ(onFill, empty);
        EXPECT_EQ(onEmpty, fill);
    } else {
        // Elsewhere the palette's text colours, on a fill of the highlight's hue.
        EXPECT_EQ(onFill, pal.color(QPalette::HighlightedText));
        EXPECT_EQ(onEmpty, pal.color(QPalette::Text));
        EXPECT_NEAR(fill.hsvHue(), pal.color(QPalette::Highlight).hsvHue(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(, PercentBarContrast, ::testing::ValuesIn(kTestPalettes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
