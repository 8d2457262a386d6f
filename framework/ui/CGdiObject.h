#pragma once
// A GDI object (font, bitmap, brush): a handle and the object that owns it.

#include "framework/ui/UserDefs.h"

class CGdiObject {
public:
    CGdiObject() = default;
    // Deletes the object it holds, unless it is only a temporary wrapper.
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Copies the object's description (a LOGFONTW for a font) into lpObject, at most nCount
    // bytes; returns the bytes copied, or the size needed when lpObject is null.
    int GetObject(int nCount, LPVOID lpObject) const;

protected:
    // The object that owns a handle, else a temporary wrapper made by pfnMake (CFont, CBitmap)
    // that lives as long as the handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject, CGdiObject* (*pfnMake)());

private:
    bool m_bTemporary = false;
};

// Stock objects are never deleted; only NULL_BRUSH (HOLLOW_BRUSH) exists here.
HGDIOBJ GetStockObject(int nIndex);
int GetObjectW(HGDIOBJ hObject, int nCount, LPVOID lpObject);
// Deletes a GDI object; FALSE for a bitmap that is still selected into a DC.
BOOL DeleteObject(HGDIOBJ hObject);
