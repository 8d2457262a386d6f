#pragma once
// Framework-internal: the bridge between one window handle and its Qt widget. It owns the
// handle, keeps the window's styles and text, turns the widget's Qt events into messages for the
// attached CWnd, and delivers messages posted from other threads on the widget's thread.

#include "framework/core/CHeadlessTarget.h"
#include "framework/core/WindowHandle.h"
#include "framework/ui/CWnd.h"
#include "framework/ui/QtString.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

class CFileException;
class QEvent;
class QPaintEvent;
class QWidget;

// The attributes a window takes from its registered class.
struct AFX_WNDCLASS_INFO {
    UINT nClassStyle = 0;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    HICON hIcon = nullptr;
};

class CWndPeer : public QObject, public CMessageSink {
public:
    CWndPeer(QWidget* pWidget, const CREATESTRUCT& cs, const AFX_WNDCLASS_INFO& cls);
    ~CWndPeer() override;

    static CWndPeer* FromHandle(HWND hWnd);
    static CWndPeer* FromWidget(const QWidget* pWidget);

    HWND Handle() const { return m_hWnd; }
    QWidget* Widget() const { return m_pWidget; }
    CWnd* Permanent() const { return m_pPermanent; }
    CWnd* Wnd();  // the permanent object, else the temporary one
    void Attach(CWnd* pWnd);
    // Lets go of the attached object; with bNotify it hears of the window's end (PostNcDestroy).
    void DetachPermanent(bool bNotify = true);
    // Ends the window at once: children first, handles dead, PostNcDestroy called; the widget
    // itself is deleted later, when no event of it is being handled any more.
    void Destroy();
    BOOL IsDestroyed() const { return m_hWnd == nullptr; }

    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    UINT m_nID = 0;
    CString m_strText;
    AFX_WNDCLASS_INFO m_class;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    HFONT m_hFont = nullptr;
    HFONT m_hOwnFont = nullptr;  // made by WM_GETFONT for the widget's own font; ours to delete
    HMENU m_hMenu = nullptr;  // the menu bar (SetMenu)

    // Sends a message to the attached window with the current-message context set, so that
    // Default() inside the handler can run the Qt default handling of pEvent.
    // *pbDefaultDone tells whether the handler passed the event on to that default handling.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, QEvent* pEvent = nullptr,
                     QObject* pReceiver = nullptr, bool* pbDefaultDone = nullptr);

    void QueueMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The window's timers (CWnd::SetTimer), by the caller's ID.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // The widget's own text and setting it (button caption, edit text, title of a window).
    static QString WidgetText(const QWidget* pWidget);
    static void SetWidgetText(QWidget* pWidget, const QString& text);
    static bool ShowsText(const QWidget* pWidget);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    bool HandleMouse(QEvent* pEvent, UINT message);
    bool PaintStatic(QPaintEvent* pEvent);
    LRESULT HitTest(QEvent* pEvent);

    HWND m_hWnd = nullptr;
    QWidget* m_pWidget;
    CWnd* m_pPermanent = nullptr;
    std::unique_ptr<CWnd> m_pTemporary;
    std::mutex m_queueLock;
    std::deque<CPostedMessage> m_queue;  // posted, not yet handled
    bool m_bWakePending = false;         // a wake-up is posted, or the linger timer runs
    int m_nLingerTimer = 0;
    std::map<UINT_PTR, int> m_timers;    // the caller's ID to Qt's
};

// The message being handled now on this thread, for Default() and CPaintDC.
struct AFX_CURRENT_MSG {
    CWnd* pWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QEvent* pEvent;       // the Qt event behind the message, when it came from one
    QObject* pReceiver;   // the object that event was sent to
    bool bDefaultDone;
    AFX_CURRENT_MSG* pPrev;
};
AFX_CURRENT_MSG* AfxGetCurrentMessage();

// What a window's events mean beyond the window, which the application decides: the end of a
// window (the application's loop ends with its main window) and a file error that leaves a
// message handler (the application reports it). CWinApp installs both; without them a window
// just ends and the error goes no further.
struct AFX_WND_HOOKS {
    void (*pfnWindowEnded)(CWnd* pWnd) = nullptr;   // its handle gone, before PostNcDestroy
    void (*pfnFileError)(const CFileException& e) = nullptr;
};
void AfxSetWndHooks(const AFX_WND_HOOKS& hooks);

// Registered window classes (AfxRegisterWndClass); null name or unknown name gives defaults.
AFX_WNDCLASS_INFO AfxLookupWndClass(LPCWSTR lpszClassName);
