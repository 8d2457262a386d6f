// Dialog 132, "File Merge": joining a chip set back into one file.

#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/ui/DialogTemplate.h"

namespace {

// Describes the merge dialog as constant data and registers it through one function. The template
// gathers the controls and their accessible names, and RegisterResources() reaches it only through
// that function, since the tables are local to this file. Names such as EDIT and g_items can
// therefore repeat those of the split dialog without a clash, though this EDIT also holds
// ES_READONLY, which makes every edit field here display-only.
constexpr DWORD EDIT = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;

// The source, folder and progress-line IDs are shared with the split dialog, so they identify a
// control only within its own dialog. The groups span 7 to 130 and 139 to 269 across, which leaves
// a gap of 9 units between them.
const AFX_DLGITEM g_items[] = {
    {WC_BUTTON, IDC_GROUP_MERGE_SOURCE, u"Source", 7, 7, 123, 95, BS_GROUPBOX},
    {WC_BUTTON, IDOK, u"Merge", 73, 141, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {WC_BUTTON, IDCANCEL, u"Close", 152, 141, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {WC_BUTTON, IDC_GROUP_MERGE_DESTINATION, u"Destination", 139, 7, 130, 96, BS_GROUPBOX},
    {WC_STATIC, IDC_STATIC_HEADER_PROMPT, u"Select Header Chip File(.DQK):", 15, 25, 110, 16, SS_LEFT},
    {WC_EDIT, IDC_EDIT_HEADER_CHIP, u"", 17, 41, 95, 12, EDIT},
    {WC_BUTTON, IDC_BROWSE_SOURCE, u"...", 115, 42, 10, 10, BS_PUSHBUTTON | WS_TABSTOP},
    {WC_STATIC, IDC_STATIC_CHIP_TOTAL_PROMPT, u"Chip Total:", 17, 84, 39, 8, SS_LEFT},
    {WC_EDIT, IDC_EDIT_CHIP_TOTAL, u"", 61, 83, 51, 12, EDIT | ES_NUMBER},
    // The folder's label comes just before its field, as a label does, so that it names the field.
    {WC_STATIC, IDC_STATIC_MERGE_FOLDER_PROMPT, u"Saved into Folder:", 148, 72, 97, 8, SS_LEFT},
    {WC_EDIT, IDC_EDIT_FOLDER, u"", 148, 83, 99, 12, EDIT},
    {WC_BUTTON, IDC_BROWSE_FOLDER, u"...", 251, 84, 10, 10, BS_PUSHBUTTON | WS_TABSTOP},
    {PROGRESS_CLASS, IDC_PROGRESS_MERGE, u"", 6, 122, 264, 8, PBS_SMOOTH | WS_BORDER},
    {WC_STATIC, IDC_STATIC_PROGRESS_LINE, u"", 6, 131, 264, 8, SS_LEFT},
    {WC_STATIC, IDC_STATIC_NAME_PROMPT, u"File Name:", 148, 24, 115, 8, SS_LEFT},
    {WC_EDIT, IDC_EDIT_FILE_NAME, u"", 148, 41, 103, 12, EDIT | ES_NUMBER},
};

// The two "..." buttons say what they choose.
const AFX_DLGACCESS g_access[] = {
    {IDC_BROWSE_SOURCE, u"Browse for the header chip (.DQK)", nullptr, u"Browse for the header chip (.DQK)"},
    {IDC_BROWSE_FOLDER, u"Choose the destination folder", nullptr, u"Choose the destination folder"},
    {IDC_PROGRESS_MERGE, u"Progress of the merge", nullptr, nullptr},
};

// Positions and sizes are in dialog units, which follow the font, so another font or size rescales
// the whole layout.
const AFX_DLGTEMPLATE g_template = {
    IDD_MERGE, u"File Merge", u"System", 10, 277, 162,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    g_items, sizeof g_items / sizeof g_items[0], g_access, sizeof g_access / sizeof g_access[0],
};

}  // namespace

void RegisterMergeDialog()
{
    AfxRegisterDialogTemplate(&g_template);
}
