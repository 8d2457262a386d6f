#pragma once
// The copy buffer of one worker run: BLOCK_SIZE bytes, page-aligned, allocated once and reused
// for every block.

#include "chips/ChipLayout.h"

class CBlockBuffer {
public:
    // Never throws: IsValid tells whether the memory was there.
    CBlockBuffer();
    ~CBlockBuffer();
    CBlockBuffer(const CBlockBuffer&) = delete;
    CBlockBuffer& operator=(const CBlockBuffer&) = delete;

    BOOL IsValid() const { return m_pData != nullptr; }
    BYTE* GetData() const { return m_pData; }

private:
    BYTE* m_pData;
};
