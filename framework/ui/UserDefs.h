/*
 * Supplies the handle types and numeric constants that code written for the Windows interface
 * expects, plus two helpers that carry a resource number inside a string pointer. Nearly
 * everything here is a compile-time value. Some groups are single bits to be joined with |, others
 * are numbered alternatives that must be masked and compared whole, and the same bit can mean
 * different things for different kinds of window. A value is therefore only meaningful together
 * with the group it belongs to.
 */
#pragma once
// Window messages, styles, notification codes, command IDs and box flags, with their classic values.

#include "framework/core/Geometry.h"
#include "framework/core/Types.h"

// Handles of user-interface objects. Each is an opaque token owned by the framework.
struct HMENU__; using HMENU = HMENU__*;
// Each tag is a distinct incomplete type, so the compiler rejects a brush passed as an icon.
// HCURSOR is the same type as HICON and gets no such check, and HINSTANCE is void*, which accepts
// any object pointer.
struct HICON__; using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__; using HBRUSH = HBRUSH__*;
struct HFONT__; using HFONT = HFONT__*;
struct HDC__; using HDC = HDC__*;
struct HBITMAP__; using HBITMAP = HBITMAP__*;
struct HGDIOBJ__; using HGDIOBJ = HGDIOBJ__*;
struct HRGN__; using HRGN = HRGN__*;
using HINSTANCE = void*;
using INT_PTR = std::intptr_t;

// The result points at no text, so it must be tested with IS_INTRESOURCE before anything reads it
// as a string. An id above 0xFFFF would fail that test and be taken for a real pointer.
constexpr LPCWSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPCWSTR>(std::uintptr_t(id)); }
// 32649 >> 16 is 0, so it counts as a number; 0x12345678 >> 16 is 0x1234, so it counts as a
// string. A null pointer also gives TRUE and needs its own check.
inline BOOL IS_INTRESOURCE(LPCWSTR p) { return (std::uintptr_t(p) >> 16) == 0; }

// Window messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
// These seven requests must stay consecutive and in the order of the CTLCOLOR_ kinds, because the
// kind is found by subtraction: 0x0138 - 0x0132 = 6, which is CTLCOLOR_STATIC.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
// The highest of the requests; reflected, it becomes 0xBC00 + 0x0138 = 0xBD38, still below 0xC000,
// where registered window messages begin.
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_SETMESSAGESTRING = 0x0362;  // the frame's status-bar prompt
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
// Framework-private: a colour request reflected back to the control (parent's message + this).
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// WM_SIZE kinds, WM_SETICON kinds
constexpr UINT SIZE_RESTORED = 0;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// Hit-test codes
constexpr LRESULT HTERROR = -2;
// Negative, so a hit-test result must be kept in a signed type of full width to compare equal.
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;

// Mouse key flags
constexpr UINT MK_LBUTTON = 0x0001;

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Both bits of WS_BORDER and WS_DLGFRAME: 0x00800000 | 0x00400000 = 0x00C00000. A test for a
// caption has to be (style & WS_CAPTION) == WS_CAPTION, as a plain & is also true for a window
// with just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP. Which one is meant
// depends on the window: grouping and tab stops for a control in a dialog, title bar boxes for a
// framed window.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000; WS_OVERLAPPED adds nothing, being 0.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended styles belong in a separate word from the WS_ styles: 0x00020000 is WS_EX_STATICEDGE
// there but WS_GROUP in the ordinary one.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

// Dialog styles
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;

// Control styles
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
// A button's kind is a number in the low four bits, not a flag: 7 & BS_DEFPUSHBUTTON is nonzero,
// though a group box is no default button.
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD ES_LEFT = 0x0000;
// Low style bits are read per control class: 0x0080 is this in an edit box and SS_NOPREFIX in a
// static, just as 0x0100 is SS_NOTIFY in a static and CBS_SORT in a combo box.
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
// An alternative to the alignments, not a mix of them, although 3 equals SS_CENTER | SS_RIGHT.
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Contains the bit of CBS_DROPDOWN (3 & 2 is 2), so telling the two apart takes a comparison of
// both low bits.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD PBS_SMOOTH = 0x01;

// Frame and bar styles
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD CBRS_BOTTOM = 0x2000;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Show commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Notification codes
constexpr int CN_COMMAND = 0;
// Negative, so it cannot equal a notification code taken from the unsigned upper half of a
// WM_COMMAND parameter.
constexpr int CN_UPDATE_COMMAND_UI = -1;
// Equal to CN_COMMAND, so the code alone cannot tell a button click from a menu command.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;
// Has to be negative, since 0 is the index of the first item.
constexpr int CB_ERR = -1;

// Dialog and box results, standard command IDs
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// All bits set; cut to 16 bits it becomes 0xFFFF and no longer equals this constant.
constexpr UINT IDC_STATIC = UINT(-1);

// The framework's own command IDs and strings
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_APP_ABOUT = 0xE140;  // 57664
constexpr UINT ID_APP_EXIT = 0xE141;   // 57665
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;  // 59648
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;  // 59393
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;   // 57344
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001; // 57345

// Message box flags
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
// Splits a type into its parts. For MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, which is 0x0124,
// this mask gives 4, MB_ICONMASK gives 0x20 and MB_DEFMASK gives 0x100.
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
// Has the bits of MB_ICONHAND and MB_ICONQUESTION together, so an icon is recognised by comparing
// the whole masked value.
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;  // the second button (No of Yes/No) is the default
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;

// System colours
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_HOTLIGHT = 26;  // a hyperlink
// The desktop's colour of a visited hyperlink, which has no classic index.
constexpr int COLOR_HOTLIGHTVISITED = 0x100;

// Standard cursors
constexpr UINT IDC_ARROW_ID = 32512;
constexpr UINT IDC_HAND_ID = 32649;
// Inline, so all files that include this header share one variable; it holds a number in pointer
// form, not readable text.
inline LPCWSTR IDC_ARROW = MAKEINTRESOURCE(IDC_ARROW_ID);
inline LPCWSTR IDC_HAND = MAKEINTRESOURCE(IDC_HAND_ID);

// Menu flags
constexpr UINT MF_BYCOMMAND = 0x0000;
// The zero flags document intent but cannot be tested with &: an entry is enabled when MF_GRAYED
// and MF_DISABLED are both absent, and unchecked when MF_CHECKED is.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// Paint and redraw
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_UPDATENOW = 0x0100;

// Colour requests: WM_CTLCOLOR is the message a control's reflected CtlColor is mapped under;
// the control type is the parent's message minus WM_CTLCOLORMSGBOX.
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// Drawing: DrawText formats, background modes, region kinds, raster operation, stock objects
constexpr UINT DT_TOP = 0x0000;
// Left and top are both 0, so they apply when no other alignment bit is given.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
// Counts the terminating null, which leaves 31 characters for a face name.
constexpr int LF_FACESIZE = 32;

// Modules
using HMODULE = HINSTANCE;
