#include "framework/ui/DialogItems.h"

#include "framework/ui/Accessibility.h"
#include "framework/ui/CDialogUnits.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/Icon.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/SysColor.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>

namespace {

QPointer<QWidget> g_pClickedButton;

// The size a dialog shows an icon at, whatever the size of its control.
constexpr int kIconSize = 32;

bool IsClass(LPCWSTR pszClass, LPCWSTR pszName)
{
    return pszClass && QString::fromUtf16(pszClass).compare(QString::fromUtf16(pszName), Qt::CaseInsensitive) == 0;
}

// Sends WM_COMMAND with the control's ID and nCode to the window the control belongs to.
void NotifyParent(QWidget* pControl, UINT nCode)
{
    CWndPeer* pCtl = CWndPeer::FromWidget(pControl);
    CWndPeer* pParent = pCtl ? CWndPeer::FromWidget(pControl->parentWidget()) : nullptr;
    if (!pParent) return;
    pParent->Dispatch(WM_COMMAND, MAKEWPARAM(WORD(pCtl->m_nID), WORD(nCode)), reinterpret_cast<LPARAM>(pCtl->Handle()));
}

// An edit that takes digits only from the keyboard; a paste is not checked.
class CDigitsOnlyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(pEvent);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = ke->text();
        if (text.isEmpty() || !text[0].isPrint()) return false;
        for (QChar c : text)
            if (c < u'0' || c > u'9') return true;
        return false;
    }
};

// The one-pixel border that WS_BORDER puts around a control that has no frame of its own. It lies
// outside the control's client area, as a window border does, and follows the control about.
class CBorderFrame : public QFrame {
public:
    explicit CBorderFrame(QWidget* pControl) : QFrame(pControl->parentWidget()), m_pControl(pControl)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        const COLORREF cr = GetSysColor(COLOR_WINDOWFRAME);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        setPalette(pal);
        pControl->installEventFilter(this);
        QObject::connect(pControl, &QObject::destroyed, this, &QObject::deleteLater);
        Follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Follow()
    {
        setGeometry(m_pControl->geometry().adjusted(-1, -1, 1, 1));
        setVisible(m_pControl->isVisibleTo(parentWidget()));
        stackUnder(m_pControl);
    }

    QWidget* m_pControl;
};

// A static that is a tab stop can be reached with the keyboard; Space or Enter on it then does
// what a click does.
class CKeyClickFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(pEvent);
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (ke->key() != Qt::Key_Space && ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
        auto* pWidget = static_cast<QWidget*>(pWatched);
        CWndPeer* pPeer = CWndPeer::FromWidget(pWidget);
        if (!pPeer) return false;
        const QPoint pt = pWidget->rect().center();
        const LPARAM lPoint = MAKELPARAM(WORD(short(pt.x())), WORD(short(pt.y())));
        const HWND hWnd = pPeer->Handle();
        pPeer->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        if (CWndPeer::FromHandle(hWnd) == pPeer) pPeer->Dispatch(WM_LBUTTONUP, 0, lPoint);
        return true;
    }
};

void AddItems(QComboBox* pCombo, LPCWSTR pszItems, bool bSorted)
{
    for (LPCWSTR p = pszItems; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
        QString item = QString::fromUtf16(p);
        int i = pCombo->count();
        if (bSorted)
            while (i > 0 && QString::compare(pCombo->itemText(i - 1), item, Qt::CaseInsensitive) > 0) --i;
        pCombo->insertItem(i, item);
    }
    // A drop-down list starts with nothing selected.
    pCombo->setCurrentIndex(-1);
}

}  // namespace

QWidget* AfxClickedButton()
{
    return g_pClickedButton;
}

QWidget* AfxCreateControlWidget(LPCWSTR pszClass, DWORD dwStyle, LPCWSTR pszItems, QWidget* pParent)
{
    const Qt::FocusPolicy tabFocus = (dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
    if (IsClass(pszClass, WC_BUTTON)) {
        if ((dwStyle & 0x0F) == BS_GROUPBOX) {
            AfxInstallGroupAccessibility();
            auto* pGroup = new QGroupBox(pParent);
            pGroup->setFocusPolicy(Qt::NoFocus);
            return pGroup;
        }
        auto* pButton = new QPushButton(pParent);
        pButton->setFocusPolicy(tabFocus);
        pButton->setAutoDefault(true);
        pButton->setDefault((dwStyle & 0x0F) == BS_DEFPUSHBUTTON);
        QObject::connect(pButton, &QPushButton::clicked, pButton, [pButton] {
            QPointer<QWidget> pOuter = g_pClickedButton;
            g_pClickedButton = pButton;
            NotifyParent(pButton, BN_CLICKED);
            g_pClickedButton = pOuter;
        });
        return pButton;
    }
    if (IsClass(pszClass, WC_STATIC)) {
        auto* pLabel = new QLabel(pParent);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setFocusPolicy(tabFocus == Qt::StrongFocus ? Qt::StrongFocus : Qt::NoFocus);
        if (dwStyle & WS_TABSTOP) pLabel->installEventFilter(new CKeyClickFilter(pLabel));
        const DWORD dwType = dwStyle & 0x1F;
        Qt::Alignment align = dwType == SS_CENTER ? Qt::AlignHCenter : dwType == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        pLabel->setAlignment(align | Qt::AlignTop);
        // Left, centred and right texts wrap at word breaks; the simple kinds stay on one line.
        pLabel->setWordWrap(dwType == SS_LEFT || dwType == SS_CENTER || dwType == SS_RIGHT);
        return pLabel;
    }
    if (IsClass(pszClass, WC_EDIT)) {
        auto* pEdit = new QLineEdit(pParent);
        pEdit->setFocusPolicy(tabFocus);
        pEdit->setReadOnly(dwStyle & ES_READONLY);
        // A field only the program fills looks it: the dialog's face shows through it.
        if (dwStyle & ES_READONLY) {
            QPalette pal = pEdit->palette();
            pal.setBrush(QPalette::Base, pal.brush(QPalette::Window));
            pEdit->setPalette(pal);
        }
        pEdit->setFrame(dwStyle & WS_BORDER);
        if (dwStyle & ES_NUMBER) pEdit->installEventFilter(new CDigitsOnlyFilter(pEdit));
        // A read-only field is filled by the program, often with a path longer than it shows:
        // its whole text is its tooltip.
        const bool bReadOnly = dwStyle & ES_READONLY;
        QObject::connect(pEdit, &QLineEdit::textChanged, pEdit, [pEdit, bReadOnly](const QString& text) {
            if (bReadOnly) pEdit->setToolTip(text);
            NotifyParent(pEdit, EN_CHANGE);
        });
        return pEdit;
    }
    if (IsClass(pszClass, WC_COMBOBOX)) {
        auto* pCombo = new QComboBox(pParent);
        pCombo->setFocusPolicy(tabFocus);
        pCombo->setEditable((dwStyle & 0x03) == CBS_DROPDOWN);
        AddItems(pCombo, pszItems, dwStyle & CBS_SORT);
        return pCombo;
    }
    if (IsClass(pszClass, PROGRESS_CLASS)) return AfxCreateProgressWidget(pParent);
    return new QWidget(pParent);
}

void AfxDlgItemsScale(const AFX_DLGITEM* pItems, size_t nItems, const CDialogUnits& units, const QFont& font,
                      double& dScaleX, double& dScaleY)
{
    dScaleX = dScaleY = 1.0;
    for (size_t i = 0; i < nItems; ++i) {
        const AFX_DLGITEM& item = pItems[i];
        const bool bIcon = IsClass(item.pszClass, WC_STATIC) && (item.dwStyle & 0x1F) == SS_ICON;
        if (bIcon || !item.pszText) continue;
        std::unique_ptr<QWidget> pWidget(AfxCreateControlWidget(item.pszClass, WS_CHILD | item.dwStyle, item.pszItems, nullptr));
        pWidget->setFont(font);
        CWndPeer::SetWidgetText(pWidget.get(), AfxToQString(item.pszText));
        const CRect rc = units.MapRect(item.x, item.y, item.cx, item.cy);
        const QFontMetrics fm(font);
        QSize need;
        if (qobject_cast<QLineEdit*>(pWidget.get())) {
            need = QSize(0, pWidget->sizeHint().height());
        } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget.get())) {
            need = QSize(pCombo->sizeHint().width(), 0);  // its template height is its list's
        } else if (auto* pButton = qobject_cast<QPushButton*>(pWidget.get())) {
            need = QSize(fm.horizontalAdvance(pButton->text().remove(u'&')) + fm.averageCharWidth(),
                         pButton->sizeHint().height());
        } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget.get())) {
            if (pLabel->wordWrap()) need = QSize(0, pLabel->heightForWidth(rc.Width()));
            else need = QSize(fm.horizontalAdvance(pLabel->text()), fm.height());
        }
        if (rc.Width() > 0) dScaleX = std::max(dScaleX, double(need.width()) / rc.Width());
        if (rc.Height() > 0) dScaleY = std::max(dScaleY, double(need.height()) / rc.Height());
    }
}

HWND AfxCreateDlgItem(const AFX_DLGITEM& item, const CDialogUnits& units, CWnd* pDialog)
{
    QWidget* pDialogWidget = pDialog->GetPeerWidget();
    if (!pDialogWidget) return nullptr;
    CREATESTRUCT cs;
    cs.style = LONG(WS_CHILD | WS_VISIBLE | item.dwStyle);
    cs.dwExStyle = item.dwExStyle;
    cs.lpszClass = item.pszClass;
    cs.lpszName = item.pszText;
    cs.hwndParent = pDialog->GetSafeHwnd();
    cs.hMenu = reinterpret_cast<HMENU>(std::uintptr_t(item.nID));
    // An icon static names its icon resource where others have their text.
    const bool bIcon = IsClass(item.pszClass, WC_STATIC) && (item.dwStyle & 0x1F) == SS_ICON;
    if (bIcon) cs.lpszName = nullptr;

    QWidget* pWidget = AfxCreateControlWidget(item.pszClass, DWORD(cs.style), item.pszItems, pDialogWidget);
    auto* pPeer = new CWndPeer(pWidget, cs, AfxLookupWndClass(nullptr));
    if (bIcon) {
        if (HICON hIcon = LoadIconW(AfxGetInstanceHandle(), item.pszText))
            static_cast<QLabel*>(pWidget)->setPixmap(hIcon->icon.pixmap(kIconSize, kIconSize));
    } else {
        // A control says nothing of the text it is created with.
        QSignalBlocker quiet(pWidget);
        if (item.pszText) CWndPeer::SetWidgetText(pWidget, AfxToQString(item.pszText));
    }
    // The thin sunken border of a static edge.
    if (auto* pFrame = qobject_cast<QFrame*>(pWidget); pFrame && (item.dwExStyle & WS_EX_STATICEDGE)) {
        pFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pFrame->setLineWidth(1);
    }
    CRect rc = units.MapRect(item.x, item.y, item.cx, item.cy);
    // An edit draws WS_BORDER as its own frame; on other controls it takes a pixel off each side.
    const bool bBorder = (item.dwStyle & WS_BORDER) && !qobject_cast<QLineEdit*>(pWidget);
    if (bBorder) rc = CRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
    int nWidth = rc.Width(), nHeight = rc.Height();
    // A combo box's height in the template is that of its dropped-down list.
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) nHeight = pCombo->sizeHint().height();
    // An icon control takes the size of its icon.
    if (bIcon) nWidth = nHeight = kIconSize;
    pWidget->setGeometry(rc.left, rc.top, nWidth, nHeight);
    pWidget->setEnabled(!(cs.style & WS_DISABLED));
    pWidget->show();
    if (bBorder) new CBorderFrame(pWidget);
    return pPeer->Handle();
}

void AfxLabelDlgItem(const AFX_DLGITEM& previous, HWND hPrevious, const AFX_DLGITEM& item, HWND hItem)
{
    if (IsClass(item.pszClass, WC_BUTTON) || IsClass(item.pszClass, WC_STATIC)) return;
    const DWORD dwType = previous.dwStyle & 0x1F;
    const bool bTextStatic = IsClass(previous.pszClass, WC_STATIC) &&
                             (dwType <= SS_RIGHT || dwType == SS_SIMPLE || dwType == SS_LEFTNOWORDWRAP);
    CWndPeer* pLabelPeer = CWndPeer::FromHandle(hPrevious);
    CWndPeer* pItemPeer = CWndPeer::FromHandle(hItem);
    if (!bTextStatic || !pLabelPeer || !pItemPeer) return;
    // Qt's accessibility reads a label's buddy's name from the label, and relates the two.
    if (auto* pLabel = qobject_cast<QLabel*>(pLabelPeer->Widget())) pLabel->setBuddy(pItemPeer->Widget());
}
