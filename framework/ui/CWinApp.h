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
    // The desktop entry the program's windows belong to ("org.example.App"), or null.
    LPCTSTR m_pszAppID = nullptr;
    CWnd* m_pMainWnd = nullptr;
    // The file the program was started with ("tarvex FILE"), as a full path; empty when none.
    // AfxWinMain sets it before InitInstance from the first argument the windowing system leaves.
    CString m_strCmdLineFile;

    virtual BOOL InitInstance();
    // Runs the message loop until the main window has gone; returns the exit code.
    virtual int Run();
    virtual int ExitInstance();

    // Names the desktop entry of the program; takes effect when the application starts.
    void SetAppID(LPCTSTR lpszAppID);

    // Settings live under the company key, then the application's name (QSettings here).
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // nDefault when the entry is missing or not a whole number.
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

    // The framework's Exit: closes the main window, which ends the message loop.
    void OnAppExit();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strAppID;
    CWinApp* m_pPrevApp;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
// What every window of the running application shares: its name, its desktop entry, and the
// program's icon (its icon resource with the lowest ID) on each window that has none of its own.
void AfxInitApplication(CWinApp* pApp);
// Ends the message loop of the running application.
void AfxPostQuitMessage(int nExitCode);
