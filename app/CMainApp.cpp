#include "app/CMainApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "lang/LangTable.h"
#include "lang/MessageTexts.h"
#include "res/Resource.h"

#include "framework/core/LangID.h"
#include "framework/core/Mutex.h"
#include "framework/ui/AfxMessageBox.h"
#include "framework/ui/CCmdUI.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Icon.h"
#include "framework/ui/InstanceChannel.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/UILanguage.h"

CMainApp theApp;

namespace {
// The named mutex of one copy per user, and the channel beside it.
constexpr WCHAR INSTANCE_NAME[] = u"Tarvex for File";

// Where the split's choices are kept, beside the language.
constexpr WCHAR SETTINGS_SECTION[] = u"Settings";
constexpr WCHAR CHECKSUM_LIST_ENTRY[] = u"ChecksumList";
constexpr WCHAR RECOVERY_CHIPS_ENTRY[] = u"RecoveryChips";

// The items of the Recovery chips submenu: command, chips written, key in [Setting Menu].
struct RECOVERYITEM {
    UINT nCmdID;
    UINT nChips;
    LPCTSTR pszMenuKey;
};
constexpr RECOVERYITEM g_recoveryItems[] = {
    {ID_RECOVERY_NONE, 0, u"1004"},
    {ID_RECOVERY_1, 1, u"1005"},
    {ID_RECOVERY_2, 2, u"1006"},
    {ID_RECOVERY_4, 4, u"1007"},
};
}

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
    ::CreateMutexW(nullptr, TRUE, INSTANCE_NAME);
    const BOOL bAlreadyRunning = ::GetLastError() == ERROR_ALREADY_EXISTS;
    SetRegistryKey(u"Tarvex");
    CString strCode, strPath;
    StartLanguage(strCode, strPath);
    if (bAlreadyRunning) {
        // A file to open goes to the running copy, which comes to the front with it.
        if (!m_strCmdLineFile.IsEmpty() && AfxSendToInstance(INSTANCE_NAME, m_strCmdLineFile)) return FALSE;
        // Said in the language this copy would have started in.
        UseMessageTexts(strPath);
        AfxMessageBox(IDP_ALREADY_RUNNING, MB_OK);
        return FALSE;
    }

    LoadSplitOptions();
    auto* pFrame = new CMainFrame([this] { return GetLanguageTexts(); }, [this] { return m_splitOptions; });
    m_pMainWnd = pFrame;
    if (!pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        // The frame went with its window.
        m_pMainWnd = nullptr;
        return FALSE;
    }

    HICON hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    if (HICON hPrevious = reinterpret_cast<HICON>(m_pMainWnd->SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon))))
        ::DestroyIcon(hPrevious);

    if (LoadLanguageFile(strPath)) {
        // A code outside the table whose file exists is used with the row the index already has.
        const int nRow = FindLanguage(strCode);
        if (nRow != LANG_NONE) m_nLanguage = nRow;
        ::SetThreadUILanguage(g_langTable[m_nLanguage].nUILanguage);
        RebuildMenu();
        m_pMainWnd->SetWindowText(m_langReader.GetValue(u"Application", u"Title"));
    } else {
        m_nLanguage = LANG_NONE;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    // Files that later copies are started with come here; without the channel they get the box.
    AfxListenForInstances(INSTANCE_NAME, [pFrame](const CString& strFile) { pFrame->OpenFileSoon(strFile, TRUE); });
    if (!m_strCmdLineFile.IsEmpty()) pFrame->OpenFileSoon(m_strCmdLineFile, FALSE);
    return TRUE;
}

void CMainApp::StartLanguage(CString& strCode, CString& strPath)
{
    // A code that is missing, empty or not a plain name (it would lead out of the Lang folder)
    // counts as no code at all.
    strCode = GetProfileString(u"Settings", u"Language");
    if (!BuildLangFilePath(strCode, strPath)) {
        strCode = g_langTable[LanguageOfLangID(::GetSystemDefaultLangID())].szCode;
        BuildLangFilePath(strCode, strPath);
    }
}

BOOL CMainApp::LoadLanguageFile(const CString& strPath)
{
    m_langReader.SetFilePath(strPath);
    // A file that gives no section of the catalogue would blank the caption and every menu item.
    if (!m_langReader.LoadWithAnyOf(g_langSections, LANG_SECTION_COUNT)) return FALSE;
    // The message texts are this file's alone: a key it lacks is English, not the earlier file's.
    UseMessageTexts(strPath);
    return TRUE;
}

CIniReader* CMainApp::GetLanguageTexts()
{
    return m_nLanguage == LANG_NONE ? nullptr : &m_langReader;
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
    menuSetting.AppendMenu(MF_SEPARATOR);
    menuSetting.AppendMenu(MF_STRING, ID_SETTING_CHECKSUM_LIST, m_langReader.GetValue(u"Setting Menu", u"1002"));
    CMenu menuRecovery;
    menuRecovery.CreatePopupMenu();
    for (const RECOVERYITEM& item : g_recoveryItems)
        menuRecovery.AppendMenu(MF_STRING, item.nCmdID, m_langReader.GetValue(u"Setting Menu", item.pszMenuKey));
    menuSetting.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menuRecovery.Detach()), m_langReader.GetValue(u"Setting Menu", u"1003"));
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
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (nID == ID_SETTING_CHECKSUM_LIST) {
            if (nCode == CN_COMMAND) SetChecksumList(!m_splitOptions.bChecksumList);
            else if (nCode == CN_UPDATE_COMMAND_UI) {
                pCmdUI->SetCheck(m_splitOptions.bChecksumList ? 1 : 0);
                pCmdUI->Enable();
            }
            return TRUE;
        }
        for (const RECOVERYITEM& item : g_recoveryItems) {
            if (item.nCmdID != nID) continue;
            if (nCode == CN_COMMAND) SetRecoveryChips(item.nChips);
            else if (nCode == CN_UPDATE_COMMAND_UI) {
                pCmdUI->SetCheck(m_splitOptions.nRecoveryChips == item.nChips ? 1 : 0);
                pCmdUI->Enable();
            }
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
        AfxMessageBox(IDP_LANG_FILE_FAILED, MB_OK);
        return;
    }
    RebuildMenu();
    m_pMainWnd->SetWindowText(m_langReader.GetValue(u"Application", u"Title"));
    m_nLanguage = nIndex;
    ::SetThreadUILanguage(g_langTable[nIndex].nUILanguage);
    WriteProfileString(u"Settings", u"Language", g_langTable[nIndex].szCode);
}

void CMainApp::OnUpdateLanguage(int nIndex, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nLanguage == nIndex ? 1 : 0);
    pCmdUI->Enable();
}

void CMainApp::LoadSplitOptions()
{
    m_splitOptions.bChecksumList = GetProfileInt(SETTINGS_SECTION, CHECKSUM_LIST_ENTRY, 1) != 0;
    // A count that no item offers counts as none.
    const UINT nChips = GetProfileInt(SETTINGS_SECTION, RECOVERY_CHIPS_ENTRY, 0);
    m_splitOptions.nRecoveryChips = 0;
    for (const RECOVERYITEM& item : g_recoveryItems)
        if (item.nChips == nChips) m_splitOptions.nRecoveryChips = nChips;
}

void CMainApp::SetChecksumList(BOOL bOn)
{
    m_splitOptions.bChecksumList = bOn;
    WriteProfileInt(SETTINGS_SECTION, CHECKSUM_LIST_ENTRY, bOn ? 1 : 0);
}

void CMainApp::SetRecoveryChips(UINT nChips)
{
    m_splitOptions.nRecoveryChips = nChips;
    WriteProfileInt(SETTINGS_SECTION, RECOVERY_CHIPS_ENTRY, int(nChips));
}

void CMainApp::OnAppAbout()
{
    CAboutDlg aboutDlg(GetLanguageTexts());
    aboutDlg.DoModal();
    if (auto* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd)) pFrame->OpenPendingFiles();
}
