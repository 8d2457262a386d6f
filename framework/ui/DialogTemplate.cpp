/*
 * Keeps a mutex-guarded map from dialog ID to template pointer, which registration fills and
 * lookup reads.
 */
#include "framework/ui/DialogTemplate.h"

#include <map>
#include <mutex>

namespace {
std::map<UINT, const AFX_DLGTEMPLATE*>& Registry()
{
    // Built on first call, so a static initialiser in another source file can register before this
    // file's own have run.
    static std::map<UINT, const AFX_DLGTEMPLATE*> registry;
    return registry;
}
std::mutex g_registryLock;
}

void AfxRegisterDialogTemplate(const AFX_DLGTEMPLATE* pTemplate)
{
    std::lock_guard lock(g_registryLock);
    Registry()[pTemplate->nID] = pTemplate;
}

const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID)
{
    std::lock_guard lock(g_registryLock);
    auto it = Registry().find(nID);
    return it == Registry().end() ? nullptr : it->second;
}
