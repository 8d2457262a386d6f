#pragma once
// Framework-internal: how a message box lays out its text and where it goes. Long lines wrap
// (a path breaks after its separators), the box stays on its screen and is centred on its owner.

#include <QString>

class QMessageBox;
class QWidget;

// The longest run of characters with no place to break, before one is made.
constexpr int AFX_BOX_LONGEST_RUN = 24;

// strText with invisible break opportunities (U+200B) after each "/" and inside every run longer
// than AFX_BOX_LONGEST_RUN; the text reads the same.
QString AfxBreakableBoxText(const QString& strText);

// Sets strText as the box's text, breakable, while assistive tools read it as given.
void AfxSetBoxText(QMessageBox& box, const QString& strText);

// Shows the box (at its final size) centred on pOwner's window, or on its screen when there is
// none, moved as far as needed to lie wholly on that screen's free area.
void AfxShowBoxPlaced(QMessageBox& box, QWidget* pOwner);
