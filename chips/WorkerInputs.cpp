#include "chips/WorkerInputs.h"

#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "chips/PathBuffer.h"

InputsFit SetComminuteInputs(const CString& strSource, const CString& strFolder, const SPLITPLAN& plan)
{
    if (!PathFitsBuffer(strSource)) return InputsFit::sourceTooLong;
    if (!PathFitsBuffer(strFolder)) return InputsFit::folderTooLong;
    CopyToPathBuffer(g_szComminuteSource, strSource);
    CopyToPathBuffer(g_szComminuteFolder, strFolder);
    g_nComminuteSourceSize = plan.nSourceSize;
    g_nChipTotal = plan.nChipTotal;
    g_nBlocksPerChip = plan.nBlocksPerChip;
    return InputsFit::ok;
}

InputsFit SetMergeInputs(const CString& strTarget, const CString& strChipBase, UINT nTotal)
{
    if (!PathFitsBuffer(strTarget)) return InputsFit::targetTooLong;
    if (!PathFitsBuffer(strChipBase)) return InputsFit::chipBaseTooLong;
    CopyToPathBuffer(g_szMergeTarget, strTarget);
    CopyToPathBuffer(g_szMergeChipBase, strChipBase);
    g_nMergeChipTotal = nTotal;
    return InputsFit::ok;
}
