/*
 * Checks a run's paths and names and then stores them, with its counts, in the globals its worker
 * reads. Each setter makes all its tests before its first copy and returns the first one that
 * failed.
 */
#include "chips/WorkerInputs.h"

#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "chips/PathBuffer.h"
#include "framework/core/FileStatus.h"

namespace {
// Gives "/" for "/a", keeping the root's slash, and an empty string for a path without a slash.
CString FolderOfPath(const CString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'/');
    if (nSlash < 0) return CString();
    return strPath.Left(nSlash == 0 ? 1 : nSlash);
}
}

BOOL DerivedNamesFit(const CString& strFolder, const CString& strName)
{
    // Limits are in bytes, so names are measured as UTF-8: an "é" counts as two. The 1 added below
    // is the slash between folder and name.
    const size_t nName = strName.ToUtf8().size() + MAX_DERIVED_SUFFIX;
    return nName <= AfxGetNameMax(strFolder) && strFolder.ToUtf8().size() + 1 + nName < AFX_PATH_MAX_BYTES;
}

InputsFit SetComminuteInputs(const CString& strSource, const CString& strFolder, const SPLITPLAN& plan)
{
    if (!PathFitsBuffer(strSource)) return InputsFit::sourceTooLong;
    if (!PathFitsBuffer(strFolder)) return InputsFit::folderTooLong;
    // Without a slash ReverseFind gives -1, so Mid(0) takes the whole path as the name.
    if (!DerivedNamesFit(strFolder, strSource.Mid(strSource.ReverseFind(u'/') + 1))) return InputsFit::nameTooLong;
    CopyToPathBuffer(g_szComminuteSource, strSource);
    CopyToPathBuffer(g_szComminuteFolder, strFolder);
    g_nComminuteSourceSize = plan.nSourceSize;
    g_nChipTotal = plan.nChipTotal;
    g_nBlocksPerChip = plan.nBlocksPerChip;
    return InputsFit::ok;
}

InputsFit SetMergeInputs(const CString& strTarget, const CString& strChipBase, UINT nTotal, int nPieceDigits)
{
    if (!PathFitsBuffer(strTarget)) return InputsFit::targetTooLong;
    if (!PathFitsBuffer(strChipBase)) return InputsFit::chipBaseTooLong;
    if (!DerivedNamesFit(FolderOfPath(strTarget), strTarget.Mid(strTarget.ReverseFind(u'/') + 1)))
        return InputsFit::nameTooLong;
    CopyToPathBuffer(g_szMergeTarget, strTarget);
    CopyToPathBuffer(g_szMergeChipBase, strChipBase);
    g_nMergeChipTotal = nTotal;
    g_nMergePieceDigits = nPieceDigits;
    return InputsFit::ok;
}
