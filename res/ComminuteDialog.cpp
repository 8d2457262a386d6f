// Dialog 130, "File Comminute": splitting a file into chips.

#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/ui/DialogTemplate.h"

namespace {

// Lays out the split dialog as constant data: a list of controls, a list of accessible names and
// hints, and a template that points to both with the window's own title, font and size. Nothing
// runs until the registration function at the end hands over the template's address. The controls'
// IDs tie the lists together, so an accessibility row must use the ID of a control in this dialog.
constexpr DWORD EDIT = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// Fields the program fills add ES_READONLY to EDIT, and the size field adds ES_NUMBER to take
// digits only. The unit list holds its choices in one literal split by \0. CBS_SORT keeps "K
// Bytes" at index 0 and "M Bytes" at 1, the order written here.
const AFX_DLGITEM g_items[] = {
    {WC_BUTTON, IDOK, u"Comminute", 80, 163, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {WC_BUTTON, IDCANCEL, u"Close", 146, 163, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {WC_BUTTON, IDC_GROUP_SOURCE, u"Source", 7, 16, 123, 111, BS_GROUPBOX},
    {WC_BUTTON, IDC_GROUP_DESTINATION, u"Destination", 139, 16, 130, 111, BS_GROUPBOX},
    {WC_STATIC, IDC_STATIC_SOURCE_PROMPT, u"Select Source File : ", 16, 44, 110, 16, SS_LEFT},
    {WC_EDIT, IDC_EDIT_SOURCE, u"", 17, 63, 96, 12, EDIT | ES_READONLY},
    {WC_BUTTON, IDC_BROWSE_SOURCE, u"...", 116, 64, 10, 10, BS_PUSHBUTTON | WS_TABSTOP},
    {WC_STATIC, IDC_STATIC_SIZE_PROMPT, u"Files Size:", 150, 45, 36, 10, SS_LEFT},
    {WC_EDIT, IDC_EDIT_CHIP_SIZE, u"", 197, 45, 22, 12, EDIT | ES_NUMBER},
    {WC_COMBOBOX, IDC_COMBO_UNIT, u"", 221, 45, 40, 30, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0,
     u"K Bytes\0M Bytes\0"},
    {WC_STATIC, IDC_STATIC_TOTAL_PROMPT, u"Files Total:", 150, 68, 41, 8, SS_LEFT},
    {WC_EDIT, IDC_EDIT_CHIP_COUNT, u"", 197, 68, 63, 12, EDIT | ES_NUMBER | ES_READONLY},
    {WC_STATIC, IDC_STATIC_FOLDER_PROMPT, u"Saved into Folder:", 150, 93, 97, 8, SS_LEFT},
    {WC_EDIT, IDC_EDIT_FOLDER, u"", 151, 104, 98, 12, EDIT | ES_READONLY},
    {WC_BUTTON, IDC_BROWSE_FOLDER, u"...", 251, 105, 10, 10, BS_PUSHBUTTON | WS_TABSTOP},
    {PROGRESS_CLASS, IDC_PROGRESS_COMMINUTE, u"", 7, 145, 262, 8, PBS_SMOOTH},
    {WC_STATIC, IDC_STATIC_PROGRESS_LINE, u"", 7, 154, 262, 8, SS_LEFT},
};

// The two "..." buttons say what they choose; the size field says its unit.
const AFX_DLGACCESS g_access[] = {
    {IDC_BROWSE_SOURCE, u"Browse for the file to split", nullptr, u"Browse for the file to split"},
    {IDC_BROWSE_FOLDER, u"Choose the destination folder", nullptr, u"Choose the destination folder"},
    {IDC_EDIT_CHIP_SIZE, nullptr, u"Size of each chip in MiB (M Bytes)", nullptr},
    {IDC_PROGRESS_COMMINUTE, u"Progress of the split", nullptr, nullptr},
};

// DS_SETFONT goes with the font name and size. The counts come from sizeof, 17 controls and 4
// access rows, so added rows are counted automatically.
const AFX_DLGTEMPLATE g_template = {
    IDD_COMMINUTE, u"File Comminute", u"System", 10, 276, 184,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    g_items, sizeof g_items / sizeof g_items[0], g_access, sizeof g_access / sizeof g_access[0],
};

}  // namespace

void RegisterComminuteDialog()
{
    AfxRegisterDialogTemplate(&g_template);
}
