#pragma once
// How far a run has come when its bytes are copied and also hashed (a checksum list written or
// checked beside the copy): the slower of the two. Both front ends draw their progress lines from
// this figure; the bar keeps following the copy's messages alone.

#include "framework/core/Types.h"

// The bytes that nBlocks progress messages stand for in a run of nTotal bytes and nBlockTotal
// messages. With nChipSize the run counts each chip's blocks apart, the last block of every chip
// short (a merge of chips of nChipSize bytes but the last); with 0 the blocks are of one stream,
// or the chips' size is not known. Never nTotal before the last message.
ULONGLONG BytesOfBlocks(UINT nBlocks, UINT nBlockTotal, ULONGLONG nChipSize, ULONGLONG nTotal);

// The work done of a run of nTotal bytes, nCopied of them copied and nHashed hashed: the smaller,
// so that it reaches nTotal only when both have.
ULONGLONG RunBytesDone(ULONGLONG nCopied, ULONGLONG nHashed, ULONGLONG nTotal);
