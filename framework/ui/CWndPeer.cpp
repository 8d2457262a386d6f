#include "framework/ui/CWndPeer.h"

#include "framework/core/CFileException.h"
#include "framework/ui/CDC.h"
#include "framework/ui/CGdiObject.h"
#include "framework/ui/GdiImpl.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/ModalOwner.h"
#include "framework/ui/PostedMessageCount.h"
#include "framework/ui/SysColor.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace {

thread_local AFX_CURRENT_MSG* t_pCurrent = nullptr;
AFX_WND_HOOKS g_hooks;

// One of these is posted per message queued on a peer; it carries nothing, the peer's own queue
// does, so that the hand-over between threads goes through a lock that every tool can see.
const QEvent::Type kPostedMessageEvent = QEvent::Type(QEvent::User + 0x411);

UINT MouseFlags(const QMouseEvent* e)
{
    return (e->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
}

LPARAM MousePoint(const QPointF& p)
{
    return MAKELPARAM(WORD(short(p.x())), WORD(short(p.y())));
}

}  // namespace

void AfxSetWndHooks(const AFX_WND_HOOKS& hooks)
{
    g_hooks = hooks;
}

AFX_CURRENT_MSG* AfxGetCurrentMessage()
{
    return t_pCurrent;
}

CWndPeer::CWndPeer(QWidget* pWidget, const CREATESTRUCT& cs, const AFX_WNDCLASS_INFO& cls)
    : QObject(pWidget), m_dwStyle(DWORD(cs.style)), m_dwExStyle(cs.dwExStyle),
      m_nID(UINT(std::uintptr_t(cs.hMenu))), m_strText(cs.lpszName), m_class(cls), m_pWidget(pWidget)
{
    m_hWnd = AfxRegisterHandle(this);
    pWidget->installEventFilter(this);
    if (cls.hbrBackground) {
        std::uintptr_t n = reinterpret_cast<std::uintptr_t>(cls.hbrBackground);
        if (n > 0 && n < 64) {
            COLORREF cr = GetSysColor(int(n - 1));
            QPalette pal = pWidget->palette();
            pal.setColor(QPalette::Window, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
            pWidget->setPalette(pal);
            pWidget->setAutoFillBackground(true);
        }
    }
    if (cls.hCursor) pWidget->setCursor(cls.hCursor->cursor);
    if (cls.hIcon) pWidget->setWindowIcon(cls.hIcon->icon);
}

CWndPeer::~CWndPeer()
{
    {
        std::lock_guard guard(m_queueLock);
        for (size_t i = 0; i < m_queue.size(); ++i) AfxNotePostedMessageGone();
        m_queue.clear();
    }
    // The widget is going away with us (Qt deletes child objects); end the window if nobody has.
    if (m_hWnd) {
        AfxUnregisterHandle(m_hWnd);
        m_hWnd = nullptr;
        DetachPermanent();
    }
    DeleteObject(reinterpret_cast<HGDIOBJ>(m_hOwnFont));
}

CWndPeer* CWndPeer::FromHandle(HWND hWnd)
{
    if (!hWnd) return nullptr;
    return dynamic_cast<CWndPeer*>(AfxLookupHandle(hWnd));
}

CWndPeer* CWndPeer::FromWidget(const QWidget* pWidget)
{
    if (!pWidget) return nullptr;
    for (QObject* o : pWidget->children())
        if (auto* p = dynamic_cast<CWndPeer*>(o); p && !p->IsDestroyed()) return p;
    return nullptr;
}

CWnd* CWndPeer::Wnd()
{
    if (m_pPermanent) return m_pPermanent;
    if (!m_pTemporary) {
        m_pTemporary = std::make_unique<CWnd>();
        m_pTemporary->m_bTemporary = TRUE;
        m_pTemporary->m_hWnd = m_hWnd;
    }
    return m_pTemporary.get();
}

void CWndPeer::Attach(CWnd* pWnd)
{
    m_pPermanent = pWnd;
    pWnd->m_hWnd = m_hWnd;
    if (pWnd->FindMessageEntry(WM_SETCURSOR) || pWnd->FindMessageEntry(WM_MOUSEMOVE) ||
        pWnd->FindMessageEntry(WM_NCHITTEST))
        m_pWidget->setMouseTracking(true);
}

void CWndPeer::DetachPermanent(bool bNotify)
{
    CWnd* pWnd = m_pPermanent;
    m_pPermanent = nullptr;
    if (m_pTemporary && !m_hWnd) m_pTemporary->m_hWnd = nullptr;
    if (pWnd) {
        pWnd->m_hWnd = nullptr;
        if (g_hooks.pfnWindowEnded) g_hooks.pfnWindowEnded(pWnd);
        if (bNotify) pWnd->PostNcDestroy();
    }
}

void CWndPeer::Destroy()
{
    if (!m_hWnd) return;
    Dispatch(WM_DESTROY, 0, 0);
    // Children end before their parent, as their objects may be members of the parent's.
    for (QWidget* pChild : m_pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (CWndPeer* p = FromWidget(pChild)) p->Destroy();
    AfxUnregisterHandle(m_hWnd);
    m_hWnd = nullptr;
    m_pWidget->hide();
    m_pWidget->removeEventFilter(this);
    DetachPermanent();
    // Deleting now could pull the widget from under an event being delivered to it.
    m_pWidget->deleteLater();
}

LRESULT CWndPeer::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, QEvent* pEvent, QObject* pReceiver,
                           bool* pbDefaultDone)
{
    if (!m_hWnd) return 0;
    CWnd* pWnd = Wnd();
    AFX_CURRENT_MSG cur{pWnd, message, wParam, lParam, pEvent, pReceiver ? pReceiver : m_pWidget, false, t_pCurrent};
    t_pCurrent = &cur;
    LRESULT r = 0;
    try {
        r = pWnd->WindowProc(message, wParam, lParam);
    } catch (const CFileException& e) {
        t_pCurrent = cur.pPrev;
        if (pbDefaultDone) *pbDefaultDone = cur.bDefaultDone;
        if (g_hooks.pfnFileError) g_hooks.pfnFileError(e);
        return 0;
    } catch (...) {
        // Nothing else may cross into the event loop, which would end the process.
        r = 0;
    }
    t_pCurrent = cur.pPrev;
    if (pbDefaultDone) *pbDefaultDone = cur.bDefaultDone;
    return r;
}

void CWndPeer::QueueMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard guard(m_queueLock);
    m_queue.push_back(CPostedMessage{message, wParam, lParam});
    AfxNotePostedMessageQueued();
    // One wake-up at a time: while one is on its way, or the window lingers after its last
    // message, a new one only waits in the queue and the window's thread sleeps on.
    if (!m_bWakePending) {
        m_bWakePending = true;
        QCoreApplication::postEvent(this, new QEvent(kPostedMessageEvent));
    }
}

UINT_PTR CWndPeer::SetTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    if (nIDEvent == 0 || !m_hWnd) return 0;
    KillTimer(nIDEvent);
    const int nTimer = startTimer(int(std::min<UINT>(nElapse, INT_MAX)));
    if (nTimer == 0) return 0;
    m_timers[nIDEvent] = nTimer;
    return nIDEvent;
}

BOOL CWndPeer::KillTimer(UINT_PTR nIDEvent)
{
    const auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end()) return FALSE;
    killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

bool CWndPeer::event(QEvent* pEvent)
{
    // The lock comes first: a wake-up was made on the posting thread, under this lock.
    std::unique_lock guard(m_queueLock);
    const bool bLinger = pEvent->type() == QEvent::Timer && m_nLingerTimer != 0 &&
                         static_cast<QTimerEvent*>(pEvent)->timerId() == m_nLingerTimer;
    if (pEvent->type() != kPostedMessageEvent && !bLinger) {
        guard.unlock();
        if (pEvent->type() == QEvent::Timer) {
            const int nQtID = static_cast<QTimerEvent*>(pEvent)->timerId();
            for (const auto& [nIDEvent, nTimer] : m_timers)
                if (nTimer == nQtID) {
                    if (m_hWnd) Dispatch(WM_TIMER, nIDEvent, 0);
                    return true;
                }
        }
        return QObject::event(pEvent);
    }
    if (bLinger) {
        killTimer(m_nLingerTimer);
        m_nLingerTimer = 0;
    }
    if (m_queue.empty()) {
        m_bWakePending = false;
        return true;
    }
    CPostedMessage msg = m_queue.front();
    m_queue.pop_front();
    AfxNotePostedMessageGone();
    // One message per wake-up, so that a handler that runs a nested loop (a message box) lets
    // the messages behind it arrive meanwhile, in order. After the last one the window lingers
    // for a millisecond: a worker's next posts then wait for one timer instead of each waking
    // this thread.
    if (!m_queue.empty()) QCoreApplication::postEvent(this, new QEvent(kPostedMessageEvent));
    else m_nLingerTimer = startTimer(1);
    guard.unlock();
    if (m_hWnd) Dispatch(msg.message, msg.wParam, msg.lParam);
    return true;
}

LRESULT CWndPeer::HitTest(QEvent* pEvent)
{
    CWnd* pWnd = Wnd();
    QPointF pos;
    if (auto* me = dynamic_cast<QSinglePointEvent*>(pEvent)) pos = me->globalPosition();
    LPARAM l = MousePoint(pos);
    if (pWnd->FindMessageEntry(WM_NCHITTEST)) return Dispatch(WM_NCHITTEST, 0, l);
    return pWnd->DefWindowProc(WM_NCHITTEST, 0, l);
}

bool CWndPeer::HandleMouse(QEvent* pEvent, UINT message)
{
    CWnd* pWnd = Wnd();
    bool bCursor = pEvent->type() == QEvent::MouseMove || pEvent->type() == QEvent::Enter;
    if (!bCursor && !pWnd->FindMessageEntry(message)) return false;
    if (bCursor && !pWnd->FindMessageEntry(WM_SETCURSOR) && !pWnd->FindMessageEntry(message)) return false;
    // A transparent window (a plain static) lets the mouse through to its parent.
    LRESULT hit = HitTest(pEvent);
    if (hit == HTTRANSPARENT) return false;
    if (bCursor && pWnd->FindMessageEntry(WM_SETCURSOR)) {
        AfxTakeCursorSet(true);
        LRESULT handled = Dispatch(WM_SETCURSOR, WPARAM(m_hWnd), MAKELPARAM(WORD(short(hit)), WORD(WM_MOUSEMOVE)));
        HCURSOR h = AfxTakeCursorSet(true);
        if (handled && h)
            m_pWidget->setCursor(h->cursor);
        else if (m_class.hCursor)
            m_pWidget->setCursor(m_class.hCursor->cursor);
        else
            m_pWidget->unsetCursor();
    }
    if (pEvent->type() == QEvent::Enter || !pWnd->FindMessageEntry(message)) return false;
    auto* me = static_cast<QMouseEvent*>(pEvent);
    if (message != WM_MOUSEMOVE && me->button() != Qt::LeftButton) return false;
    bool bDefault = false;
    Dispatch(message, MouseFlags(me), MousePoint(me->position()), pEvent, m_pWidget, &bDefault);
    // A handled message goes no further, unless its handler passed it on to the default.
    if (!bDefault) pEvent->accept();
    return true;
}

// A text static whose colours are chosen in code paints as the system's does: it asks its parent
// (WM_CTLCOLORSTATIC, which the parent's default reflects to the control's own CtlColor) and
// draws its text with the DC so prepared. Without a handler, or with a null brush, the label
// paints itself.
bool CWndPeer::PaintStatic(QPaintEvent* pEvent)
{
    auto* pLabel = qobject_cast<QLabel*>(m_pWidget);
    if (!pLabel || !pLabel->pixmap().isNull()) return false;
    CWnd* pWnd = Wnd();
    CWnd* pParent = pWnd->GetParent();
    if (!pParent) return false;
    if (!pWnd->FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR) && !pParent->FindMessageEntry(WM_CTLCOLORSTATIC))
        return false;
    CDC dc;
    dc.Attach(AfxCreateWidgetDC(m_pWidget, pEvent->rect()));
    HWND hWnd = m_hWnd;
    auto hbr = reinterpret_cast<HBRUSH>(
        pParent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(hWnd)));
    if (!hbr || m_hWnd != hWnd) return false;
    QPainter* pPainter = AfxPainterOf(dc.GetSafeHdc());
    if (!pPainter) return true;
    // A system colour brush fills the background; the hollow one leaves the parent's showing.
    if (auto n = reinterpret_cast<std::uintptr_t>(hbr); n > 0 && n <= 64) {
        COLORREF cr = GetSysColor(int(n - 1));
        pPainter->fillRect(m_pWidget->rect(), QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    }
    int nMargin = pLabel->margin();
    QRect rc = pLabel->contentsRect().adjusted(nMargin, nMargin, -nMargin, -nMargin);
    int nFlags = int(QStyle::visualAlignment(pLabel->layoutDirection(), pLabel->alignment()));
    if (pLabel->wordWrap()) nFlags |= Qt::TextWordWrap;
    AfxDrawText(dc.GetSafeHdc(), rc, nFlags, pLabel->text());
    // A static that takes the keyboard shows where it is.
    if (pLabel->hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(pLabel);
        opt.rect = pLabel->rect();
        pLabel->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, pPainter, pLabel);
    }
    return true;
}

bool CWndPeer::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!m_hWnd || pWatched != m_pWidget) return false;
    CWnd* pWnd = Wnd();
    switch (pEvent->type()) {
    case QEvent::Paint:
        if (!pWnd->FindMessageEntry(WM_PAINT)) return PaintStatic(static_cast<QPaintEvent*>(pEvent));
        if (pWnd->FindMessageEntry(WM_ERASEBKGND)) Dispatch(WM_ERASEBKGND, 0, 0);
        Dispatch(WM_PAINT, 0, 0, pEvent, pWatched);
        return true;
    case QEvent::Resize:
        if (!pWnd->FindMessageEntry(WM_SIZE)) return false;
        {
            auto* re = static_cast<QResizeEvent*>(pEvent);
            Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(re->size().width()), WORD(re->size().height())), pEvent, pWatched);
        }
        return true;
    case QEvent::FocusIn:
        if (!pWnd->FindMessageEntry(WM_SETFOCUS)) return false;
        Dispatch(WM_SETFOCUS, 0, 0, pEvent, pWatched);
        return true;
    case QEvent::Close:
        // Whether and how the window ends is the window's own decision (WM_CLOSE), but a window
        // disabled by the modal window it owns hears of no close request at all.
        pEvent->ignore();
        if (!AfxRefusesClose(m_pWidget)) Dispatch(WM_CLOSE, 0, 0);
        return true;
    case QEvent::WindowActivate:
        AfxForwardActivation(m_pWidget);
        return false;
    case QEvent::MouseButtonPress:
        return HandleMouse(pEvent, WM_LBUTTONDOWN);
    case QEvent::MouseButtonRelease:
        return HandleMouse(pEvent, WM_LBUTTONUP);
    case QEvent::MouseButtonDblClick:
        return HandleMouse(pEvent, WM_LBUTTONDBLCLK);
    case QEvent::MouseMove:
        return HandleMouse(pEvent, WM_MOUSEMOVE);
    case QEvent::Enter:
        return HandleMouse(pEvent, WM_MOUSEMOVE);
    default:
        return false;
    }
}

QString CWndPeer::WidgetText(const QWidget* pWidget)
{
    if (auto* e = qobject_cast<const QLineEdit*>(pWidget)) return e->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(pWidget)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(pWidget)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(pWidget)) return l->text();
    if (pWidget->isWindow()) return pWidget->windowTitle();
    return QString();
}

void CWndPeer::SetWidgetText(QWidget* pWidget, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(pWidget)) e->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(pWidget)) b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(pWidget)) g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(pWidget)) l->setText(text);
    else if (pWidget->isWindow()) pWidget->setWindowTitle(text);
}

bool CWndPeer::ShowsText(const QWidget* pWidget)
{
    return qobject_cast<const QLineEdit*>(pWidget) || qobject_cast<const QAbstractButton*>(pWidget) ||
           qobject_cast<const QGroupBox*>(pWidget) || qobject_cast<const QLabel*>(pWidget) || pWidget->isWindow();
}
