#pragma once
// The commands of tarvex-cli. Each returns the program's exit status (cli/ExitStatus.h).

#include "chips/ChipSetCheck.h"
#include "cli/CliOptions.h"
#include "framework/core/CFolder.h"

int RunSplit(const CLIOPTIONS& opt);
int RunMerge(const CLIOPTIONS& opt);
int RunVerify(const CLIOPTIONS& opt);
int RunRepair(const CLIOPTIONS& opt);

// verify of a set with recovery chips, by their digests: an exit status, or -1 when the set named
// by strChosen has no usable recovery chip and the plain checks apply. With bJson the result is
// verify's JSON object.
int VerifyByRecovery(const CString& strChosen, BOOL bJson);

// Before a merge: a set with recovery chips that the merge's check does not find whole is
// rebuilt first, or refused with every bad chip named. EXIT_FINISHED when the merge may go on.
int MendBeforeMerge(const CString& strChosen);

// The --to of split and merge: an existing folder whose path the workers can take. EXIT_FINISHED,
// or EXIT_REFUSED with its message said.
int CheckDestinationFolder(const CString& strFolder);

// merge --to -: the set strBase of nChips chips, which CheckChipSet found as chips says, joined
// to standard output. NAME is strName.
int MergeToStream(const CLIOPTIONS& opt, const CString& strBase, const CString& strName, UINT nChips,
                  const CHIPSET& chips);
// split -: standard input cut into the set --name in --to.
int SplitFromStream(const CLIOPTIONS& opt);
