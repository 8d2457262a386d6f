/*
 * The constructor chooses between bitmap and direct drawing, and the destructor finishes that same
 * choice through the target DC, which must therefore outlive this object.
 */
#include "controls/COffscreenDC.h"

COffscreenDC::COffscreenDC(CDC* pDC) : m_pOldBitmap(nullptr), m_pTargetDC(pDC), m_bOffscreen(!pDC->IsPrinting())
{
    if (m_bOffscreen) {
        pDC->GetClipBox(&m_rcArea);
        CreateCompatibleDC(pDC);
        m_bitmap.CreateCompatibleBitmap(pDC, m_rcArea.Width(), m_rcArea.Height());
        m_pOldBitmap = SelectObject(&m_bitmap);
        // With a clip box starting at (10, 20), drawing at (10, 20) lands on bitmap pixel (0, 0).
        SetWindowOrg(m_rcArea.left, m_rcArea.top);
    } else {
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
        m_bPrinting = pDC->m_bPrinting;
    }
}

COffscreenDC::~COffscreenDC()
{
    if (m_bOffscreen) {
        m_pTargetDC->BitBlt(m_rcArea.left, m_rcArea.top, m_rcArea.Width(), m_rcArea.Height(), this, m_rcArea.left,
                            m_rcArea.top, SRCCOPY);
        SelectObject(m_pOldBitmap);
    } else {
        // These handles are the target's, so they are let go before the base destructor runs.
        m_hDC = m_hAttribDC = nullptr;
    }
}
