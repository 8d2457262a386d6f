#pragma once
// The application: its name, its main window, its message loop, its settings, and the last stop
// of command routing.

#include "framework/core/CString.h"
#include "framework/ui/CCmdTarget.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // With no name, the name is string AFX_IDS_APP_TITLE of the string table.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    // Runs the message loop until the main window has gone; returns the exit code.
    virtual int Run();
    virtual int ExitInstance();

    // Settings live under the company key, then the application's name (QSettings here).
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

    // The framework's Exit: closes the main window, which ends the message loop.
    void OnAppExit();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strRegistryKey;
    CWinApp* m_pPrevApp;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
// Ends the message loop of the running application.
void AfxPostQuitMessage(int nExitCode);
