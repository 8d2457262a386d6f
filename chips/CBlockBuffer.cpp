/*
 * Takes the block from aligned_alloc, whose size must be a multiple of the alignment, and frees
 * it.
 */
#include "chips/CBlockBuffer.h"

#include <cstdlib>

namespace {
constexpr size_t PAGE_ALIGNMENT = 4096;
static_assert(BLOCK_SIZE % PAGE_ALIGNMENT == 0);
}

CBlockBuffer::CBlockBuffer() : m_pData(static_cast<BYTE*>(std::aligned_alloc(PAGE_ALIGNMENT, BLOCK_SIZE))) {}

CBlockBuffer::~CBlockBuffer()
{
    std::free(m_pData);
}
