#pragma once
// Framework-internal: the Qt widgets behind the standard controls, and the controls of a dialog
// template. A push button reports BN_CLICKED and an edit EN_CHANGE (also when its text is set) to
// its parent window through WM_COMMAND, sent at once.

#include "framework/ui/CWnd.h"
#include "framework/ui/DialogTemplate.h"

class CDialogUnits;
class QFont;
class QWidget;

// The widget for a control of window class pszClass with styles dwStyle: a QPushButton (a default
// one for BS_DEFPUSHBUTTON), a QGroupBox for BS_GROUPBOX, a QLabel with plain text, a QLineEdit
// (ES_READONLY; ES_NUMBER turns away typed non-digits but lets pasted text in), a QComboBox
// holding pszItems (sorted for CBS_SORT, nothing selected), a QProgressBar; a plain QWidget for
// any other class.
QWidget* AfxCreateControlWidget(LPCWSTR pszClass, DWORD dwStyle, LPCWSTR pszItems, QWidget* pParent);

// The push button whose click is being handled, or null.
QWidget* AfxClickedButton();

// The widget of a progress bar: a QProgressBar without text, read by assistive tools as the
// percentage of its range (CProgressCtrl keeps that range and position).
QWidget* AfxCreateProgressWidget(QWidget* pParent);

// How much larger than dialog units make them the template's controls need to be, across and
// down, so that under the current style and font none clips its text: 1 when they fit. An edit
// or a combo box needs its style's size hint, a push button room for its text, a one-line static
// the width of its text and a wrapping one the height of its lines.
void AfxDlgItemsScale(const AFX_DLGITEM* pItems, size_t nItems, const CDialogUnits& units, const QFont& font,
                      double& dScaleX, double& dScaleY);

// Creates one template control as a child window of pDialog, positioned in dialog units. No
// object is attached to it: CWnd::FromHandle gives a temporary one until DDX_Control binds one.
// An SS_ICON static has MAKEINTRESOURCE of an icon resource as its text and shows that icon at
// the standard icon size (the control takes that size); WS_EX_STATICEDGE gives a static a thin
// sunken border.
HWND AfxCreateDlgItem(const AFX_DLGITEM& item, const CDialogUnits& units, CWnd* pDialog);

// A control that shows no text of its own (an edit, a combo box, a progress bar) is named, for
// the accessibility tree, by the text static just before it in the template, as the platform's
// accessibility layer names it; the name follows that static's text.
void AfxLabelDlgItem(const AFX_DLGITEM& previous, HWND hPrevious, const AFX_DLGITEM& item, HWND hItem);
