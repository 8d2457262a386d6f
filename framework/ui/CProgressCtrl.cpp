#include "framework/ui/CProgressCtrl.h"

#include "framework/ui/DialogItems.h"
#include "framework/ui/DialogTemplate.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QProgressBar>
#include <QVariant>

namespace {

// The range and position live on the widget, so that its accessibility interface can read them
// also when the bar paints itself and never shows them through the widget.
const char* const kLower = "afxLower";
const char* const kUpper = "afxUpper";
const char* const kPos = "afxPos";

QProgressBar* Bar(const CWnd* pWnd)
{
    return qobject_cast<QProgressBar*>(pWnd->GetPeerWidget());
}

int Value(const QObject* pBar, const char* pszName, int nDefault)
{
    QVariant v = pBar->property(pszName);
    return v.isValid() ? v.toInt() : nDefault;
}

// The percentage the bar stands for, truncated; -1 for an empty range.
int Percent(const QObject* pBar)
{
    const double dLower = Value(pBar, kLower, 0), dUpper = Value(pBar, kUpper, 100);
    if (!(dLower < dUpper)) return -1;
    return int((Value(pBar, kPos, 0) - dLower) / (dUpper - dLower) * 100.0);
}

// A screen reader hears a progress bar as a percentage, 0 to 100, whatever its range in blocks.
class CProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CProgressAccessible(QWidget* pWidget) : QAccessibleWidget(pWidget, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        const int nPercent = Percent(object());
        return nPercent < 0 ? QString() : QString::number(nPercent) + QLatin1Char('%');
    }
    QVariant currentValue() const override { return std::max(Percent(object()), 0); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* ProgressAccessibleFactory(const QString& strClass, QObject* pObject)
{
    if (strClass != QLatin1String("QProgressBar") || !pObject->isWidgetType()) return nullptr;
    return new CProgressAccessible(static_cast<QWidget*>(pObject));
}

void InstallAccessibleFactory()
{
    static const bool bInstalled = (QAccessible::installFactory(ProgressAccessibleFactory), true);
    (void)bInstalled;
}

// Stores one of the three values; a change of the percentage is told to assistive tools.
void Store(QProgressBar* pBar, const char* pszName, int nValue)
{
    const int nBefore = Percent(pBar);
    pBar->setProperty(pszName, nValue);
    const int nAfter = Percent(pBar);
    if (nAfter != nBefore && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(pBar, std::max(nAfter, 0));
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

QWidget* AfxCreateProgressWidget(QWidget* pParent)
{
    InstallAccessibleFactory();
    auto* pBar = new QProgressBar(pParent);
    pBar->setTextVisible(false);
    pBar->setFocusPolicy(Qt::NoFocus);
    return pBar;
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, PROGRESS_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CProgressCtrl::CreatePeerWidget(const CREATESTRUCT& cs, QWidget* pParent)
{
    return AfxCreateControlWidget(PROGRESS_CLASS, DWORD(cs.style), nullptr, pParent);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    QProgressBar* p = Bar(this);
    if (!p) return;
    Store(p, kLower, nLower);
    Store(p, kUpper, nUpper);
    // A bar that paints itself shows its own range; the widget's would only repaint it.
    if (!FindMessageEntry(WM_PAINT)) p->setRange(nLower, nUpper);
}

int CProgressCtrl::SetPos(int nPos)
{
    QProgressBar* p = Bar(this);
    if (!p) return 0;
    int nOld = GetPos();
    Store(p, kPos, nPos);
    if (!FindMessageEntry(WM_PAINT)) p->setValue(nPos);
    return nOld;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* p = Bar(this);
    return p ? Value(p, kPos, Value(p, kLower, 0)) : 0;
}
