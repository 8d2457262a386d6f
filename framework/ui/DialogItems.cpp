#include "framework/ui/DialogItems.h"

#include "framework/ui/CDialogUnits.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/Icon.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/InstanceHandle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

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

QWidget* AfxCreateControlWidget(LPCWSTR pszClass, DWORD dwStyle, LPCWSTR pszItems, QWidget* pParent)
{
    const Qt::FocusPolicy tabFocus = (dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
    if (IsClass(pszClass, WC_BUTTON)) {
        if ((dwStyle & 0x0F) == BS_GROUPBOX) {
            auto* pGroup = new QGroupBox(pParent);
            pGroup->setFocusPolicy(Qt::NoFocus);
            return pGroup;
        }
        auto* pButton = new QPushButton(pParent);
        pButton->setFocusPolicy(tabFocus);
        pButton->setAutoDefault(true);
        pButton->setDefault((dwStyle & 0x0F) == BS_DEFPUSHBUTTON);
        QObject::connect(pButton, &QPushButton::clicked, pButton, [pButton] { NotifyParent(pButton, BN_CLICKED); });
        return pButton;
    }
    if (IsClass(pszClass, WC_STATIC)) {
        auto* pLabel = new QLabel(pParent);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setFocusPolicy(Qt::NoFocus);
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
        pEdit->setFrame(dwStyle & WS_BORDER);
        if (dwStyle & ES_NUMBER) pEdit->installEventFilter(new CDigitsOnlyFilter(pEdit));
        QObject::connect(pEdit, &QLineEdit::textChanged, pEdit, [pEdit] { NotifyParent(pEdit, EN_CHANGE); });
        return pEdit;
    }
    if (IsClass(pszClass, WC_COMBOBOX)) {
        auto* pCombo = new QComboBox(pParent);
        pCombo->setFocusPolicy(tabFocus);
        pCombo->setEditable((dwStyle & 0x03) == CBS_DROPDOWN);
        AddItems(pCombo, pszItems, dwStyle & CBS_SORT);
        return pCombo;
    }
    if (IsClass(pszClass, PROGRESS_CLASS)) {
        auto* pBar = new QProgressBar(pParent);
        pBar->setTextVisible(false);
        pBar->setFocusPolicy(Qt::NoFocus);
        return pBar;
    }
    return new QWidget(pParent);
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
    int nWidth = rc.Width(), nHeight = rc.Height();
    // A combo box's height in the template is that of its dropped-down list.
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) nHeight = pCombo->sizeHint().height();
    // An icon control takes the size of its icon.
    if (bIcon) nWidth = nHeight = kIconSize;
    pWidget->setGeometry(rc.left, rc.top, nWidth, nHeight);
    pWidget->setEnabled(!(cs.style & WS_DISABLED));
    pWidget->show();
    return pPeer->Handle();
}
