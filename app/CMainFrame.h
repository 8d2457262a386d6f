#pragma once
// The main window: a menu bar, the title view as its client area, a status bar.

#include "app/CTitleView.h"
#include "dialogs/CComminuteDlg.h"

#include "framework/ui/CFrameWnd.h"
#include "framework/ui/CStatusBar.h"
#include "framework/ui/DropFiles.h"

#include <deque>
#include <functional>

class CIniReader;

class CMainFrame : public CFrameWnd {
public:
    // languageTexts gives, whenever a dialog opens, the texts of the loaded language, or null
    // when none is loaded; splitOptions, whenever the split dialog opens, what it writes beside
    // the set (the defaults when not given).
    explicit CMainFrame(std::function<CIniReader*()> languageTexts, std::function<SPLITOPTIONS()> splitOptions = {});
    ~CMainFrame() override;

    // The view first, then the frame's own map and the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Opens strPath as a dropped file, once the message loop gets to it (the program was started
    // with it, or a later copy handed it over). With bActivate the program comes to the front
    // first; a file that comes while a dialog is open brings that dialog to the front and opens
    // once it has closed.
    void OpenFileSoon(const CString& strPath, BOOL bActivate);
    // Opens strPath as a dropped file is opened.
    void OpenFile(const CString& strPath);
    // Goes on with the files handed over while a dialog was open, once it has closed.
    void OpenPendingFiles();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSetFocus(CWnd* pOldWnd);
    void OnFileComminute();
    void OnFileMerge();
    // A file dropped on the window: a header chip opens File Merge with it, any other file opens
    // File Comminute with it, as if picked there.
    void OnDropFiles(HDROP hDropInfo);
    // The files handed over by OpenFileSoon, in order.
    LRESULT OnOpenFile(WPARAM wParam, LPARAM lParam);

    CStatusBar m_wndStatusBar;
    CTitleView m_wndView;
    std::function<CIniReader*()> m_languageTexts;
    std::function<SPLITOPTIONS()> m_splitOptions;

private:
    struct PENDINGFILE {
        CString strPath;
        BOOL bActivate;
    };
    std::deque<PENDINGFILE> m_pendingFiles;

    DECLARE_MESSAGE_MAP()
};
