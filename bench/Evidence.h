#pragma once
// Evidence: what each contender asks of the kernel, and what the worker executes per block.

#include "Harness.h"

// System calls (strace) and instructions per block (callgrind) of each contender, on medium m.
std::string EvidenceSection(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize);
// The price of putting every chip, header chip and merged file on the disk before the done
// message: the time the worker spends in fsync and fdatasync (strace), next to its whole run and
// the write-back left after it, against the bare loop, which flushes nothing.
std::string DurabilitySection(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize);
