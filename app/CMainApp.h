#pragma once
// The application: one copy per user, the interface language and its texts, the main frame.

#include "dialogs/CComminuteDlg.h"
#include "lang/CIniReader.h"

#include "framework/ui/CWinApp.h"

class CCmdUI;

class CMainApp : public CWinApp {
public:
    CMainApp();
    ~CMainApp() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL InitInstance() override;

    // Makes m_langReader read the language file at strPath, and the message boxes speak its
    // language; FALSE, with the texts held left as they were, when it cannot be read or gives none
    // of the catalogue's sections.
    BOOL LoadLanguageFile(const CString& strPath);
    // The language start-up opens in: the code of the settings, else of the system's language, and
    // the path of its file.
    void StartLanguage(CString& strCode, CString& strPath);
    // Replaces the entries of the main window's menu bar with the language file's menu.
    void RebuildMenu();
    // Loads the language of row nIndex of g_langTable and applies it, or says it cannot.
    void SwitchLanguage(int nIndex);
    // Checks the item of the current language, unchecks the others.
    void OnUpdateLanguage(int nIndex, CCmdUI* pCmdUI);

    // The texts of the loaded language for a window to show, or null when none is loaded.
    CIniReader* GetLanguageTexts();

    // The Setting menu's choices of what a split writes beside its set, read at start-up and
    // stored in the settings whenever one changes.
    void LoadSplitOptions();
    void SetChecksumList(BOOL bOn);
    void SetRecoveryChips(UINT nChips);
    SPLITOPTIONS m_splitOptions;

    // Row of g_langTable of the loaded language, or LANG_NONE. Not set by the constructor: the
    // one object has static storage, so it is 0 until start-up decides.
    int m_nLanguage;
    CIniReader m_langReader;

protected:
    void OnAppAbout();

    DECLARE_MESSAGE_MAP()
};

extern CMainApp theApp;
