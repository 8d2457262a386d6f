// The About box on real widgets: its paragraph with and without a language file, the mail link's
// click, colours and cursor, its layout with the desktop font, the ways to close it, and its
// opening from the Help menu of the frame.

#include "AppFixture.h"

#include "app/CAboutDlg.h"
#include "framework/testing/CShellRecorder.h"
#include "framework/ui/CDialogUnits.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/DialogTemplate.h"
#include "support/gui/GuiDriver.h"

#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <ostream>
#include <set>

// Lets failures show texts.
static void PrintTo(const CString& s, std::ostream* os)
{
    *os << '"' << s.ToUtf8() << '"';
}

namespace {

const char16_t* const kAddress = u"tarvex@example.org";

// The paragraph of the template, as the box shows it without a language.
CString TemplateParagraph()
{
    const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(IDD_ABOUTBOX);
    if (!pTemplate) return CString();
    for (size_t i = 0; i < pTemplate->nItems; ++i)
        if (pTemplate->pItems[i].nID == IDC_DESCRIPTION) return pTemplate->pItems[i].pszText;
    return CString();
}

// What the dialog shows where a control lies (a child's own grab would miss what the dialog
// paints around it).
QImage ShownAt(const CWnd& dlg, QWidget* pControl)
{
    return dlg.GetPeerWidget()->grab(pControl->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

int CountOf(const QImage& img, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QPointF pos(4, w->height() / 2.0);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void SendKey(QWidget* w, int nKey)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The bands of rows of a picture that hold something other than its background, as
// [first, last] row pairs.
std::vector<std::pair<int, int>> InkBands(const QImage& img, QRgb background)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < img.height(); ++y) {
        bool bInk = false;
        for (int x = 0; x < img.width() && !bInk; ++x) bInk = img.pixel(x, y) != background;
        if (!bInk) continue;
        if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
        else bands.emplace_back(y, y);
    }
    return bands;
}

class AboutDlg : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // A test before this one that ended the main window has asked Qt's loop to quit, which
        // makes every new loop, a dialog's too, return at once; one run of the application's
        // loop takes that request back.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void TearDown() override
    {
        // The end of the main window would end the program's loop and so every later modal loop
        // of this process at once: the frame goes as an ordinary window.
        if (CWnd* pFrame = theApp.m_pMainWnd) {
            theApp.m_pMainWnd = nullptr;
            pFrame->DestroyWindow();
        }
        AppFixture::TearDown();
    }

    // Loads a language file of this text, as start-up does for row nLanguage of the table.
    void UseLanguageText(const std::u16string& text, int nLanguage)
    {
        WriteLangFile(m_exeDir.file("about.lang"), text);
        ASSERT_TRUE(theApp.LoadLanguageFile(m_exeDir.cfile("about.lang")));
        theApp.m_nLanguage = nLanguage;
    }

    CShellRecorder m_shell;
};

struct ParagraphCase {
    const char* pszName;
    std::u16string langText;
    int nLanguage;
    std::u16string expected;  // empty: the template's paragraph
};

void PrintTo(const ParagraphCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class AboutParagraph : public AboutDlg, public ::testing::WithParamInterface<ParagraphCase> {};

TEST_P(AboutParagraph, IsTheTemplatesOrTheLanguagesThreePiecesWithEmptyLinesBetween)
{
    const ParagraphCase& c = GetParam();
    UseLanguageText(c.langText, c.nLanguage);
    const CString expected = c.expected.empty() ? TemplateParagraph() : CString(c.expected);
    ASSERT_FALSE(TemplateParagraph().IsEmpty());

    CAboutDlg dlg(theApp.GetLanguageTexts());
    RunModal(dlg, [&] {
        EXPECT_EQ(TextOf(dlg, IDC_DESCRIPTION), expected);
        EXPECT_EQ(dlg.m_stcDescription.GetWindowText(), expected);
        // Everything else keeps its template text in every language.
        EXPECT_EQ(dlg.GetWindowText(), CString(u"About Tarvex for File"));
        EXPECT_EQ(TextOf(dlg, IDC_CONTACT_LINK), CString(kAddress));
        EXPECT_EQ(TextOf(dlg, IDOK), CString(u"OK"));

        // CR LF shows as one line break: each one-line piece starts on its own line, the first
        // after an empty one; with no pieces the paragraph looks blank.
        QWidget* pParagraph = Control(dlg, IDC_DESCRIPTION);
        QImage img = pParagraph->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect inside = static_cast<QLabel*>(pParagraph)->contentsRect();
        img = img.copy(inside);
        const int nLine = QFontMetrics(pParagraph->font()).lineSpacing();
        std::vector<std::pair<int, int>> bands = InkBands(img, img.pixel(img.width() - 1, img.height() - 1));
        if (c.expected == u"\r\n\r\n\r\n\r\n\r\n") {
            EXPECT_TRUE(bands.empty());
        } else if (c.nLanguage != LANG_NONE) {
            ASSERT_EQ(bands.size(), 3u);
            // The pieces' ink begins in lines 1, 3 and 5 (a descender may reach below its line).
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(bands[i].first, (2 * i + 1) * nLine) << i;
                EXPECT_LT(bands[i].first, (2 * i + 2) * nLine) << i;
            }
        }
        dlg.EndDialog(IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AboutParagraph,
    ::testing::Values(
        ParagraphCase{"allThree", u"[About Dialog]\nAD Text=First piece.\nAD Text1=Second, piece.\nAD Text2=Third!\n", 0,
                      u"\r\nFirst piece.\r\n\r\nSecond, piece.\r\n\r\nThird!"},
        ParagraphCase{"anyOrderAnyRow", u"[About Dialog]\nAD Text2= c \nAD Text= a \nAD Text1= b \n", 3,
                      u"\r\n a \r\n\r\n b \r\n\r\n c "},
        ParagraphCase{"noneOfTheKeys", u"[About Dialog]\nAD text=lower case\n[Application]\nTitle=T\n", 0,
                      u"\r\n\r\n\r\n\r\n\r\n"},
        ParagraphCase{"noSection", u"[Application]\nTitle=T\n", 1, u"\r\n\r\n\r\n\r\n\r\n"},
        ParagraphCase{"noLanguage", u"[About Dialog]\nAD Text=a\nAD Text1=b\nAD Text2=c\n", LANG_NONE, u""}),
    [](const ::testing::TestParamInfo<ParagraphCase>& test) { return std::string(test.param.pszName); });

TEST_F(AboutDlg, TheAddressOpensAsAMailLinkTurnsPurpleAndIsBlueAgainAtTheNextOpening)
{
    UseLanguageText(TaggedLangText(u"ENG"), 0);
    const QRgb blue = qRgb(0, 0, 255), purple = qRgb(128, 0, 128);
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
        SCOPED_TRACE(nOpening);
        // Whatever was there before, the box puts the system's hand there.
        g_hLinkCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        CAboutDlg dlg(theApp.GetLanguageTexts());
        RunModal(dlg, [&] {
            EXPECT_EQ(g_hLinkCursor, ::LoadCursorW(nullptr, IDC_HAND));
            QWidget* pLink = Control(dlg, IDC_CONTACT_LINK);
            ASSERT_TRUE(pLink);
            EXPECT_EQ(CWnd::FromHandle(CWndPeer::FromWidget(pLink)->Handle()), &dlg.m_lnkContact);

            SendMouse(pLink, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
            EXPECT_EQ(pLink->cursor().shape(), Qt::PointingHandCursor);

            EXPECT_GT(CountOf(ShownAt(dlg, pLink), blue), 20);
            EXPECT_EQ(CountOf(ShownAt(dlg, pLink), purple), 0);
            SendMouse(pLink, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
            SendMouse(pLink, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
            Pump();
            EXPECT_GT(CountOf(ShownAt(dlg, pLink), purple), 20);
            EXPECT_EQ(CountOf(ShownAt(dlg, pLink), blue), 0);
            EXPECT_TRUE(dlg.ContinueModal());
            dlg.EndDialog(IDOK);
        });
        ASSERT_EQ(m_shell.Opens().size(), size_t(nOpening + 1));
        const CRecordedShellOpen& open = m_shell.Opens().back();
        EXPECT_EQ(open.strFile, CString(u"mailto:") + kAddress);
        EXPECT_EQ(open.strVerb, CString(u"open"));
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AboutDlg, TheTextsFitTheirControlsWithTheDesktopFontAndTheIconAndEdgeShow)
{
    UseLanguageText(u"[About Dialog]\nAD Text=a\n", LANG_NONE);
    CAboutDlg dlg(theApp.GetLanguageTexts());
    RunModal(dlg, [&] {
        QWidget* pDialog = dlg.GetPeerWidget();
        const CDialogUnits units = CDialogUnits::FromFont(pDialog->font());
        int nTexts = 0;
        QLabel* pIcon = nullptr;
        for (QLabel* pLabel : pDialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (!pLabel->pixmap().isNull()) {
                pIcon = pLabel;
                continue;
            }
            if (CWndPeer::FromWidget(pLabel)->m_nID == IDC_DESCRIPTION) continue;
            // One line each, whole: no wrap, no clipping.
            ++nTexts;
            QFontMetrics fm(pLabel->font());
            SCOPED_TRACE(pLabel->text().toStdString());
            EXPECT_LE(fm.horizontalAdvance(pLabel->text()), pLabel->contentsRect().width());
            EXPECT_LE(fm.height(), pLabel->contentsRect().height());
        }
        EXPECT_EQ(nTexts, 4);

        // The icon at its place and standard size, showing icon 128.
        ASSERT_TRUE(pIcon);
        EXPECT_EQ(pIcon->geometry(), QRect(units.MapX(11), units.MapY(17), 32, 32));
        QImage icon = ShownAt(dlg, pIcon);
        EXPECT_GT(icon.width() * icon.height() - CountOf(icon, pDialog->palette().window().color().rgb()), 200);

        // The template's paragraph fits whole, and has a sunken edge around it: dark above and
        // left, light below and right.
        QWidget* pParagraph = Control(dlg, IDC_DESCRIPTION);
        EXPECT_LE(pParagraph->heightForWidth(pParagraph->width()), pParagraph->height());
        QImage edge = ShownAt(dlg, pParagraph);
        const int nBackground = qGray(pDialog->palette().window().color().rgb());
        const int w = edge.width(), h = edge.height();
        for (QPoint dark : {QPoint(0, h / 2), QPoint(w / 2, 0)}) EXPECT_LT(qGray(edge.pixel(dark)), nBackground);
        for (QPoint light : {QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)}) EXPECT_GT(qGray(edge.pixel(light)), nBackground);
        dlg.EndDialog(IDOK);
    });
}

struct CloseCase {
    const char* pszName;
    std::function<void(CAboutDlg&)> close;
    INT_PTR nResult;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class AboutClose : public AboutDlg, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AboutClose, EndsTheDialog)
{
    UseLanguageText(TaggedLangText(u"ENG"), 0);
    CAboutDlg dlg(theApp.GetLanguageTexts());
    INT_PTR nResult = RunModal(dlg, [&] {
        // The OK button has the focus from the start.
        QWidget* pFocus = dlg.GetPeerWidget()->focusWidget();
        EXPECT_EQ(pFocus, Control(dlg, IDOK));
        GetParam().close(dlg);
        EXPECT_TRUE(PumpUntil([&] { return !dlg.ContinueModal(); }));
    });
    EXPECT_EQ(nResult, GetParam().nResult);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_lnkContact.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(m_shell.Opens().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AboutClose,
    ::testing::Values(
        CloseCase{"okClicked",
                  [](CAboutDlg& dlg) {
                      QWidget* pOK = Control(dlg, IDOK);
                      SendMouse(pOK, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
                      SendMouse(pOK, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
                  },
                  IDOK},
        CloseCase{"enter", [](CAboutDlg& dlg) { SendKey(dlg.GetPeerWidget()->focusWidget(), Qt::Key_Return); }, IDOK},
        CloseCase{"escape", [](CAboutDlg& dlg) { SendKey(dlg.GetPeerWidget()->focusWidget(), Qt::Key_Escape); }, IDCANCEL},
        CloseCase{"closeBox", [](CAboutDlg& dlg) { dlg.GetPeerWidget()->close(); }, IDCANCEL}),
    [](const ::testing::TestParamInfo<CloseCase>& test) { return std::string(test.param.pszName); });

TEST_F(AboutDlg, TheHelpMenuOpensItOverTheDisabledFrame)
{
    std::filesystem::create_directories(m_exeDir.file("Lang"));
    WriteLangFile(LangFile("ENG"), TaggedLangText(u"ENG") + u"[About Dialog]\nAD Text=ENG A\nAD Text1=ENG B\nAD Text2=ENG C\n");
    StoreLanguage(u"ENG");
    ASSERT_TRUE(Start());
    CWnd* pFrame = theApp.m_pMainWnd;

    std::set<QWidget*> seen;
    BOOL bFrameEnabled = TRUE;
    CString strParagraph;
    QTimer finder;
    finder.setInterval(0);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* pDialog = qobject_cast<QDialog*>(w);
            if (!pDialog || !pDialog->isVisible() || pDialog->windowTitle() != QStringLiteral("About Tarvex for File") ||
                !seen.insert(pDialog).second)
                continue;
            bFrameEnabled = pFrame->IsWindowEnabled();
            strParagraph = TextOf(*CWndPeer::FromWidget(pDialog)->Wnd(), IDC_DESCRIPTION);
            pDialog->close();
        }
    });
    finder.start();
    Choose(ID_APP_ABOUT);
    EXPECT_TRUE(PumpUntil([&] { return !seen.empty() && pFrame->IsWindowEnabled(); }));
    finder.stop();
    Pump();

    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(bFrameEnabled);
    EXPECT_EQ(strParagraph, CString(u"\r\nENG A\r\n\r\nENG B\r\n\r\nENG C"));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
