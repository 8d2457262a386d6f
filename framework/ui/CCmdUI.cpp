/*
 * Changes one menu item by its position in the popup and runs the update that decides whether it
 * is enabled.
 */
#include "framework/ui/CCmdUI.h"

#include "framework/ui/CCmdTarget.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/MenuImpl.h"
#include "framework/ui/QtString.h"

#include <QAction>

namespace {
QAction* ItemAction(const CCmdUI& ui)
{
    return ui.m_pMenu ? AfxMenuItemAction(ui.m_pMenu->m_hMenu, ui.m_nIndex) : nullptr;
}
}

void CCmdUI::Enable(BOOL bOn)
{
    if (QAction* pAction = ItemAction(*this)) pAction->setEnabled(bOn != FALSE);
    // Set even when the item has no action, so that DoUpdate sees that a handler has decided and
    // leaves out its fallback.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    m_bEnableChanged = FALSE;
    pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
}
