/*
 * Maps icon IDs to registered PNG bytes and decodes an icon into a shared handle the first time
 * LoadIconW asks for it. Later calls for that ID return the stored handle; one mutex covers both
 * the map and the decoding, so two threads cannot make two handles for one entry.
 */
#include "framework/ui/Icon.h"

#include "framework/ui/IconImpl.h"
#include "framework/ui/InstanceHandle.h"

#include <QPixmap>
#include <map>
#include <mutex>

namespace {

struct RegisteredIcon {
    const unsigned char* pPng = nullptr;
    size_t nSize = 0;
    HICON hIcon = nullptr;  // made on first use, when a GUI application exists
};

std::mutex g_lock;

// Never destroyed: the icons are handed out for the whole run, and outlive the application.
std::map<UINT, RegisteredIcon>& Icons()
{
    static auto* pIcons = new std::map<UINT, RegisteredIcon>;
    return *pIcons;
}

}  // namespace

void AfxRegisterIcon(UINT nID, const unsigned char* pPng, size_t nSize)
{
    std::lock_guard guard(g_lock);
    Icons()[nID] = RegisteredIcon{pPng, nSize, nullptr};
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    if (hInstance != AfxGetInstanceHandle() || !IS_INTRESOURCE(lpIconName)) return nullptr;
    std::lock_guard guard(g_lock);
    auto it = Icons().find(UINT(reinterpret_cast<std::uintptr_t>(lpIconName)));
    if (it == Icons().end()) return nullptr;
    RegisteredIcon& icon = it->second;
    if (!icon.hIcon) {
        QPixmap pixmap;
        // A failed decode stores nothing, so the next call for this icon tries again.
        if (!pixmap.loadFromData(icon.pPng, uint(icon.nSize), "PNG")) return nullptr;
        icon.hIcon = new HICON__{QIcon(pixmap), QCursor(), false, true};
    }
    return icon.hIcon;
}

HICON AfxLoadProgramIcon()
{
    UINT nFirst = 0;
    {
        // The inner block releases the lock before LoadIconW takes it: std::mutex is not
        // recursive, so holding it across that call would deadlock.
        std::lock_guard guard(g_lock);
        if (Icons().empty()) return nullptr;
        nFirst = Icons().begin()->first;
    }
    return LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(nFirst));
}
