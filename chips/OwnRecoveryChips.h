#pragma once
// Which recovery chips NAME.R01 … beside a set are this program's, so that a later split of NAME
// may remove them. A user's file at such a name is theirs and keeps its bytes.

#include "framework/core/CFileException.h"
#include "framework/core/CFolder.h"
#include "framework/core/CString.h"

// TRUE when NAME.Rnn (nIndex) in folder is this program's recovery chip: a regular file whose
// header is valid and names it recovery chip nIndex. A link, a special file or any other file
// at that name is not ours.
BOOL IsOwnRecoveryChip(const CFolder& folder, const CString& strName, UINT nIndex);
// Removes the recovery chips of NAME numbered nFirst to MAX_RECOVERY_TOTAL that are this
// program's (IsOwnRecoveryChip); any other entry at such a name keeps its bytes. FALSE, with
// the reason in *pError, when a removal failed.
BOOL RemoveOwnRecoveryChips(CFolder& folder, const CString& strName, UINT nFirst, CFileException* pError = nullptr);
