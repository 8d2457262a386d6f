/*
 * Runs the application: AfxWinMain creates the QApplication, sets its name and icon, then calls
 * InitInstance and Run, whose event loop AfxPostQuitMessage ends. The CWinApp constructed last
 * becomes the current one in g_pApp, through which the free functions find the name and the main
 * window. Its constructor also installs the hooks that report ended windows and file errors back
 * here. Profile values go through QSettings, keyed by the registry key and the application name.
 */
#include "framework/ui/CWinApp.h"

#include "framework/core/CFileException.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/AfxWinMain.h"
#include "framework/ui/CWnd.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/Icon.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/QtString.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

CWinApp* g_pApp = nullptr;

void WindowEnded(CWnd* pWnd)
{
    // The end of the main window is the end of the application's message loop.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == pWnd) {
        // Cleared before quitting, so that AfxGetMainWnd no longer returns the ended window.
        pApp->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
}

void ReportFileError(const CFileException& e)
{
    // The framework's standard report of a file error that leaves a handler.
    AfxMessageBox(e.GetErrorMessage(), MB_ICONSTOP);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pPrevApp(g_pApp)
{
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // Points into m_strAppName, so a change to that string needs this pointer set again.
        m_pszAppName = m_strAppName;
    }
    g_pApp = this;
    AfxSetWndHooks({&WindowEnded, &ReportFileError});
    AfxSetMessageBoxContext({&AfxGetAppName, &AfxGetMainWnd});
}

CWinApp::~CWinApp()
{
    // Objects destroyed in reverse order of construction hand the role back to the one before.
    if (g_pApp == this) g_pApp = m_pPrevApp;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

LPCTSTR AfxGetAppName()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && !pApp->m_pszAppName) {
        // The name is read once, when first needed, from the string table.
        static CString strTitle;
        // strTitle is static because m_pszAppName keeps pointing into it after the call.
        strTitle.LoadString(AFX_IDS_APP_TITLE);
        pApp->m_pszAppName = strTitle;
    }
    return pApp && pApp->m_pszAppName ? pApp->m_pszAppName : u"";
}

void AfxPostQuitMessage(int nExitCode)
{
    QCoreApplication::exit(nExitCode);
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    if (!m_pMainWnd) AfxPostQuitMessage(0);
    int nCode = QApplication::exec();
    // The result is dropped here: the exit code is the one the event loop ended with.
    ExitInstance();
    return nCode;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetAppID(LPCTSTR lpszAppID)
{
    m_strAppID = lpszAppID;
    m_pszAppID = lpszAppID ? LPCTSTR(m_strAppID) : nullptr;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
}

namespace {
QString SettingsKey(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    return AfxToQString(lpszSection) + QLatin1Char('/') + AfxToQString(lpszEntry);
}
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    QSettings settings(AfxToQString(m_strRegistryKey), AfxToQString(AfxGetAppName()));
    QVariant v = settings.value(SettingsKey(lpszSection, lpszEntry));
    if (!v.isValid() || !v.canConvert<QString>()) return CString(lpszDefault);
    return AfxFromQString(v.toString());
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    QSettings settings(AfxToQString(m_strRegistryKey), AfxToQString(AfxGetAppName()));
    // A null value removes the entry, so a later read returns its default.
    if (lpszValue) settings.setValue(SettingsKey(lpszSection, lpszEntry), AfxToQString(lpszValue));
    else settings.remove(SettingsKey(lpszSection, lpszEntry));
    // Writes the change out now, so that status() can report a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    QSettings settings(AfxToQString(m_strRegistryKey), AfxToQString(AfxGetAppName()));
    bool bOk = false;
    const int nValue = settings.value(SettingsKey(lpszSection, lpszEntry)).toInt(&bOk);
    // A negative number wraps around: a stored -1 comes back as 4294967295.
    return UINT(bOk ? nValue : nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    QSettings settings(AfxToQString(m_strRegistryKey), AfxToQString(AfxGetAppName()));
    settings.setValue(SettingsKey(lpszSection, lpszEntry), nValue);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void CWinApp::OnAppExit()
{
    // Exit takes the same path as closing the main window, so its WM_CLOSE handling applies here
    // too.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void AfxInitApplication(CWinApp* pApp)
{
    QApplication::setApplicationName(AfxToQString(AfxGetAppName()));
    if (pApp && pApp->m_pszAppID) QGuiApplication::setDesktopFileName(AfxToQString(pApp->m_pszAppID));
    if (HICON hIcon = AfxLoadProgramIcon()) QApplication::setWindowIcon(hIcon->icon);
}

int AfxWinMain(CWinApp& app, int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // The loop's end is tied to the main window through WindowEnded, not to Qt's count of visible
    // windows.
    QApplication::setQuitOnLastWindowClosed(false);
    AfxInitApplication(&app);
    // Argument 0 is the program itself. The path is made absolute before InitInstance runs, so a
    // later change of the current directory does not affect it.
    if (const QStringList args = QCoreApplication::arguments(); args.size() > 1 && !args[1].isEmpty())
        app.m_strCmdLineFile = AfxFromQString(QFileInfo(args[1]).absoluteFilePath());
    int nCode = 0;
    try {
        // A FALSE result skips the message loop, and ExitInstance supplies the exit code.
        if (!app.InitInstance()) return app.ExitInstance();
        nCode = app.Run();
    } catch (...) {
        return -1;
    }
    return nCode;
}
