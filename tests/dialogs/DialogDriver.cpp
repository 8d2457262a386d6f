/*
 * Feeds synthetic input to a dialog's widgets and reads back focus, texts and drawn pixels. Events
 * are sent, not posted, so their handlers have run when a helper returns and the caller can check
 * the effect on its next line. The language helpers change the global application object, which
 * outlasts a test.
 */
#include "DialogDriver.h"

#include "app/CMainApp.h"
#include "framework/ui/SysColor.h"
#include "framework/ui/CWndPeer.h"
#include "lang/LangTable.h"
#include "lang/MessageTexts.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

// Gives 0 when there is no window, nothing has the focus, or the focus maps to the dialog itself.
int FocusedID(const CWnd& dlg)
{
    QWidget* w = dlg.GetPeerWidget() ? dlg.GetPeerWidget()->focusWidget() : nullptr;
    CWndPeer* p = w ? CWndPeer::FromWidget(w) : nullptr;
    return p && p->Widget() != dlg.GetPeerWidget() ? int(p->m_nID) : 0;
}

// The control must exist, as the lookup result is used unchecked.
BOOL IsEnabled(const CWnd& dlg, int nID)
{
    return dlg.GetDlgItem(nID)->IsWindowEnabled();
}

void Click(const CWnd& dlg, int nID)
{
    auto* pButton = qobject_cast<QPushButton*>(Control(dlg, nID));
    // A failed assert leaves this helper alone; the calling script goes on.
    ASSERT_TRUE(pButton) << "no push button " << nID;
    pButton->click();
}

void Type(const CWnd& dlg, int nID, const QString& text)
{
    QWidget* pEdit = Control(dlg, nID);
    ASSERT_TRUE(pEdit);
    pEdit->setFocus();
    for (QChar c : text) {
        // The key code is 0 and the character travels as text, so an edit has to filter by text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(pEdit, &press);
    }
}

void DoubleClick(QWidget* pWidget, QPoint point)
{
    const QPointF local(point), global(pWidget->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
    // Qt delivers the double-click event in place of the second press, so a release still follows
    // it.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &dbl);
    QMouseEvent release2(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release2);
}

void UseLanguage(const char16_t* pszCode, int nIndex)
{
    // Dropping the old reader and texts first keeps entries of a previous language from showing
    // through.
    theApp.m_langReader = CIniReader();
    UseEnglishMessageTexts();
    CString strPath;
    ASSERT_TRUE(BuildLangFilePath(pszCode, strPath));
    ASSERT_TRUE(theApp.LoadLanguageFile(strPath)) << strPath.ToUtf8();
    theApp.m_nLanguage = nIndex;
}

void UseNoLanguage()
{
    theApp.m_langReader = CIniReader();
    theApp.m_nLanguage = LANG_NONE;
    UseEnglishMessageTexts();
}

namespace {
QColor SysColour(int nIndex)
{
    COLORREF cr = GetSysColor(nIndex);
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}
}

// An empty bar also has equal ends, so the fill must differ from the window colour too. At a width
// of 200, columns 1 and 198 are compared.
bool BarIsFull(const CWnd& bar)
{
    // The fill is the highlight's hue, darkened or lightened where the palette needs it for its
    // text: full means its last column is filled like its first.
    QImage image = bar.GetPeerWidget()->grab().toImage();
    const QColor fill = image.pixelColor(1, 1);
    return fill != SysColour(COLOR_WINDOW) && image.pixelColor(image.width() - 2, 1) == fill;
}

bool BarIsBlank(const CWnd& bar)
{
    QImage image = bar.GetPeerWidget()->grab().toImage();
    const QColor empty = SysColour(COLOR_WINDOW);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != empty) return false;
    return true;
}

std::vector<CString> Texts(const CMessageBoxResponder& boxes)
{
    std::vector<CString> texts;
    for (const CRecordedBox& b : boxes.Boxes()) texts.push_back(b.strText);
    return texts;
}

CString Cs(const std::string& s)
{
    return CString::FromUtf8(s);
}
