#pragma once
// Filling a worker's inputs from what a front end has checked. Every path must fit its buffer
// whole: one that does not is refused before any input is written, so no input is ever cut and a
// refused run leaves the inputs of the last run as they were.

#include "chips/ChipSizing.h"
#include "framework/core/CString.h"

enum class InputsFit {
    ok,
    sourceTooLong,
    folderTooLong,
    targetTooLong,
    chipBaseTooLong,
    nameTooLong,     // a name the run derives from NAME would not fit the folder's file system
};

// The most that a name the program derives adds to NAME: ".part.99", the last name an unfinished
// merge may keep its output under (chips add up to ".D100", the list ".sha256").
constexpr UINT MAX_DERIVED_SUFFIX = 8;

// TRUE when every name derived from strName fits in strFolder: within the folder's longest file
// name and, with the folder's path, within the longest path. A set the program writes is then
// one it can merge.
BOOL DerivedNamesFit(const CString& strFolder, const CString& strName);

// The split's inputs: source path, destination folder, and the plan's source size, chip total
// and blocks per chip. Call only when no split worker is alive, since a worker reads them while it runs.
InputsFit SetComminuteInputs(const CString& strSource, const CString& strFolder, const SPLITPLAN& plan);

// The merge's inputs: the output path, the chip base and the chip total, and for another tool's
// numbered pieces their digit count (0: the set's own chips); g_bMergeMayReplace is set apart.
// Call only when no merge worker is alive.
InputsFit SetMergeInputs(const CString& strTarget, const CString& strChipBase, UINT nTotal, int nPieceDigits = 0);
