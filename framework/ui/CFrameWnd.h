#pragma once
// A top-level frame window: caption, menu bar, the client pane (the child with ID
// AFX_IDW_PANE_FIRST) and the status bar below it (the child with ID AFX_IDW_STATUS_BAR).
// Commands from its menus go to OnCmdMsg: the frame's own map, then the application. Before a
// popup opens, each item is updated through the same routing, and an item whose command no
// target handles is disabled. The frame deletes itself when its window is destroyed, so it is
// made with new.

#include "framework/ui/CWnd.h"

class CMenu;

// The style of a frame's client pane.
constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with caption string nIDResource, menu nIDResource and, as the class
    // icon, icon nIDResource (unless PreCreateWindow picks another class), at the system's
    // default position and size; hidden unless dwDefaultStyle has WS_VISIBLE. FWS_ADDTOTITLE
    // is accepted: there is no document name to add.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Places the client pane and the status bar; LoadFrame does it once the children exist.
    void RecalcLayout();

    // Shows a text, or the prompt of a string ID, in the status bar's message pane.
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    // wParam a string ID, or lParam a text; an empty text is the idle message.
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

    void PostNcDestroy() override;
    QWidget* CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent) override;

    HMENU m_hMenuDefault = nullptr;
    CString m_strTitle;

    DECLARE_MESSAGE_MAP()
};
