// The string table: captions, status-bar prompts and message texts.

#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/core/StringTable.h"
#include "framework/ui/UserDefs.h"

namespace {

// Holds the program's built-in English texts, each paired with the numeric ID by which other code
// asks for it, and hands the whole table to the framework in one call. RegisterResources() makes
// that call before it registers the menus, icons and dialogs. Some IDs do double duty: a menu
// command's ID also finds its status-bar prompt, and the frame's ID finds its title here as well
// as its menu and icon elsewhere.
const AFX_STRING_ENTRY g_strings[] = {
    {IDR_MAINFRAME, u"Tarvex for File"},
    {AFX_IDS_APP_TITLE, u"Tarvex"},
    {AFX_IDS_IDLEMESSAGE, u"Ready"},
    {ID_INDICATOR_CAPS, u"CAP"},
    {ID_INDICATOR_NUM, u"NUM"},
    {ID_INDICATOR_SCRL, u"SCRL"},

    {ID_FILE_COMMINUTE, u"Comminute a big file into several chip ones"},
    {ID_FILE_MERGE, u"Merge all chip files into a big one"},
    {ID_APP_ABOUT, u"Display program information, version number and copyright"},
    {ID_APP_EXIT, u"Quit the application"},
    {ID_LANG_ENG, u"Set Language for UI to English"},
    {ID_LANG_CHS, u"Set Language for UI to Simplified Chinese"},
    {ID_LANG_CHT, u"Set Language for UI to Traditional Chinese"},
    {ID_LANG_JAP, u"Set Language for UI to Japanese"},

    // The "\b" of 61204 is a backslash and a b, shown as they stand.
    {IDP_SOURCE_SMALLER_THAN_CHIP, u"The source file is less than cmnt size!\\bYou needn't comminute it at all."},
    {IDP_TOO_MANY_CHIPS, u"The destination files are too many(>100)!"},
    {IDP_COMMINUTE_FINISHED, u"The File Comminuting is Finished!"},
    {IDP_SELECT_SOURCE, u"Please select the source file!"},
    {IDP_SELECT_FOLDER, u"Please select folder for destination file(s)!"},
    {IDP_INVALID_CHIP_SIZE, u"Invalid file size!"},
    {IDP_MERGE_FINISHED, u"The File Merging is Finished!"},
    {IDP_BAD_HEADER_CHIP, u"The header chip file is bad!"},
    {IDP_MERGE_CANCELED, u"The File Merging is canceled!"},
    {IDP_CONFIRM_CANCEL_MERGE, u"Are you sure to cancel this File Merging?"},
    {IDP_OPEN_CHIP_FAILED, u"Open chip file error!"},
    {IDP_CONFIRM_CANCEL_COMMINUTE, u"Are you sure to cancel this File Comminuting?"},
    {IDP_COMMINUTE_CANCELED, u"The File Comminuting is canceled!"},
    {IDP_OPEN_SOURCE_FAILED, u"Open the big source file error!"},

    {IDP_PATH_TOO_LONG, u"The path is too long for this system:\n%s"},
    {IDP_WORKER_NOT_STARTED, u"The copying could not be started: the system has no resources left for it."},
    {IDP_COMMINUTE_IO_FAILED, u"The File Comminuting has failed:\n%s"},
    {IDP_MERGE_IO_FAILED, u"The File Merging has failed:\n%s"},
    {IDP_NOT_REGULAR_FILE, u"This is a folder or a device, not a regular file:\n%s"},
    {IDP_CHIP_WRONG_SIZE, u"The chip file does not fit its set, its size is wrong:\n%s"},
    {IDP_PARTIAL_OUTPUT_KEPT, u"What was merged so far is kept in:\n%s"},
    {IDP_NAME_TOO_LONG, u"The file names this would make are longer than the destination's file system allows:\n%s"},
    {IDP_CHIP_DOES_NOT_MATCH, u"The chip does not match its checksum in the list beside it, so nothing was replaced:\n%s\n%s"},
    {IDP_JOIN_DOES_NOT_MATCH, u"The chips joined do not match the checksum of the whole file in the list beside them, so nothing was replaced:\n%s\n%s"},
    {IDP_WORKER_STILL_ALIVE, u"The last copying has not stopped yet! Please wait a moment and try again."},
    {IDP_DROP_ONE_FILE, u"Please drop one file at a time."},
    {IDP_DROP_NOT_A_FILE, u"Please drop a file, not a folder."},
    {IDP_CONFIRM_REPLACE, u"%s already exists. Replace it?"},
    {IDP_RUN_UNEXPECTED_ERROR, u"The copy stopped on an unexpected error."},
    {IDP_NO_COPY_BUFFER, u"Not enough memory for the copy buffer."},
    {IDP_NO_CHIPS_TO_MERGE, u"There are no chips to merge into %s."},
    {IDP_CHIP_CHANGED, u"%s changed while it was being merged."},
    {IDP_SOURCE_CHANGED, u"%s changed while it was being split."},
    {IDP_PLAN_DOES_NOT_FIT, u"The chip count and chip size do not fit the size of %s."},
    {IDP_CHIP_REPLACED, u"%s was replaced while the set was being written."},
    {IDP_NO_RECOVERY_MEMORY, u"Not enough memory for the stripes of the recovery chips."},
    {IDP_NO_RECOVERY_THREAD, u"No thread could be started for the recovery chips."},
    {IDP_NO_SHA256, u"SHA-256 is not available."},
    {IDP_CHECKSUMS_NOT_FINISHED, u"The checksums were not finished."},
    {IDP_CHECKSUM_LIBRARY_FAILED, u"The checksum library failed."},
    {IDP_CHECKSUMS_UNEXPECTED_ERROR, u"The checksums stopped on an unexpected error."},
    {IDP_CHIP_ENDED_EARLY, u"%s ended before its last byte."},
    {IDP_OUTPUT_NAME_NOT_DURABLE, u"%s is the new, complete file, but its name may not be on the disk yet:\n%s"},
    {IDP_PIECES_SIZE_MISMATCH, u"The pieces joined do not have the size that %s gives, so nothing was replaced."},
    {IDP_PIECES_CRC_MISMATCH, u"The pieces joined do not match the CRC-32 in %s, so nothing was replaced."},
    {IDS_REASON_NO_SPACE, u"No space left on device"},
    {IDS_REASON_QUOTA, u"Disk quota exceeded"},
    {IDS_REASON_FILE_TOO_LARGE, u"File too large"},
    {IDS_REASON_IO_ERROR, u"Input/output error"},
    {IDS_REASON_PERMISSION_DENIED, u"Permission denied"},
    {IDS_REASON_NOT_PERMITTED, u"Operation not permitted"},
    {IDS_REASON_READ_ONLY_FS, u"Read-only file system"},
    {IDS_REASON_NO_SUCH_FILE, u"No such file or directory"},
    {IDS_REASON_NOT_A_DIRECTORY, u"Not a directory"},
    {IDS_REASON_IS_A_DIRECTORY, u"Is a directory"},
    {IDS_REASON_FILE_EXISTS, u"File exists"},
    {IDS_REASON_TOO_MANY_LINKS, u"Too many levels of symbolic links"},
    {IDS_REASON_NAME_TOO_LONG, u"File name too long"},
    {IDS_REASON_TOO_MANY_OPEN, u"Too many open files"},
    {IDS_REASON_TOO_MANY_OPEN_IN_SYSTEM, u"Too many open files in system"},
    {IDS_REASON_BUSY, u"Device or resource busy"},
    {IDS_REASON_TEXT_FILE_BUSY, u"Text file busy"},
    {IDS_REASON_NO_SUCH_DEVICE, u"No such device or address"},
    {IDS_REASON_TRY_AGAIN, u"Resource temporarily unavailable"},
    {IDS_REASON_INVALID_ARGUMENT, u"Invalid argument"},
    {IDS_REASON_BAD_DESCRIPTOR, u"Bad file descriptor"},
    {IDS_REASON_NO_MEMORY, u"Cannot allocate memory"},
    {IDP_ALREADY_RUNNING, u"An instance of Tarvex for File has been running!"},
    {IDP_LANG_FILE_FAILED, u"Failed to read lang file!"},
    {IDS_PROGRESS_BYTES, u"%s of %s"},
    {IDS_PROGRESS_SPEED, u"%s/s"},
    {IDS_PROGRESS_LEFT, u"%s left"},
    {IDS_PROGRESS_CHIP, u"chip %s of %s"},
    {IDP_MERGE_REBUILT, u"These chips were missing or damaged and were rebuilt from the recovery chips before the join:\n%s"},
    {IDP_DAMAGED_KEPT, u"The damaged originals were kept as:\n%s"},
    {IDP_RECOVERY_TOO_FEW, u"The file was not merged and nothing was written: too few recovery chips are good to rebuild the chips that are missing or damaged.\nMissing or damaged:\n%s\nGood recovery chips: %s of %s"},
    {IDP_RECOVERY_TWO_SETS, u"The file was not merged and nothing was written: the recovery chips beside the set do not agree.\n%s"},
    {IDP_REBUILD_FAILED, u"The chips could not be rebuilt from the recovery chips, so the file was not merged:\n%s"},
    {IDP_CHIP_DOES_NOT_MATCH_RECOVERY, u"The chip does not match its digest in the recovery chips, so nothing was replaced:\n%s"},
    {IDS_REBUILD_LINE, u"Checking the chips by the recovery chips and rebuilding any that are missing or damaged"},
};

}  // namespace

// The table has internal linkage, so this function is the way other files get it registered. It
// has no guard of its own against a second call; the static flag in RegisterResources() keeps the
// normal path to one. Texts are found by ID only after this has run, so code that needs a message
// must come after RegisterResources().
void RegisterStringTable()
{
    // The table goes over as a pointer with a row count, because an array passed this way loses
    // its length. Dividing the size of the array by the size of one row gives that count at
    // compile time, so a new row needs no number changed here. This works only while g_strings is
    // a true array in this file; with a pointer the division would no longer give the number of
    // rows.
    AfxRegisterStringTable(g_strings, sizeof g_strings / sizeof g_strings[0]);
}
