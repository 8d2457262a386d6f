/*
 * Keeps the set of live GDI handles and ties each one to its C++ object. A handle is looked up in
 * the set before it is dereferenced, so a deleted or unknown one makes the call fail. A handle can
 * have a permanent object, recorded by Attach, and a temporary wrapper, made on demand by
 * FromHandle and freed with the handle.
 */
#include "framework/ui/CGdiObject.h"

#include "framework/ui/GdiImpl.h"

#include <cstring>
#include <unordered_set>

namespace {

std::unordered_set<HGDIOBJ__*>& LiveObjects()
{
    // Built at first use, so it exists even when a global object creates a handle during start-up.
    static std::unordered_set<HGDIOBJ__*> live;
    return live;
}

HGDIOBJ__* StockObject(HGDIOBJ__::EKind eKind)
{
    auto* p = new HGDIOBJ__(eKind);
    p->bStock = true;
    LiveObjects().insert(p);
    return p;
}

}  // namespace

bool AfxIsGdiObject(HGDIOBJ h)
{
    return h && LiveObjects().count(AfxGdiObject(h)) != 0;
}

HGDIOBJ__* AfxNewGdiObject(HGDIOBJ__::EKind eKind)
{
    auto* p = new HGDIOBJ__(eKind);
    LiveObjects().insert(p);
    return p;
}

HGDIOBJ GetStockObject(int nIndex)
{
    if (nIndex != NULL_BRUSH) return nullptr;
    // Made once, so repeated calls return the same handle.
    static HGDIOBJ__* pHollow = [] {
        HGDIOBJ__* p = StockObject(HGDIOBJ__::Brush);
        p->bHollow = true;
        return p;
    }();
    return AfxGdiHandle<HGDIOBJ>(pHollow);
}

int GetObjectW(HGDIOBJ hObject, int nCount, LPVOID lpObject)
{
    if (!AfxIsGdiObject(hObject)) return 0;
    HGDIOBJ__* p = AfxGdiObject(hObject);
    if (p->eKind != HGDIOBJ__::Font) return 0;
    if (!lpObject) return int(sizeof(LOGFONTW));
    // A smaller buffer gets just the first part of the description, and the count returned says
    // how much.
    int n = std::min(nCount, int(sizeof(LOGFONTW)));
    if (n <= 0) return 0;
    std::memcpy(lpObject, &p->lf, size_t(n));
    return n;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    if (!AfxIsGdiObject(hObject)) return FALSE;
    HGDIOBJ__* p = AfxGdiObject(hObject);
    // Deleting a stock object succeeds without doing anything, so callers need not tell them
    // apart.
    if (p->bStock) return TRUE;
    if (p->hSelectedInto) return FALSE;
    LiveObjects().erase(p);
    // The owner forgets the handle first; otherwise its destructor would try to delete it again.
    if (p->pPermanent) p->pPermanent->m_hObject = nullptr;
    delete p;
    return TRUE;
}

CGdiObject::~CGdiObject()
{
    // A temporary wrapper is destroyed while its handle is being deleted, so it must not delete
    // that handle itself.
    if (!m_bTemporary) DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject, CGdiObject* (*pfnMake)())
{
    if (!AfxIsGdiObject(hObject)) return nullptr;
    HGDIOBJ__* p = AfxGdiObject(hObject);
    if (p->pPermanent) return p->pPermanent;
    // The wrapper is cached, so the same handle gives the same pointer until it is deleted.
    if (!p->pTemporary) {
        p->pTemporary.reset(pfnMake());
        p->pTemporary->m_bTemporary = true;
        p->pTemporary->m_hObject = hObject;
    }
    return p->pTemporary.get();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (m_hObject || !AfxIsGdiObject(hObject)) return FALSE;
    m_hObject = hObject;
    HGDIOBJ__* p = AfxGdiObject(hObject);
    // The first object attached stays the one FromHandle returns, even if another attaches the
    // same handle later.
    if (!p->pPermanent) p->pPermanent = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // The link is cleared only by the object it names, so detaching a second holder leaves it
    // alone.
    if (AfxIsGdiObject(h) && AfxGdiObject(h)->pPermanent == this) AfxGdiObject(h)->pPermanent = nullptr;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    HGDIOBJ h = m_hObject;
    // The handle was deleted elsewhere, so it is merely forgotten.
    if (!AfxIsGdiObject(h)) {
        m_hObject = nullptr;
        return FALSE;
    }
    // Tested before Detach, so that after a refusal this object still holds the handle and can
    // delete it later.
    if (AfxGdiObject(h)->hSelectedInto) return FALSE;
    Detach();
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return GetObjectW(m_hObject, nCount, lpObject);
}
