#pragma once
// Helpers for the control tests: a shown top-level host window, pictures of widgets, pixels as
// COLORREF values, and a count of the paints a widget gets.

#include "framework/ui/CStatic.h"
#include "framework/ui/CWnd.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

inline COLORREF PixelAt(const QImage& img, int x, int y)
{
    QRgb c = img.pixel(x, y);
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

inline QImage Picture(CWnd& wnd)
{
    return wnd.GetPeerWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline void PumpEvents()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Counts the paint events that reach a widget.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* pWidget) : QObject(pWidget) { pWidget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) ++m_nPaints;
        return false;
    }
};

// A shown top-level window that the controls live in.
class CHostWnd : public CWnd {
public:
    explicit CHostWnd(int cx = 340, int cy = 80)
    {
        CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy), nullptr, 0);
        PumpEvents();
    }
    ~CHostWnd() override
    {
        if (m_hWnd) DestroyWindow();
    }
};

// A control made by someone else, as a dialog template's are: no object stays attached to it.
template <class TControl, class... Args>
HWND MakeForeignControl(Args&&... args)
{
    TControl ctl;
    if (!ctl.Create(std::forward<Args>(args)...)) return nullptr;
    return ctl.UnsubclassWindow();
}
