#pragma once
// Resource IDs: menus, icons, dialogs, controls, commands and strings.

// Menu 128, icon 128 and string 128 share the frame's ID.
#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDD_COMMINUTE 130
#define IDD_MERGE 132

// Commands
#define ID_FILE_COMMINUTE 32771
#define ID_FILE_MERGE 32772
#define ID_LANG_ENG 61215
#define ID_LANG_CHS 61216
#define ID_LANG_CHT 61217
#define ID_LANG_JAP 61218
// The Setting menu's items beside the language submenu: the list beside a split set, and the
// number of recovery chips a split writes.
#define ID_SETTING_CHECKSUM_LIST 61224
#define ID_RECOVERY_NONE 61225
#define ID_RECOVERY_1 61226
#define ID_RECOVERY_2 61227
#define ID_RECOVERY_4 61228

// Controls of the split (130) and merge (132) dialogs
#define IDC_EDIT_SOURCE 1000       // split: source path
#define IDC_BROWSE_SOURCE 1001     // split: "..." of the source; merge: "..." of the header chip
#define IDC_EDIT_CHIP_SIZE 1002
#define IDC_EDIT_CHIP_COUNT 1005
#define IDC_EDIT_FOLDER 1006
#define IDC_BROWSE_FOLDER 1007
#define IDC_PROGRESS_COMMINUTE 1008
#define IDC_EDIT_FILE_NAME 1009
#define IDC_COMBO_UNIT 1010
#define IDC_EDIT_HEADER_CHIP 1011
#define IDC_EDIT_CHIP_TOTAL 1012
#define IDC_PROGRESS_MERGE 1013
#define IDC_STATIC_PROGRESS_LINE 1014  // both: bytes, speed, time left and chip under the bar
#define IDC_GROUP_SOURCE 1016
#define IDC_GROUP_DESTINATION 1017
#define IDC_STATIC_SOURCE_PROMPT 1018
#define IDC_STATIC_SIZE_PROMPT 1019
#define IDC_STATIC_TOTAL_PROMPT 1020
#define IDC_STATIC_FOLDER_PROMPT 1021
#define IDC_STATIC_HEADER_PROMPT 1022
#define IDC_STATIC_CHIP_TOTAL_PROMPT 1023
#define IDC_STATIC_MERGE_FOLDER_PROMPT 1024
#define IDC_STATIC_NAME_PROMPT 1025
#define IDC_GROUP_MERGE_DESTINATION 1026
#define IDC_GROUP_MERGE_SOURCE 1027
// About box
#define IDC_CONTACT_LINK 1030
#define IDC_DESCRIPTION 1031

// Messages
#define IDP_SOURCE_SMALLER_THAN_CHIP 61204
#define IDP_TOO_MANY_CHIPS 61205
#define IDP_COMMINUTE_FINISHED 61206
#define IDP_SELECT_SOURCE 61207
#define IDP_SELECT_FOLDER 61208
#define IDP_INVALID_CHIP_SIZE 61209
#define IDP_MERGE_FINISHED 61210
#define IDP_BAD_HEADER_CHIP 61211
#define IDP_MERGE_CANCELED 61213
#define IDP_CONFIRM_CANCEL_MERGE 61219
#define IDP_OPEN_CHIP_FAILED 61220
#define IDP_CONFIRM_CANCEL_COMMINUTE 61221
#define IDP_COMMINUTE_CANCELED 61222
#define IDP_OPEN_SOURCE_FAILED 61223
// Our own, for the cases with no message of their own: each holds one %s.
#define IDP_PATH_TOO_LONG 61230
#define IDP_WORKER_NOT_STARTED 61231
#define IDP_COMMINUTE_IO_FAILED 61232
#define IDP_MERGE_IO_FAILED 61233
#define IDP_NOT_REGULAR_FILE 61234
#define IDP_CHIP_WRONG_SIZE 61235
#define IDP_WORKER_STILL_ALIVE 61236
#define IDP_PARTIAL_OUTPUT_KEPT 61237
#define IDP_NAME_TOO_LONG 61238
#define IDP_DROP_ONE_FILE 61240
#define IDP_DROP_NOT_A_FILE 61241
#define IDP_CONFIRM_REPLACE 61242
#define IDP_CHIP_DOES_NOT_MATCH 61243
#define IDP_JOIN_DOES_NOT_MATCH 61244
// The workers' failures other than a file's own: chips/ stores the ID and its inserts, each
// front end words them. Each %s is a file name but where a comment says otherwise.
#define IDP_RUN_UNEXPECTED_ERROR 61340
#define IDP_NO_COPY_BUFFER 61341
#define IDP_NO_CHIPS_TO_MERGE 61342
#define IDP_CHIP_CHANGED 61343
#define IDP_SOURCE_CHANGED 61344
#define IDP_PLAN_DOES_NOT_FIT 61345
#define IDP_CHIP_REPLACED 61346
#define IDP_NO_RECOVERY_MEMORY 61347
#define IDP_NO_RECOVERY_THREAD 61348
#define IDP_NO_SHA256 61349
#define IDP_CHECKSUMS_NOT_FINISHED 61350
#define IDP_CHECKSUM_LIBRARY_FAILED 61351
#define IDP_CHECKSUMS_UNEXPECTED_ERROR 61352
#define IDP_CHIP_ENDED_EARLY 61353
// The joined file, then the file failure that left its name unsure.
#define IDP_OUTPUT_NAME_NOT_DURABLE 61354
// Another tool's numbered pieces, joined, that their sidecar refuses; %s is the sidecar.
#define IDP_PIECES_SIZE_MISMATCH 61377
#define IDP_PIECES_CRC_MISMATCH 61378
// The system's reasons for a file error, as the dialogs give them after the sentence; an errno
// that has none here keeps the system's own English words.
#define IDS_REASON_NO_SPACE 61355
#define IDS_REASON_QUOTA 61356
#define IDS_REASON_FILE_TOO_LARGE 61357
#define IDS_REASON_IO_ERROR 61358
#define IDS_REASON_PERMISSION_DENIED 61359
#define IDS_REASON_NOT_PERMITTED 61360
#define IDS_REASON_READ_ONLY_FS 61361
#define IDS_REASON_NO_SUCH_FILE 61362
#define IDS_REASON_NOT_A_DIRECTORY 61363
#define IDS_REASON_IS_A_DIRECTORY 61364
#define IDS_REASON_FILE_EXISTS 61365
#define IDS_REASON_TOO_MANY_LINKS 61366
#define IDS_REASON_NAME_TOO_LONG 61367
#define IDS_REASON_TOO_MANY_OPEN 61368
#define IDS_REASON_TOO_MANY_OPEN_IN_SYSTEM 61369
#define IDS_REASON_BUSY 61370
#define IDS_REASON_TEXT_FILE_BUSY 61371
#define IDS_REASON_NO_SUCH_DEVICE 61372
#define IDS_REASON_TRY_AGAIN 61373
#define IDS_REASON_INVALID_ARGUMENT 61374
#define IDS_REASON_BAD_DESCRIPTOR 61375
#define IDS_REASON_NO_MEMORY 61376
// Texts that have no string of their own elsewhere: the second copy's box, a failed language switch.
#define IDP_ALREADY_RUNNING 61250
#define IDP_LANG_FILE_FAILED 61251
// 61260 … 61279: the sentences of the file errors (CFileException::AFX_IDP_FILE_FIRST + cause),
// given only by a language file.
// The pieces of the progress line under the bar.
#define IDS_PROGRESS_BYTES 61280
#define IDS_PROGRESS_SPEED 61281
#define IDS_PROGRESS_LEFT 61282
#define IDS_PROGRESS_CHIP 61283
// What the split dialog says of the checksum list beside the set; 61301 and 61303 hold one %s.
#define IDP_CHECKSUM_LIST_NOT_OURS 61300
#define IDP_CHECKSUM_LIST_FAILED 61301
#define IDP_CHECKSUM_LIST_CANCELED 61302
#define IDP_CHECKSUM_LIST_APPEARED 61303
// A merge beside recovery chips: the rebuild before the join, its refusals and its report.
#define IDP_MERGE_REBUILT 61320
#define IDP_DAMAGED_KEPT 61321
#define IDP_RECOVERY_TOO_FEW 61322
#define IDP_RECOVERY_TWO_SETS 61323
#define IDP_REBUILD_FAILED 61324
#define IDP_CHIP_DOES_NOT_MATCH_RECOVERY 61325
#define IDS_REBUILD_LINE 61326
// What a check or repair by the recovery chips found or met, for each front end to word.
#define IDP_RECOVERY_SETS_DIFFER 61390
#define IDP_NO_VALID_RECOVERY 61391
#define IDP_RECOVERY_CHECK_STOPPED 61392
#define IDP_RECOVERY_NOT_INVERTIBLE 61393
#define IDP_NO_STRIPE_MEMORY 61394
#define IDP_CHIP_CHANGED_IN_REPAIR 61395
#define IDP_REPAIR_STOPPED 61396
#define IDP_REBUILT_WITH_OTHER_DIGEST 61397
#define IDP_TOO_MANY_TO_REBUILD 61398
#define IDP_REBUILD_UNEXPECTED_ERROR 61399
// A file the checksums read that was another file, or held other bytes, at another read of it.
#define IDP_CHANGED_WHILE_HASHED 61400
