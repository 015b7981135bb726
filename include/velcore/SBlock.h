// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

/// One 64-bit Blowfish block as two 32-bit halves. In a byte buffer the block
/// is 8 bytes big-endian: bytes 0-3 give the left half (byte 0 most
/// significant), bytes 4-7 the right half, whatever the machine's byte order.
/// \ingroup crypto
struct VELCORE_API SBlock
{
    /// The all-zero block.
    SBlock() : m_uiLeft(0), m_uiRight(0) {}
    /// The block of the two halves given.
    SBlock(unsigned int uiLeft, unsigned int uiRight) : m_uiLeft(uiLeft), m_uiRight(uiRight) {}

    /// Combines the two blocks half by half with exclusive or.
    SBlock& operator^=(const SBlock& roOther)
    {
        m_uiLeft ^= roOther.m_uiLeft;
        m_uiRight ^= roOther.m_uiRight;
        return *this;
    }

    unsigned int m_uiLeft;  ///< from the first four bytes of the block
    unsigned int m_uiRight; ///< from the last four bytes of the block
};
