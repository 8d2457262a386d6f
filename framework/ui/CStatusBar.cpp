/*
 * Keeps a row of QLabel panes inside a QStatusBar, with m_panes as the list that the accessors and
 * the window text go through. SetIndicators needs the widget, so Create comes first; it rebuilds
 * the row and starts one timer that polls the lock keys. Setting the window text reaches the first
 * separator pane, and destroying the window empties the list.
 */
#include "framework/ui/CStatusBar.h"

#include "framework/ui/KeyState.h"
#include "framework/ui/QtString.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

QWidget* CStatusBar::CreatePeerWidget(const CREATESTRUCT&, QWidget* pParent)
{
    return new QStatusBar(pParent);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* pBar = qobject_cast<QStatusBar*>(GetPeerWidget());
    if (!pBar) return FALSE;
    for (const Pane& pane : m_panes) delete pane.pLabel;
    m_panes.clear();
    BOOL bResult = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        UINT nID = lpIDArray[i];
        CString strText;
        // A missing string makes the call return FALSE but still adds its pane, so pane indexes
        // keep matching lpIDArray.
        if (nID != ID_SEPARATOR && !strText.LoadString(nID)) bResult = FALSE;
        auto* pLabel = new QLabel(AfxToQString(strText), pBar);
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pLabel->setTextFormat(Qt::PlainText);
        if (nID == ID_SEPARATOR) {
            m_panes.push_back({nID, SBPS_STRETCH, pLabel});
            // Permanent widgets sit at the right end of a QStatusBar, so a separator listed after
            // an indicator still appears to its left.
            pBar->addWidget(pLabel, 1);
        } else {
            pLabel->setAlignment(Qt::AlignCenter);
            // A text 30 pixels wide gives a minimum width of 38.
            pLabel->setMinimumWidth(pLabel->fontMetrics().horizontalAdvance(pLabel->text()) + 8);
            pLabel->setEnabled(false);
            m_panes.push_back({nID, SBPS_DISABLED, pLabel});
            pBar->addPermanentWidget(pLabel);
        }
    }
    UpdateLockPanes();
    // The keys may change in any window, so their state is read again now and then.
    if (AfxCanReadLockKeys() && !pBar->findChild<QTimer*>(QStringLiteral("afxLockKeys"))) {
        // The timer is a named child of the bar: a later SetIndicators finds it and starts no
        // second one, and it ends with the widget.
        auto* pTimer = new QTimer(pBar);
        pTimer->setObjectName(QStringLiteral("afxLockKeys"));
        QObject::connect(pTimer, &QTimer::timeout, pBar, [this] { UpdateLockPanes(); });
        pTimer->start(250);
    }
    return bResult;
}

void CStatusBar::UpdateLockPanes()
{
    for (Pane& pane : m_panes) {
        int nVirtKey = pane.nID == ID_INDICATOR_CAPS ? VK_CAPITAL
                     : pane.nID == ID_INDICATOR_NUM  ? VK_NUMLOCK
                     : pane.nID == ID_INDICATOR_SCRL ? VK_SCROLL
                                                     : 0;
        if (!nVirtKey) continue;
        // The low bit of GetKeyState is the toggle state; the high bit would only tell whether the
        // key is held down.
        const bool bOn = (::GetKeyState(nVirtKey) & 1) != 0;
        pane.nStyle = bOn ? (pane.nStyle & ~SBPS_DISABLED) : (pane.nStyle | SBPS_DISABLED);
        pane.pLabel->setEnabled(bOn);
    }
}

int CStatusBar::MessagePane() const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == ID_SEPARATOR) return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].nID : 0;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount()) return CString();
    return AfxFromQString(m_panes[size_t(nIndex)].pLabel->text());
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
    m_panes[size_t(nIndex)].pLabel->setText(AfxToQString(lpszNewText));
    return TRUE;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].nStyle : 0;
}

LRESULT CStatusBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = CWnd::DefWindowProc(message, wParam, lParam);
    // Without a separator pane MessagePane gives -1, which SetPaneText rejects, so the text then
    // reaches no pane.
    if (message == WM_SETTEXT) SetPaneText(MessagePane(), reinterpret_cast<LPCWSTR>(lParam));
    // The pane widgets go with the window's widget.
    if (message == WM_DESTROY) m_panes.clear();
    return lResult;
}
