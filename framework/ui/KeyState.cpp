/*
 * Reads the lock-key indicators from X11 through functions looked up at run time. The first query
 * that needs Xkb does the lookup, and its result, good or failed, is kept for the whole run; later
 * calls reuse it and only ask for the indicator. The application object must therefore exist
 * before that first query, or the keys read as off from then on.
 */
#include "framework/ui/KeyState.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>

namespace {

// What the lock keys need of libX11, with its own types.
using XAtom = unsigned long;
using PFN_XInternAtom = XAtom (*)(void* pDisplay, const char* pszName, int bOnlyIfExists);
using PFN_XkbGetNamedIndicator = int (*)(void* pDisplay, XAtom name, int* pIndex, int* pState, void* pMap, int* pReal);

struct CXkb {
    void* pDisplay = nullptr;
    PFN_XkbGetNamedIndicator pfnGetNamedIndicator = nullptr;
    XAtom atoms[3] = {};  // "Caps Lock", "Num Lock", "Scroll Lock"
};

// The library and the atoms are found once; the display is the application's own.
const CXkb* Xkb()
{
    static const CXkb xkb = [] {
        CXkb x;
#if QT_CONFIG(xcb)
        auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        void* pDisplay = pX11 ? static_cast<void*>(pX11->display()) : nullptr;
        void* pLib = pDisplay ? dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL) : nullptr;
        // The library is left loaded on success, because the stored function pointer leads into
        // it.
        if (!pLib) return x;
        auto pfnInternAtom = reinterpret_cast<PFN_XInternAtom>(dlsym(pLib, "XInternAtom"));
        auto pfnGet = reinterpret_cast<PFN_XkbGetNamedIndicator>(dlsym(pLib, "XkbGetNamedIndicator"));
        if (!pfnInternAtom || !pfnGet) return x;
        const char* names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i) x.atoms[i] = pfnInternAtom(pDisplay, names[i], 0);
        // Set only after both functions are found, so a null display marks a failed lookup, which
        // Xkb reports as null.
        x.pDisplay = pDisplay;
        x.pfnGetNamedIndicator = pfnGet;
#endif
        return x;
    }();
    return xkb.pDisplay ? &xkb : nullptr;
}

// Gives the index into CXkb::atoms, so these numbers must keep the order of the names array in
// Xkb; -1 stops GetKeyState before any lookup.
int IndicatorOf(int nVirtKey)
{
    switch (nVirtKey) {
    case VK_CAPITAL: return 0;
    case VK_NUMLOCK: return 1;
    case VK_SCROLL: return 2;
    default: return -1;
    }
}

}  // namespace

SHORT GetKeyState(int nVirtKey)
{
    const int i = IndicatorOf(nVirtKey);
    const CXkb* pXkb = i >= 0 ? Xkb() : nullptr;
    if (!pXkb) return 0;
    int nIndex = 0, bOn = 0, bReal = 0;
    if (!pXkb->pfnGetNamedIndicator(pXkb->pDisplay, pXkb->atoms[i], &nIndex, &bOn, nullptr, &bReal)) return 0;
    return bOn ? 1 : 0;
}

BOOL AfxCanReadLockKeys()
{
    return Xkb() != nullptr;
}
