#include "chips/ChipNaming.h"

#include "chips/ChipLayout.h"

CString PathInFolder(const CString& strFolder, const CString& strName)
{
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] == u'/') return strFolder + strName;
    return strFolder + u"/" + strName;
}

CString SplitChipBaseOf(const CString& strSource, const CString& strFolder)
{
    return PathInFolder(strFolder, strSource.Mid(strSource.ReverseFind(u'/') + 1));
}

CString ChipPath(const CString& strBase, INT nIndex)
{
    CString strExtension;
    strExtension.Format(u".D%02d", nIndex);
    return strBase + strExtension;
}

CString RecoveryChipPath(const CString& strBase, INT nIndex)
{
    CString strExtension;
    strExtension.Format(u".R%02d", nIndex);
    return strBase + strExtension;
}

CString HeaderChipPath(const CString& strBase)
{
    return strBase + HEADER_CHIP_EXTENSION;
}

BOOL IsHeaderChipPath(const CString& strPath)
{
    const CString strExtension(HEADER_CHIP_EXTENSION);
    return strPath.GetLength() > strExtension.GetLength() && strPath.Right(strExtension.GetLength()) == strExtension;
}

CString HeaderPathOf(const CString& strChosen)
{
    return strChosen.Left(strChosen.GetLength() - 2) + CString(HEADER_CHIP_EXTENSION).Right(2);
}

CString ChipBaseOf(const CString& strChosen)
{
    return strChosen.Left(strChosen.GetLength() - 4);
}

CString OutputNameOf(const CString& strChosen)
{
    CString strFileName = strChosen.Mid(strChosen.ReverseFind(u'/') + 1);
    return strFileName.Left(strFileName.GetLength() - 4);
}

CString MergeTargetOf(const CString& strChosen, const CString& strFolder)
{
    return PathInFolder(strFolder, OutputNameOf(strChosen));
}
