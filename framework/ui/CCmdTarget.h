#pragma once
// Objects that receive commands and messages through a static message map.
//
// A message map is a table of (message, notification code, command ID range, handler). Lookups
// search the class's own table in order, then its base class's, then give up. Each handler macro
// below shows, in its comment, the signature its handler must have.

#include "framework/ui/UserDefs.h"

class CCmdTarget;
class CCmdUI;
class CWnd;

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

using AFX_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND for commands and control notifications
    int nCode;      // notification code for WM_COMMAND entries
    UINT nID;       // first command or control ID
    UINT nLastID;   // last ID of a range
    AFX_THUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Routes a command: TRUE when a handler took it. With pHandlerInfo only asks whether one exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

    // The first entry for a window message in this object's map chain, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                       \
protected:                                          \
    static const AFX_MSGMAP* GetThisMessageMap();   \
                                                    \
public:                                             \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                  \
    {                                                                                \
        using ThisClass [[maybe_unused]] = theClass;                                 \
        using TheBaseClass = baseClass;                                              \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                             \
    {0, 0, 0, 0, nullptr}};                                                           \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                               \
    }

#define AFX_THIS(p) static_cast<ThisClass*>(p)

// void memberFxn()
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { AFX_THIS(p)->memberFxn(); return 0; }},
// void memberFxn(CCmdUI* pCmdUI)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id), [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT { AFX_THIS(p)->memberFxn(reinterpret_cast<CCmdUI*>(l)); return 0; }},
// void memberFxn()
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, int(code), UINT(id), UINT(id), [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { AFX_THIS(p)->memberFxn(); return 0; }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

// LRESULT memberFxn(WPARAM wParam, LPARAM lParam)
#define ON_MESSAGE(message, memberFxn) \
    {UINT(message), 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { return AFX_THIS(p)->memberFxn(w, l); }},

// int OnCreate(LPCREATESTRUCT lpCreateStruct)
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT { return AFX_THIS(p)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l)); }},
// void OnDestroy()
#define ON_WM_DESTROY() \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { AFX_THIS(p)->OnDestroy(); return 0; }},
// void OnPaint()
#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { AFX_THIS(p)->OnPaint(); return 0; }},
// void OnClose()
#define ON_WM_CLOSE() \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { AFX_THIS(p)->OnClose(); return 0; }},
// void OnSize(UINT nType, int cx, int cy)
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(p)->OnSize(UINT(w), LOWORD(l), HIWORD(l)); return 0; }},
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER() \
    {WM_TIMER, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM) -> LRESULT { AFX_THIS(p)->OnTimer(UINT_PTR(w)); return 0; }},
// void OnSetFocus(CWnd* pOldWnd)
#define ON_WM_SETFOCUS() \
    {WM_SETFOCUS, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM) -> LRESULT { AFX_THIS(p)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); return 0; }},
// void OnLButtonUp(UINT nFlags, CPoint point)
#define ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(p)->OnLButtonUp(UINT(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); return 0; }},
// void OnLButtonDblClk(UINT nFlags, CPoint point)
#define ON_WM_LBUTTONDBLCLK() \
    {WM_LBUTTONDBLCLK, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(p)->OnLButtonDblClk(UINT(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); return 0; }},
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR() \
    {WM_SETCURSOR, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { return AFX_THIS(p)->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(w)), short(LOWORD(l)), HIWORD(l)); }},
// LRESULT OnNcHitTest(CPoint point)
#define ON_WM_NCHITTEST() \
    {WM_NCHITTEST, 0, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT { return AFX_THIS(p)->OnNcHitTest(CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); }},
