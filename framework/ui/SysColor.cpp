/*
 * Maps a classic colour index to a role in the application's palette, which is read afresh on each
 * call, so a changed palette shows in the next answer. An index without a case gets the window
 * background colour.
 */
#include "framework/ui/SysColor.h"

#include <QApplication>
#include <QPalette>

COLORREF GetSysColor(int nIndex)
{
    QPalette pal = QApplication::palette();
    QColor c;
    switch (nIndex) {
    case COLOR_WINDOW: c = pal.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: c = pal.color(QPalette::Text); break;
    case COLOR_WINDOWFRAME: c = pal.color(QPalette::WindowText); break;
    case COLOR_HIGHLIGHT: c = pal.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = pal.color(QPalette::HighlightedText); break;
    // The face of dialogs and of their buttons alike.
    case COLOR_BTNFACE: c = pal.color(QPalette::Window); break;
    case COLOR_BTNTEXT: c = pal.color(QPalette::ButtonText); break;
    // Grey text is the ordinary text role taken from the disabled group; the other cases use the
    // palette's current group.
    case COLOR_GRAYTEXT: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_HOTLIGHT: c = pal.color(QPalette::Link); break;
    case COLOR_HOTLIGHTVISITED: c = pal.color(QPalette::LinkVisited); break;
    default: c = pal.color(QPalette::Window); break;
    }
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}
