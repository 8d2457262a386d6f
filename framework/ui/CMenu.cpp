/*
 * Implements menus as trees of handles, each backed by a QMenu whose actions are the entries. Qt
 * properties lead from a QMenu back to its handle and from an action to its command, and the set
 * of live menus filters out stale handles. A menu bar menu is never shown itself:
 * AfxRefreshMenuBar puts its actions on the window's QMenuBar. Signals climb hParent to the root,
 * find the window there and reach it as WM_INITMENUPOPUP, WM_COMMAND or a status tip.
 * DestroyMenuHandle unlinks a menu from all of these before freeing it.
 */
#include "framework/ui/CMenu.h"

#include "framework/ui/CWndPeer.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/MenuImpl.h"
#include "framework/ui/MenuResource.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <set>

namespace {

const char* const kMenuProperty = "afxMenu";
const char* const kCommandProperty = "afxCommand";

std::set<HMENU>& LiveMenus()
{
    static std::set<HMENU> menus;
    return menus;
}

// Gives null for a null object, one without the property, or a menu already destroyed, so callers
// can pass an action's menu() unchecked.
HMENU MenuOf(const QObject* pObject)
{
    if (!pObject) return nullptr;
    return AfxLookupMenu(reinterpret_cast<HMENU>(pObject->property(kMenuProperty).value<quintptr>()));
}

HMENU RootOf(HMENU hMenu)
{
    while (hMenu && hMenu->hParent) hMenu = hMenu->hParent;
    return hMenu;
}

// The window whose menu bar holds this menu, directly or through its popups.
CWndPeer* OwnerOf(HMENU hMenu)
{
    // The window is recorded on the root alone, hence the climb first.
    HMENU hRoot = RootOf(hMenu);
    return hRoot ? CWndPeer::FromHandle(hRoot->hWnd) : nullptr;
}

void SendStatusTip(CWndPeer* pOwner, const QString& strTip)
{
    if (!pOwner) return;
    QStatusTipEvent tip(strTip);
    // Delivered before the call returns, so an event on the stack will do.
    QCoreApplication::sendEvent(pOwner->Widget(), &tip);
}

void ConnectPopup(QMenu* pMenu)
{
    // The handle is looked up when the signal comes and not captured, since the menu may have been
    // destroyed by then.
    QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [pMenu] {
        HMENU hMenu = MenuOf(pMenu);
        CWndPeer* pOwner = OwnerOf(hMenu);
        // An owner implies a live hMenu, so the second test can read it.
        if (!pOwner || !hMenu->hParent) return;
        UINT nIndex = UINT(hMenu->hParent->pMenu->actions().indexOf(pMenu->menuAction()));
        // Dispatched at once and not posted, so that the entries are updated before the popup
        // appears. The high word FALSE says that it is not the system menu.
        pOwner->Dispatch(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(WORD(nIndex), FALSE));
    });
    QObject::connect(pMenu, &QMenu::aboutToHide, pMenu, [pMenu] {
        // The menu closes with its top popup: the prompt gives way to the idle message.
        HMENU hMenu = MenuOf(pMenu);
        // Closing a nested popup leaves the menu open, so the tip is cleared just for a popup
        // directly under the menu bar.
        if (hMenu && hMenu->hParent && !hMenu->hParent->bPopup) SendStatusTip(OwnerOf(hMenu), QString());
    });
}

void ConnectItem(QAction* pAction)
{
    QObject::connect(pAction, &QAction::triggered, pAction, [pAction] {
        // Posted, as the command comes after the menu has closed; the handler may rebuild it.
        CWndPeer* pOwner = OwnerOf(MenuOf(pAction->parent()));
        // The command travels in the low 16 bits of wParam; the high word 0 marks it as coming
        // from a menu.
        UINT nID = pAction->property(kCommandProperty).toUInt();
        if (pOwner) ::PostMessage(pOwner->Handle(), WM_COMMAND, MAKEWPARAM(WORD(nID), 0), 0);
    });
    QObject::connect(pAction, &QAction::hovered, pAction, [pAction] {
        // Sends the action's status tip, set in AppendMenu, to the owning window.
        if (CWndPeer* pOwner = OwnerOf(MenuOf(pAction->parent()))) pAction->showStatusText(pOwner->Widget());
    });
}

// Makes an empty menu and registers it. The QMenu has no parent, so DestroyMenuHandle has to free
// it.
HMENU NewMenu(bool bPopup)
{
    auto* hMenu = new HMENU__;
    hMenu->pMenu = new QMenu;
    hMenu->bPopup = bPopup;
    hMenu->pMenu->setProperty(kMenuProperty, quintptr(hMenu));
    // A menu bar menu just holds actions, so it has no showing or hiding to follow.
    if (bPopup) ConnectPopup(hMenu->pMenu);
    LiveMenus().insert(hMenu);
    return hMenu;
}

// Destroys a menu and its popups, deepest first, and removes every link to it from its parent, its
// window and its C++ objects.
void DestroyMenuHandle(HMENU hMenu)
{
    for (QAction* pAction : hMenu->pMenu->actions())
        if (HMENU hSub = MenuOf(pAction->menu())) {
            // With the link cut, the popup does not remove its entry from this menu, which is
            // going away too.
            hSub->hParent = nullptr;
            DestroyMenuHandle(hSub);
        }
    // Reached when a popup is destroyed on its own: its entry goes with it, and a menu bar showing
    // it is rebuilt.
    if (HMENU hParent = AfxLookupMenu(hMenu->hParent)) {
        hParent->pMenu->removeAction(hMenu->pMenu->menuAction());
        if (!hParent->bPopup) AfxRefreshMenuBar(hParent);
    }
    if (CWndPeer* pWindow = CWndPeer::FromHandle(hMenu->hWnd); pWindow && pWindow->m_hMenu == hMenu)
        AfxSetWindowMenu(hMenu->hWnd, nullptr);

    // The QMenu may be in the middle of delivering a signal: it goes later, and answers nothing.
    hMenu->pMenu->setProperty(kMenuProperty, QVariant());
    hMenu->pMenu->hide();
    hMenu->pMenu->deleteLater();
    // Keeps the owner's destructor from destroying the menu a second time.
    if (hMenu->pPermanent) hMenu->pPermanent->m_hMenu = nullptr;
    // From here on lookups of this handle fail.
    LiveMenus().erase(hMenu);
    // The temporary object may be the one whose DestroyMenu is running: it goes last.
    std::unique_ptr<CMenu> pTemporary = std::move(hMenu->pTemporary);
    if (pTemporary) pTemporary->m_hMenu = nullptr;
    delete hMenu;
}

// The entry named by position or command (this menu first, then its popups); its menu in *phOwner.
QAction* FindItem(HMENU hMenu, UINT nItem, UINT nFlags, HMENU* phOwner)
{
    if (!hMenu) return nullptr;
    const QList<QAction*> actions = hMenu->pMenu->actions();
    // A position refers to this menu alone; popups are not searched.
    if (nFlags & MF_BYPOSITION) {
        // Compared unsigned, so a position of -1 becomes a huge number and is refused.
        if (nItem >= UINT(actions.size())) return nullptr;
        *phOwner = hMenu;
        return actions[nItem];
    }
    for (QAction* pAction : actions)
        if (!pAction->isSeparator() && !pAction->menu() && pAction->property(kCommandProperty).toUInt() == nItem) {
            *phOwner = hMenu;
            return pAction;
        }
    // Entries without a popup pass a null menu, for which the call finds nothing.
    for (QAction* pAction : actions)
        if (QAction* pFound = FindItem(MenuOf(pAction->menu()), nItem, nFlags, phOwner)) return pFound;
    return nullptr;
}

// Appends the rows of one level from nRow on; returns the first row past them.
size_t AppendLevel(CMenu& menu, const AFX_MENU_ITEM* pItems, size_t nCount, size_t nRow, int nLevel)
{
    // The rows are a flattened tree, each popup followed by its deeper rows. With levels 0, 1, 1,
    // 0 the popup in row 0 takes rows 1 and 2, the inner call returns 3, and this loop goes on
    // with row 3.
    while (nRow < nCount && pItems[nRow].nLevel == nLevel) {
        const AFX_MENU_ITEM& item = pItems[nRow];
        if (item.nFlags & MF_POPUP) {
            CMenu popup;
            popup.CreatePopupMenu();
            nRow = AppendLevel(popup, pItems, nCount, nRow + 1, nLevel + 1);
            // Detach hands the popup over to the menu. Otherwise the local object would destroy it
            // at the end of this block.
            menu.AppendMenu(item.nFlags, reinterpret_cast<UINT_PTR>(popup.Detach()), item.pszText);
        } else {
            menu.AppendMenu(item.nFlags, item.nID, item.pszText);
            ++nRow;
        }
    }
    return nRow;
}


}  // namespace

HMENU AfxLookupMenu(HMENU hMenu)
{
    // Compares the pointer without reading through it, so a stale handle can be passed.
    return hMenu && LiveMenus().count(hMenu) ? hMenu : nullptr;
}

QAction* AfxMenuItemAction(HMENU hMenu, UINT nPosition)
{
    HMENU hOwner = nullptr;
    return FindItem(AfxLookupMenu(hMenu), nPosition, MF_BYPOSITION, &hOwner);
}

// Puts a menu on a frame's menu bar, or takes it off when hMenu is null. FALSE when the window is
// not a QMainWindow or the menu does not fit.
BOOL AfxSetWindowMenu(HWND hWnd, HMENU hMenu)
{
    CWndPeer* pPeer = CWndPeer::FromHandle(hWnd);
    auto* pMainWindow = pPeer ? qobject_cast<QMainWindow*>(pPeer->Widget()) : nullptr;
    if (!pMainWindow) return FALSE;
    HMENU hNew = AfxLookupMenu(hMenu);
    // The menu must be live, not a popup, and not in use by another window, as hWnd can name just
    // one.
    if (hMenu && (!hNew || hNew->bPopup || (hNew->hWnd && hNew->hWnd != hWnd))) return FALSE;
    // The old menu is released but not destroyed; that is left to the caller.
    if (HMENU hOld = AfxLookupMenu(pPeer->m_hMenu); hOld && hOld != hNew) hOld->hWnd = nullptr;
    pPeer->m_hMenu = hNew;
    if (hNew) {
        // Both links must be set before the refresh, which does nothing unless window and menu
        // name each other.
        hNew->hWnd = hWnd;
        AfxRefreshMenuBar(hNew);
    } else if (auto* pBar = qobject_cast<QMenuBar*>(pMainWindow->menuWidget())) {
        // menuWidget is used above because menuBar would create a bar just to clear it.
        pBar->clear();
    }
    return TRUE;
}

void AfxRefreshMenuBar(HMENU hMenu)
{
    HMENU h = AfxLookupMenu(hMenu);
    CWndPeer* pPeer = h && !h->bPopup ? CWndPeer::FromHandle(h->hWnd) : nullptr;
    auto* pMainWindow = pPeer ? qobject_cast<QMainWindow*>(pPeer->Widget()) : nullptr;
    // Does nothing for a menu that is not on a window, so callers can refresh after any change.
    if (!pMainWindow || pPeer->m_hMenu != h) return;
    QMenuBar* pBar = pMainWindow->menuBar();
    pBar->clear();
    // The bar shares the QAction objects with the menu. A changed text or state therefore shows by
    // itself, and a refresh is needed just when entries come or go.
    pBar->addActions(h->pMenu->actions());
}

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName)
{
    // Menus are found by number in this program's own resources; names and other modules give
    // null.
    if (hInstance != AfxGetInstanceHandle() || !IS_INTRESOURCE(lpMenuName)) return nullptr;
    size_t nCount = 0;
    const AFX_MENU_ITEM* pItems = AfxFindMenuResource(UINT(reinterpret_cast<std::uintptr_t>(lpMenuName)), &nCount);
    if (!pItems) return nullptr;
    CMenu menu;
    menu.CreateMenu();
    AppendLevel(menu, pItems, nCount, 0, 0);
    // The caller owns the handle from here.
    return menu.Detach();
}

CString AfxLoadCommandPrompt(UINT nID)
{
    CString strPrompt;
    strPrompt.LoadString(nID);
    // A string such as "Opens a file\nOpen" gives "Opens a file"; one without a break is used
    // whole.
    int nBreak = strPrompt.Find(u'\n');
    return nBreak < 0 ? strPrompt : strPrompt.Left(nBreak);
}

CMenu::~CMenu()
{
    // A temporary wrapper does not own its menu and leaves it alone.
    if (!m_bTemporary && m_hMenu) DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    HMENU h = AfxLookupMenu(hMenu);
    if (!h) return nullptr;
    // An attached object is preferred. Otherwise one wrapper is made and reused for as long as the
    // menu lives.
    if (h->pPermanent) return h->pPermanent;
    if (!h->pTemporary) {
        h->pTemporary = std::make_unique<CMenu>();
        h->pTemporary->m_bTemporary = TRUE;
        h->pTemporary->m_hMenu = h;
    }
    return h->pTemporary.get();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    HMENU h = AfxLookupMenu(hMenu);
    // A menu has at most one permanent object, and a temporary wrapper cannot become one.
    if (m_hMenu || m_bTemporary || !h || h->pPermanent) return FALSE;
    h->pPermanent = this;
    m_hMenu = h;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    // The menu may be gone already, so it is looked up before its link is cleared.
    if (HMENU hLive = AfxLookupMenu(h); hLive && hLive->pPermanent == this) hLive->pPermanent = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    return Attach(NewMenu(false));
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(NewMenu(true));
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    HMENU hMenu = ::LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource));
    if (!hMenu) return FALSE;
    if (Attach(hMenu)) return TRUE;
    // This object already holds a menu, so the one just loaded has no owner and is destroyed.
    DestroyMenuHandle(hMenu);
    return FALSE;
}

BOOL CMenu::DestroyMenu()
{
    HMENU h = AfxLookupMenu(m_hMenu);
    if (!h) {
        m_hMenu = nullptr;
        return FALSE;
    }
    // Clears m_hMenu itself and may delete this object when it is a temporary wrapper, so no
    // member may be touched afterwards.
    DestroyMenuHandle(h);
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    HMENU h = AfxLookupMenu(m_hMenu);
    if (!h) return FALSE;
    QString strText = AfxToQString(lpszNewItem);
    bool bEnabled = !(nFlags & (MF_GRAYED | MF_DISABLED));
    if (nFlags & MF_POPUP) {
        HMENU hSub = AfxLookupMenu(reinterpret_cast<HMENU>(nIDNewItem));
        // A popup can hang in one place only. As it has no parent it is its own root, so comparing
        // roots refuses putting it inside itself at any depth.
        if (!hSub || !hSub->bPopup || hSub->hParent || RootOf(h) == hSub) return FALSE;
        // From now on the popup is destroyed together with this menu.
        hSub->hParent = h;
        hSub->pMenu->setTitle(strText);
        hSub->pMenu->menuAction()->setEnabled(bEnabled);
        h->pMenu->addAction(hSub->pMenu->menuAction());
    } else if (nFlags & MF_SEPARATOR) {
        h->pMenu->addSeparator();
    } else {
        // The QMenu must be the parent: ConnectItem finds the owning window through it, and it
        // frees the action.
        auto* pAction = new QAction(strText, h->pMenu);
        UINT nID = UINT(nIDNewItem);
        pAction->setProperty(kCommandProperty, nID);
        pAction->setEnabled(bEnabled);
        pAction->setCheckable((nFlags & MF_CHECKED) != 0);
        pAction->setChecked((nFlags & MF_CHECKED) != 0);
        pAction->setStatusTip(AfxToQString(AfxLoadCommandPrompt(nID)));
        ConnectItem(pAction);
        h->pMenu->addAction(pAction);
    }
    // An open popup shows its QMenu directly; the menu bar has a list of its own that needs
    // rebuilding.
    if (!h->bPopup) AfxRefreshMenuBar(h);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    HMENU hOwner = nullptr;
    QAction* pAction = FindItem(AfxLookupMenu(m_hMenu), nPosition, nFlags, &hOwner);
    if (!pAction) return FALSE;
    if (HMENU hSub = MenuOf(pAction->menu())) {
        // Also removes the entry from its menu and refreshes the bar, so nothing is left to do
        // here.
        DestroyMenuHandle(hSub);
        return TRUE;
    }
    hOwner->pMenu->removeAction(pAction);
    // Deleted later, as the action may be delivering a signal right now.
    pAction->deleteLater();
    if (!hOwner->bPopup) AfxRefreshMenuBar(hOwner);
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const
{
    HMENU h = AfxLookupMenu(m_hMenu);
    return h ? UINT(h->pMenu->actions().size()) : 0;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    QAction* pAction = AfxMenuItemAction(m_hMenu, UINT(nPos));
    // UINT(-1) stands for a popup or a missing entry, and 0 below for a separator. OnInitMenuPopup
    // skips both values.
    if (!pAction || pAction->menu()) return UINT(-1);
    return pAction->isSeparator() ? 0 : pAction->property(kCommandProperty).toUInt();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    QAction* pAction = AfxMenuItemAction(m_hMenu, UINT(nPos));
    return pAction ? FromHandle(MenuOf(pAction->menu())) : nullptr;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    HMENU hOwner = nullptr;
    QAction* pAction = FindItem(AfxLookupMenu(m_hMenu), nIDItem, nFlags, &hOwner);
    // A missing entry empties rString and returns 0.
    rString = pAction ? AfxFromQString(pAction->text()) : CString();
    return rString.GetLength();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    HMENU hOwner = nullptr;
    QAction* pAction = FindItem(AfxLookupMenu(m_hMenu), nID, nFlags, &hOwner);
    if (!pAction) return UINT(-1);
    if (pAction->isSeparator()) return MF_SEPARATOR;
    UINT nState = 0;
    if (!pAction->isEnabled()) nState |= MF_GRAYED | MF_DISABLED;
    if (pAction->isChecked()) nState |= MF_CHECKED;
    // The number of entries sits above the low 8 bits: a popup with 3 entries adds 3 << 8 = 768.
    if (QMenu* pSub = pAction->menu()) nState |= MF_POPUP | (UINT(pSub->actions().size()) << 8);
    return nState;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    HMENU hOwner = nullptr;
    // nCheck carries two things, how to find the entry (MF_BYPOSITION or by command) and the new
    // state (MF_CHECKED or not).
    QAction* pAction = FindItem(AfxLookupMenu(m_hMenu), nIDCheckItem, nCheck, &hOwner);
    if (!pAction || pAction->isSeparator() || pAction->menu()) return UINT(-1);
    // Read before the change, since the caller gets the earlier state.
    UINT nPrevious = pAction->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    // Like the classic menus, an unchecked item shows no box at all.
    pAction->setCheckable((nCheck & MF_CHECKED) != 0);
    pAction->setChecked((nCheck & MF_CHECKED) != 0);
    return nPrevious;
}
