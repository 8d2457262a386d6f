#pragma once
// The main window: a menu bar, the title view as its client area, a status bar.

#include "app/CTitleView.h"

#include "framework/ui/CFrameWnd.h"
#include "framework/ui/CStatusBar.h"
#include "framework/ui/DropFiles.h"

#include <functional>

class CIniReader;

class CMainFrame : public CFrameWnd {
public:
    // languageTexts gives, whenever a dialog opens, the texts of the loaded language, or null
    // when none is loaded.
    explicit CMainFrame(std::function<CIniReader*()> languageTexts);
    ~CMainFrame() override;

    // The view first, then the frame's own map and the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSetFocus(CWnd* pOldWnd);
    void OnFileComminute();
    void OnFileMerge();
    // A file dropped on the window: a header chip opens File Merge with it, any other file opens
    // File Comminute with it, as if picked there.
    void OnDropFiles(HDROP hDropInfo);

    CStatusBar m_wndStatusBar;
    CTitleView m_wndView;
    std::function<CIniReader*()> m_languageTexts;

    DECLARE_MESSAGE_MAP()
};
