#include "app/CMainApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "lang/LangTable.h"
#include "res/Resource.h"

#include "framework/core/LangID.h"
#include "framework/core/Mutex.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/CCmdUI.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Icon.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/UILanguage.h"

CMainApp theApp;

namespace {

// The code of the system's default language: Traditional Chinese only for Taiwan's LANGID,
// Simplified Chinese for every other Chinese one, Japanese, else English.
CString SystemLanguageCode()
{
    LANGID lgid = ::GetSystemDefaultLangID();
    if (PRIMARYLANGID(lgid) == LANG_CHINESE)
        return SUBLANGID(lgid) == SUBLANG_CHINESE_TRADITIONAL ? u"CHT" : u"CHS";
    if (PRIMARYLANGID(lgid) == LANG_JAPANESE) return u"JAP";
    return u"ENG";
}

// The language of the platform's own texts (box buttons, pickers) for a row's language code.
LANGID UILanguageOf(LPCTSTR pszCode)
{
    const CString strCode(pszCode);
    if (strCode == u"CHS") return 0x0804;
    if (strCode == u"CHT") return 0x0404;
    if (strCode == u"JAP") return 0x0411;
    return 0x0409;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CMainApp::CMainApp()
{
    // The desktop entry that the installed program's windows belong to.
    SetAppID(u"org.tarvex.Tarvex");
}

CMainApp::~CMainApp() = default;

BOOL CMainApp::InitInstance()
{
    // The handle stays open: the mutex lasts as long as this process.
    ::CreateMutexW(nullptr, TRUE, u"Tarvex for File");
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        AfxMessageBox(u"An instance of Tarvex for File has been running!", MB_OK);
        return FALSE;
    }

    SetRegistryKey(u"Tarvex");

    auto* pFrame = new CMainFrame;
    m_pMainWnd = pFrame;
    if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        // The frame went with its window.
        m_pMainWnd = nullptr;
        return FALSE;
    }

    HICON hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    if (HICON hPrevious = reinterpret_cast<HICON>(m_pMainWnd->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon))))
        ::DestroyIcon(hPrevious);

    // A code that is missing, empty or not a plain name (it would lead out of the Lang folder)
    // counts as no code at all.
    CString strCode = GetProfileString(u"Settings", u"Language");
    CString strPath;
    if (!BuildLangFilePath(strCode, strPath)) {
        strCode = SystemLanguageCode();
        BuildLangFilePath(strCode, strPath);
    }

    if (LoadLanguageFile(strPath)) {
        for (int i = 0; i < LANG_COUNT; ++i)
            if (strCode == g_langTable[i].szCode) m_nLanguage = i;
        ::SetThreadUILanguage(UILanguageOf(g_langTable[m_nLanguage].szCode));
        RebuildMenu();
        m_pMainWnd->SetWindowText(m_langReader.GetValue(u"Application", u"Title"));
    } else {
        m_nLanguage = LANG_NONE;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

BOOL CMainApp::LoadLanguageFile(const CString& strPath)
{
    m_langReader.SetFilePath(strPath);
    return m_langReader.Load();
}

void CMainApp::RebuildMenu()
{
    CMenu* pMenu = m_pMainWnd ? m_pMainWnd->GetMenu() : nullptr;
    if (!pMenu) return;
    // The bar keeps its handle; deleting a popup entry destroys that popup.
    while (pMenu->GetMenuItemCount() != 0) pMenu->DeleteMenu(0, MF_BYPOSITION);

    CMenu menuFile;
    menuFile.CreatePopupMenu();
    menuFile.AppendMenu(MF_STRING, ID_FILE_COMMINUTE, m_langReader.GetValue(u"File Menu", u"1001"));
    menuFile.AppendMenu(MF_STRING, ID_FILE_MERGE, m_langReader.GetValue(u"File Menu", u"1002"));
    menuFile.AppendMenu(MF_SEPARATOR);
    menuFile.AppendMenu(MF_STRING, ID_APP_EXIT, m_langReader.GetValue(u"File Menu", u"1003"));
    pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menuFile.Detach()), m_langReader.GetValue(u"File Menu", u"1000"));

    CMenu menuLang;
    menuLang.CreatePopupMenu();
    for (const LANGENTRY& entry : g_langTable)
        menuLang.AppendMenu(MF_STRING, entry.nCmdID, m_langReader.GetValue(u"Lang Menu", entry.szMenuKey));
    CMenu menuSetting;
    menuSetting.CreatePopupMenu();
    menuSetting.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menuLang.Detach()), m_langReader.GetValue(u"Setting Menu", u"1001"));
    pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menuSetting.Detach()), m_langReader.GetValue(u"Setting Menu", u"1000"));

    CMenu menuHelp;
    menuHelp.CreatePopupMenu();
    menuHelp.AppendMenu(MF_STRING, ID_APP_ABOUT, m_langReader.GetValue(u"Help Menu", u"1001"));
    pMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menuHelp.Detach()), m_langReader.GetValue(u"Help Menu", u"1000"));

    m_pMainWnd->DrawMenuBar();
}

BOOL CMainApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A question whether a handler exists goes to the message maps only.
    if (!pHandlerInfo) {
        for (int i = LANG_COUNT - 1; i >= 0; --i) {
            if (g_langTable[i].nCmdID != nID) continue;
            if (nCode == CN_COMMAND) SwitchLanguage(i);
            else if (nCode == CN_UPDATE_COMMAND_UI) OnUpdateLanguage(i, static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
    }
    return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainApp::SwitchLanguage(int nIndex)
{
    CString strPath;
    BuildLangFilePath(g_langTable[nIndex].szCode, strPath);
    if (!LoadLanguageFile(strPath)) {
        AfxMessageBox(u"Failed to read lang file!", MB_OK);
        return;
    }
    RebuildMenu();
    m_pMainWnd->SetWindowText(m_langReader.GetValue(u"Application", u"Title"));
    m_nLanguage = nIndex;
    ::SetThreadUILanguage(UILanguageOf(g_langTable[nIndex].szCode));
    WriteProfileString(u"Settings", u"Language", g_langTable[nIndex].szCode);
}

void CMainApp::OnUpdateLanguage(int nIndex, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nLanguage == nIndex ? 1 : 0);
    pCmdUI->Enable();
}

void CMainApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
