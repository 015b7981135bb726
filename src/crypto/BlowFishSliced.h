// SPDX-License-Identifier: BSL-1.0
#pragma once
// Blowfish on 64 blocks at once, byte-sliced, for x86-64 processors with
// AVX-512 (F, BW and VBMI). CBlowFish uses these for the modes whose blocks
// are independent of each other (ECB both ways, CBC and CFB decryption)
// when Supported() says so, and its scalar rounds for the rest.
//
// Every block of a group sits in one byte lane of eight 64-byte registers,
// one register a byte position; an S-box lookup is then a byte permute of
// 64 lanes at once (VBMI reaches 128 table bytes a permute), and the sums
// of the round function are byte additions with the carries passed on in
// mask registers. Nothing is looked up by an address that depends on the
// data.
//
// The functions take the key schedule as CBlowFish keeps it: the P-array
// (18 words) and the four S-boxes.

namespace velcore {
namespace blowfish_sliced {

using SBoxes = const unsigned int (*)[256];

// Whether this build has the sliced rounds and this processor and its
// operating system run them. False where they are not built (other
// compilers and processors, 32-bit x86).
bool Supported();

// Each runs on the first blocks of the buffer, in groups of 64, and returns
// how many blocks it handled: all of the whole groups, and a last partial
// group too when it is long enough to be faster this way; none when the
// buffer is short. The caller runs the remaining blocks through the scalar
// rounds. pOutput may be pInput, as for CBlowFish's buffer operations. Only
// call them when Supported().
unsigned int EncryptECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount);
unsigned int DecryptECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount);

// The chained ones start from the chain block (l, r) and leave in it the
// chain block for the blocks after the ones they handled (the last cipher
// block handled).
unsigned int DecryptCBC(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount, unsigned int& l, unsigned int& r);
unsigned int DecryptCFB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount, unsigned int& l, unsigned int& r);

} // namespace blowfish_sliced
} // namespace velcore
