/*
 * Walks the chain of base-class pointers, comparing addresses rather than names.
 */
#include "framework/ui/CRuntimeClass.h"

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass) return TRUE;
    return FALSE;
}
