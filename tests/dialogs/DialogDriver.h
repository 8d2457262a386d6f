#pragma once
// Drives the real split and merge dialogs in tests: runs them modally with a script from inside
// their loop, clicks and types into their widgets, pumps events while a worker runs, and sets the
// interface language the way start-up does.

#include "framework/testing/CMessageBoxResponder.h"
#include "framework/ui/CDialog.h"
#include "support/gui/GuiDriver.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

class QWidget;

// The control that has the dialog's focus, as a control ID (0 for none of its controls).
int FocusedID(const CWnd& dlg);
BOOL IsEnabled(const CWnd& dlg, int nID);

// A real click on a push button.
void Click(const CWnd& dlg, int nID);
// Key presses of each character into an edit, as typing does.
void Type(const CWnd& dlg, int nID, const QString& text);
// A real double-click of the left button at a point of a widget.
void DoubleClick(QWidget* pWidget, QPoint point);

// Loads res/Lang/<code>.lang from beside the test program into the application, as start-up does;
// nIndex is the row of the language table.
void UseLanguage(const char16_t* pszCode, int nIndex);
// No language file: every window keeps its template texts, every box the string table's.
void UseNoLanguage();

// What a percentage bar shows: filled up to its right end; or nothing but its empty colour (no
// fill and no text).
bool BarIsFull(const CWnd& bar);
bool BarIsBlank(const CWnd& bar);

// The texts of the recorded boxes, in order.
std::vector<CString> Texts(const CMessageBoxResponder& boxes);

CString Cs(const std::string& s);

// Lets failures show texts.
inline void PrintTo(const CString& s, std::ostream* os)
{
    *os << '"' << s.ToUtf8() << '"';
}
