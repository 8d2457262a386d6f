/*
 * Builds the names of a chip set by appending extensions to a base path, and gets from a chosen
 * file back to that base. The simple cuts count characters from the end and check nothing, so they
 * need a name that already has a set's form. SetBaseOfChosen tests the extension itself and
 * compares it with what ChipPath writes, so that reading and writing agree on one spelling.
 */
#include "chips/ChipNaming.h"

#include "chips/ChipLayout.h"

CString PathInFolder(const CString& strFolder, const CString& strName)
{
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] == u'/') return strFolder + strName;
    return strFolder + u"/" + strName;
}

CString SplitChipBaseOf(const CString& strSource, const CString& strFolder)
{
    // With no slash ReverseFind gives -1, so Mid starts at 0 and keeps the whole string.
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

BOOL SetBaseOfChosen(const CString& strChosen, CString& strBase)
{
    const int nDot = strChosen.ReverseFind(u'.');
    const int nSlash = strChosen.ReverseFind(u'/');
    // At least one character must stand between the last slash and the dot: /a/.DQK is refused,
    // and so is a dot that belongs to a folder name.
    if (nDot <= nSlash + 1) return FALSE;
    const CString strExtension = strChosen.Mid(nDot);
    BOOL bChip = strExtension == HEADER_CHIP_EXTENSION;
    if (!bChip && strExtension.GetLength() >= 4 && strExtension.GetLength() <= 5 && strExtension[1] == u'D') {
        int nIndex = 0;
        bChip = TRUE;
        for (int i = 2; i < strExtension.GetLength(); ++i) {
            if (strExtension[i] < u'0' || strExtension[i] > u'9') bChip = FALSE;
            else nIndex = nIndex * 10 + (strExtension[i] - u'0');
        }
        // Rebuilding the extension catches wrong padding: .D001 reads as 1, but ChipPath gives
        // .D01, so it is refused.
        bChip = bChip && nIndex >= 1 && nIndex <= INT(MAX_CHIP_TOTAL) && ChipPath(CString(), nIndex) == strExtension;
    }
    if (!bChip) return FALSE;
    strBase = strChosen.Left(nDot);
    return TRUE;
}
