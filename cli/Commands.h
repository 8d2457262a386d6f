#pragma once
// The three commands of tarvex-cli. Each returns the program's exit status (cli/ExitStatus.h).

#include "cli/CliOptions.h"

int RunSplit(const CLIOPTIONS& opt);
int RunMerge(const CLIOPTIONS& opt);
int RunVerify(const CLIOPTIONS& opt);

// The chip base of a set named by any of its files: NAME.DQK, NAME.D01 … NAME.D99 and
// NAME.D100 all give NAME. FALSE when the name is none of them.
BOOL SetBaseOfChosen(const CString& strChosen, CString& strBase);
