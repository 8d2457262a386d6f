#pragma once
// The status bar at the bottom of a frame: a row of panes, each named by an ID. An ID_SEPARATOR
// pane is the message pane, which stretches and shows the window text (the frame's prompts);
// any other pane shows the string of its ID. The CAP, NUM and SCRL indicators are dimmed while
// their lock key is off, and always where the lock keys' state cannot be read; they follow the
// keys a few times a second.

#include "framework/ui/CWnd.h"

#include <vector>

class QLabel;

// Pane styles
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CStatusBar : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // Replaces the panes; FALSE when an indicator ID has no string.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return int(m_panes.size()); }
    UINT GetItemID(int nIndex) const;
    CString GetPaneText(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    UINT GetPaneStyle(int nIndex) const;

protected:
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;
    // WM_SETTEXT and WM_GETTEXT are the message pane's text.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Pane {
        UINT nID;
        UINT nStyle;
        QLabel* pLabel;
    };
    int MessagePane() const;
    // Enables each lock-key pane whose key is on, dims the others.
    void UpdateLockPanes();
    std::vector<Pane> m_panes;
};
