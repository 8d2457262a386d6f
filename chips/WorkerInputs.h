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
};

// The split's inputs: source path, destination folder, and the plan's source size, chip total
// and blocks per chip. Call only when no split worker is alive, since a worker reads them while it runs.
InputsFit SetComminuteInputs(const CString& strSource, const CString& strFolder, const SPLITPLAN& plan);

// The merge's inputs: the output path, the chip base and the chip total. Call only when no merge
// worker is alive.
InputsFit SetMergeInputs(const CString& strTarget, const CString& strChipBase, UINT nTotal);
