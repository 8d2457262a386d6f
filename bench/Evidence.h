#pragma once
// Evidence: what each contender asks of the kernel, and what the worker executes per block.

#include "Harness.h"

// System calls (strace) and instructions per block (callgrind) of each contender, on medium m.
std::string EvidenceSection(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize);
