#pragma once
// A static text control of a dialog turned into a hyperlink: underlined, blue until opened and
// purple after, with the hand cursor over it. A click hands the link target (or, when none was
// set, the control's own text) to the shell.

#include "controls/CLinkString.h"
#include "framework/ui/CDC.h"
#include "framework/ui/CFont.h"
#include "framework/ui/CStatic.h"

extern COLORREF g_crLinkUnvisited;
extern COLORREF g_crLinkVisited;
// The hand cursor, shared by all links; set by whoever knows the system's one, else loaded once
// from the fallback module.
extern HCURSOR g_hLinkCursor;
extern BOOL g_bLinkCursorTried;

class CStaticLink : public CStatic {
public:
    // lpText: the link target, null for none. bDeleteOnDestroy: the object deletes itself when
    // its window is destroyed.
    CStaticLink(LPCTSTR lpText = nullptr, BOOL bDeleteOnDestroy = FALSE);
    ~CStaticLink() override;

    CLinkString m_strLink;
    COLORREF m_crText;
    CFont m_fontLink;
    BOOL m_bAutoDelete;

protected:
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    LRESULT OnNcHitTest(CPoint point);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
