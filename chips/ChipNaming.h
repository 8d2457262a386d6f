#pragma once
// Every name of a chip set, for the writer and the reader alike. A chip set in folder DEST of a
// source named NAME is DEST/NAME.D01 … DEST/NAME.Dnn and the header chip DEST/NAME.DQK.

#include "framework/core/CString.h"

// strFolder + "/" + strName, without the "/" when strFolder already ends with one (the root "/").
// Gives a split's chip base and a merge's output path.
CString PathInFolder(const CString& strFolder, const CString& strName);

// The chip base of a split of strSource into strFolder: strFolder + "/" + NAME, NAME being the
// source's file name (after its last "/").
CString SplitChipBaseOf(const CString& strSource, const CString& strFolder);

// strBase + ".D%02d" of nIndex: ".D01" … ".D99", ".D100". Only 1 … MAX_CHIP_TOTAL name chips: a
// header chip with any other count is refused before a chip is named.
CString ChipPath(const CString& strBase, INT nIndex);

// strBase + ".R%02d" of nIndex: recovery chip 1 is ".R01"; no chip pattern (".D…") matches it.
CString RecoveryChipPath(const CString& strBase, INT nIndex);

// strBase + ".DQK".
CString HeaderChipPath(const CString& strBase);

// TRUE when strPath is a header chip's name: it ends in ".DQK", in that case, after at least one
// other character. The merge dialog's picker lists exactly these.
BOOL IsHeaderChipPath(const CString& strPath);

// The header chip of a chosen file P: P with its last two characters replaced by "QK", so that
// NAME.DQK gives itself and NAME.D05 gives NAME.DQK.
CString HeaderPathOf(const CString& strChosen);

// The chip base of a chosen file P: P without its last four characters.
CString ChipBaseOf(const CString& strChosen);

// NAME of the merged file: the file name part of P (after the last "/") without its last four
// characters.
CString OutputNameOf(const CString& strChosen);

// The merged file of a chosen file P in folder strFolder: strFolder + "/" + OutputNameOf(P).
CString MergeTargetOf(const CString& strChosen, const CString& strFolder);

// The chip base of a set named by any of its files: NAME.DQK, NAME.D01 … NAME.D99 and NAME.D100
// all give NAME; exactly the names ChipPath and HeaderChipPath write (not NAME.D1, NAME.D001 or
// NAME.D101). FALSE when the chosen name is none of them.
BOOL SetBaseOfChosen(const CString& strChosen, CString& strBase);
