/*
 * Gives Qt's accessibility layer its own interfaces for links, which can be pressed, and for group
 * boxes, which are related to the controls inside them. A factory, installed once, chooses the
 * interface by a property on the widget or by the class name. Marking a link therefore installs
 * the factory and sets the property before it drops an interface made earlier. Names, descriptions
 * and tooltips need no factory and go straight onto the widget.
 */
#include "framework/ui/Accessibility.h"

#include "framework/ui/CWndPeer.h"
#include "framework/ui/QtString.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

namespace {

const char* const kLinkRole = "afxAccessibleLink";

// Clicks a window as the mouse would, through its messages.
void Click(QWidget* pWidget)
{
    const HWND hWnd = CWndPeer::FromWidget(pWidget) ? CWndPeer::FromWidget(pWidget)->Handle() : nullptr;
    // QRect's right and bottom edges are inclusive, so a window of 100 x 20 is clicked at (49, 9).
    const QPoint pt = pWidget->rect().center();
    const LPARAM lPoint = MAKELPARAM(WORD(short(pt.x())), WORD(short(pt.y())));
    if (CWndPeer* p = CWndPeer::FromHandle(hWnd)) p->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    // The peer is looked up again by handle, because handling the press may have destroyed the
    // window.
    if (CWndPeer* p = CWndPeer::FromHandle(hWnd)) p->Dispatch(WM_LBUTTONUP, 0, lPoint);
}

class CLinkAccessible : public QAccessibleWidget {
public:
    explicit CLinkAccessible(QWidget* pWidget) : QAccessibleWidget(pWidget, QAccessible::Link)
    {
        addControllingSignal(QStringLiteral("linkActivated(QString)"));
    }

    QString text(QAccessible::Text t) const override
    {
        auto* pLabel = qobject_cast<QLabel*>(widget());
        // A name set explicitly wins over the label's text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && pLabel) return pLabel->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& strAction) override
    {
        if (strAction == pressAction()) Click(widget());
    }
};

// The controls whose rectangles lie inside a group box's, among its siblings.
class CGroupAccessible : public QAccessibleWidget {
public:
    explicit CGroupAccessible(QWidget* pWidget) : QAccessibleWidget(pWidget, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return qobject_cast<QGroupBox*>(widget())->title();
        return QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        // The siblings are searched only when the caller asks for label relations, and a box
        // without a parent has none.
        if (!(match & QAccessible::Labelled) || !widget()->parentWidget()) return rels;
        const QRect frame = widget()->geometry();
        for (QObject* pChild : widget()->parentWidget()->children()) {
            auto* w = qobject_cast<QWidget*>(pChild);
            // Both rectangles are in the parent's coordinates, and a control that sticks out of
            // the frame by one pixel is left out. Visibility is judged relative to the parent, so
            // controls count even while the dialog itself is hidden.
            if (!w || w == widget() || !w->isVisibleTo(w->parentWidget()) || !frame.contains(w->geometry())) continue;
            if (!CWndPeer::FromWidget(w)) continue;  // a border frame, not a control
            if (QAccessibleInterface* p = QAccessible::queryAccessibleInterface(w))
                rels.append({p, QAccessible::Labelled});
        }
        return rels;
    }
};

QAccessibleInterface* Factory(const QString& strClass, QObject* pObject)
{
    if (!pObject->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(pObject);
    // The property is tested before the class, so a marked widget becomes a link whatever its
    // type.
    if (w->property(kLinkRole).toBool()) return new CLinkAccessible(w);
    // Qt asks again with the name of each base class, so a class derived from QGroupBox gets this
    // interface too.
    if (strClass == QLatin1String("QGroupBox")) return new CGroupAccessible(w);
    // Null leaves the choice to Qt's other factories and its built-in interfaces.
    return nullptr;
}

void InstallFactory()
{
    // A static's initializer runs once, so both public entry points can call this freely without
    // adding the factory twice.
    static const bool bInstalled = (QAccessible::installFactory(Factory), true);
    (void)bInstalled;
}

QWidget* WidgetOf(HWND hWnd)
{
    CWndPeer* p = CWndPeer::FromHandle(hWnd);
    return p ? p->Widget() : nullptr;
}

}  // namespace

void AfxSetAccessibleText(HWND hWnd, LPCWSTR pszName, LPCWSTR pszDescription, LPCWSTR pszToolTip)
{
    QWidget* w = WidgetOf(hWnd);
    if (!w) return;
    if (pszName) w->setAccessibleName(QString::fromUtf16(pszName));
    // Unlike a null name or tooltip, a null description clears the one set before.
    w->setAccessibleDescription(pszDescription ? QString::fromUtf16(pszDescription) : QString());
    if (pszToolTip) w->setToolTip(QString::fromUtf16(pszToolTip));
}

void AfxSetAccessibleLink(HWND hWnd)
{
    QWidget* w = WidgetOf(hWnd);
    if (!w || w->property(kLinkRole).toBool()) return;
    InstallFactory();
    w->setProperty(kLinkRole, true);
    // An interface made before this one is dropped, so that the next query makes the link's.
    if (QAccessible::isActive()) {
        // This query creates an interface when there was none; with the property already set it
        // has the link role and is kept.
        QAccessibleInterface* pOld = QAccessible::queryAccessibleInterface(w);
        if (pOld && pOld->role() != QAccessible::Link) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pOld));
    }
}

void AfxInstallGroupAccessibility()
{
    InstallFactory();
}
