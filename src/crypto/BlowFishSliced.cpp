// SPDX-License-Identifier: BSL-1.0
#include "crypto/BlowFishSliced.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start many results from a deliberately
// undefined register, which its warnings take for a real one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstring>
#include <utility>

namespace velcore {
namespace blowfish_sliced {

bool Supported()
{
    // libgcc reports AVX-512 only where the operating system also saves the
    // registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")

namespace {

#define VEL_BF_INLINE inline __attribute__((always_inline))
#define VEL_BF_UNROLL _Pragma("GCC unroll 16")

// Blocks a group: one in each byte lane of a register.
const unsigned int kGroup = 64;

// Groups taken at once: two keep the processor busy while each waits on its
// own rounds.
const int kGroupsAtOnce = 2;

// Where the sliced rounds are faster than the scalar ones (measured on a
// processor with AVX-512 VBMI, where a block takes the scalar rounds about
// 40 cycles): the shortest buffer, their key set-up included; the shortest
// last partial group on its own; and the shortest one that shares a step
// with a whole group, which costs little more than the whole group alone.
const unsigned int kMinBlocks = 24;
const unsigned int kMinTail = 20;
const unsigned int kMinSharedTail = 8;

// One half (left or right) of each block of a group: plane k holds byte k
// (0 the least significant) of the half of block j in byte lane j.
using Planes = __m512i[4];

// The key schedule as the sliced rounds read it, made for each call.
struct SlicedKey
{
    // planes[s][k][i]: byte k of entry i of S-box s
    alignas(64) unsigned char planes[4][4][256];
    // pBytes[i][k]: byte k of P-word i, in all four bytes of a word
    unsigned int pBytes[18][4];
};

void MakeSlicedKey(const unsigned int* p, SBoxes s, SlicedKey& key)
{
    for (int box = 0; box < 4; ++box)
    {
        for (int at = 0; at < 256; at += 16)
        {
            const __m512i words = _mm512_loadu_si512(s[box] + at);
            VEL_BF_UNROLL
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&key.planes[box][k][at]),
                                 _mm512_cvtepi32_epi8(_mm512_srli_epi32(words, 8 * k)));
        }
    }
    for (int i = 0; i < 18; ++i)
        for (int k = 0; k < 4; ++k)
            key.pBytes[i][k] = ((p[i] >> (8 * k)) & 0xFF) * 0x01010101u;
}

VEL_BF_INLINE __m512i Load(const unsigned char* p)
{
    return _mm512_loadu_si512(p);
}

VEL_BF_INLINE __m512i Broadcast(unsigned int word)
{
    return _mm512_set1_epi32(static_cast<int>(word));
}

// out = S[x], x a plane of indexes, t the planes of the S-box: bit 7 of an
// index picks the half of the table, a permute each reaches the other bits.
VEL_BF_INLINE void Lookup(const unsigned char (*t)[256], __m512i x, Planes& out)
{
    const __mmask64 upper = _mm512_movepi8_mask(x);
    VEL_BF_UNROLL
    for (int k = 0; k < 4; ++k)
    {
        const __m512i low = _mm512_permutex2var_epi8(Load(t[k]), x, Load(t[k] + 64));
        const __m512i high = _mm512_permutex2var_epi8(Load(t[k] + 128), x, Load(t[k] + 192));
        out[k] = _mm512_mask_blend_epi8(upper, low, high);
    }
}

// a += b modulo 2^32, byte by byte: a byte carries out when its sum wraps,
// or when it is 0xFF and takes a carry in.
VEL_BF_INLINE void Add(Planes& a, const Planes& b)
{
    const __m512i ones = _mm512_set1_epi8(-1);
    __m512i sum = _mm512_add_epi8(a[0], b[0]);
    __mmask64 carry = _mm512_cmplt_epu8_mask(sum, a[0]);
    a[0] = sum;
    VEL_BF_UNROLL
    for (int k = 1; k < 3; ++k)
    {
        sum = _mm512_add_epi8(a[k], b[k]);
        const __mmask64 next =
            _kor_mask64(_mm512_cmplt_epu8_mask(sum, a[k]), _mm512_mask_cmpeq_epi8_mask(carry, sum, ones));
        a[k] = _mm512_mask_sub_epi8(sum, carry, sum, ones);
        carry = next;
    }
    sum = _mm512_add_epi8(a[3], b[3]);
    a[3] = _mm512_mask_sub_epi8(sum, carry, sum, ones);
}

VEL_BF_INLINE void XorP(const SlicedKey& key, int i, Planes& x)
{
    VEL_BF_UNROLL
    for (int k = 0; k < 4; ++k)
        x[k] = _mm512_xor_si512(x[k], Broadcast(key.pBytes[i][k]));
}

// y ^= F(x) ^ P[i]
VEL_BF_INLINE void Round(const SlicedKey& key, int i, const Planes& x, Planes& y)
{
    Planes f, g;
    Lookup(key.planes[0], x[3], f);
    Lookup(key.planes[1], x[2], g);
    Add(f, g);
    Lookup(key.planes[2], x[1], g);
    VEL_BF_UNROLL
    for (int k = 0; k < 4; ++k)
        f[k] = _mm512_xor_si512(f[k], g[k]);
    Lookup(key.planes[3], x[0], g);
    Add(f, g);
    VEL_BF_UNROLL
    for (int k = 0; k < 4; ++k)
        y[k] = _mm512_ternarylogic_epi32(y[k], f[k], Broadcast(key.pBytes[i][k]), 0x96);
}

// The tables are the same in every round, and GCC would load them once
// before the rounds, into more registers than there are, and copy them to
// the stack for each group. An empty statement that may change the pointer
// to them keeps the loads in the rounds, where they come from the cache.
#define VEL_BF_KEEP_LOADS(pointer) __asm__("" : "+r"(pointer))

// The 16 rounds (encryption, or decryption: the P-array in reverse order)
// on the halves of N groups, as the scalar rounds run them; the results
// come back in output order (left, right). Within a group each step waits
// on the one before; the rounds of the groups are interleaved, so that the
// lookups of one overlap the sums of another.
template <int N, bool bEncrypt>
VEL_BF_INLINE void Rounds(const SlicedKey& key, Planes (&l)[N], Planes (&r)[N])
{
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
        XorP(key, bEncrypt ? 0 : 17, l[j]);
    const SlicedKey* tables = &key;
    for (int i = 0; i < 16; i += 2)
    {
        VEL_BF_KEEP_LOADS(tables);
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
            Round(*tables, bEncrypt ? 1 + i : 16 - i, l[j], r[j]);
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
            Round(*tables, bEncrypt ? 2 + i : 15 - i, r[j], l[j]);
    }
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
    {
        XorP(key, bEncrypt ? 17 : 0, r[j]);
        VEL_BF_UNROLL
        for (int k = 0; k < 4; ++k)
            std::swap(l[j][k], r[j][k]);
    }
}

// A group's bytes as they lie in memory: register i holds bytes 64i to
// 64i + 63, eight blocks.
using GroupBytes = __m512i[8];

// Bytes of register i that belong to a group of the given number of blocks.
VEL_BF_INLINE __mmask64 ByteMask(unsigned int blocks, int i)
{
    const unsigned int bytes = 8 * blocks;
    const unsigned int from = 64 * static_cast<unsigned int>(i);
    if (bytes >= from + 64)
        return ~0ULL;
    return bytes <= from ? 0 : (1ULL << (bytes - from)) - 1;
}

// Reads a group of 1 to 64 blocks; the bytes past the end of a partial one
// read as zero (masked loads do not touch them).
VEL_BF_INLINE void ReadGroup(const unsigned char* p, unsigned int blocks, GroupBytes& bytes)
{
    if (blocks == kGroup)
    {
        VEL_BF_UNROLL
        for (int i = 0; i < 8; ++i)
            bytes[i] = _mm512_loadu_si512(p + 64 * i);
        return;
    }
    VEL_BF_UNROLL
    for (int i = 0; i < 8; ++i)
        bytes[i] = _mm512_maskz_loadu_epi8(ByteMask(blocks, i), p + 64 * i);
}

VEL_BF_INLINE void WriteGroup(unsigned char* p, unsigned int blocks, const GroupBytes& bytes)
{
    if (blocks == kGroup)
    {
        VEL_BF_UNROLL
        for (int i = 0; i < 8; ++i)
            _mm512_storeu_si512(p + 64 * i, bytes[i]);
        return;
    }
    VEL_BF_UNROLL
    for (int i = 0; i < 8; ++i)
        _mm512_mask_storeu_epi8(p + 64 * i, ByteMask(blocks, i), bytes[i]);
}

// Within a register of eight blocks, byte 8p + b of the result is byte p of
// block b, and the other way round: the permute is its own inverse.
alignas(64) const unsigned char kByteOrder[64] = {
    0, 8,  16, 24, 32, 40, 48, 56, 1, 9,  17, 25, 33, 41, 49, 57, 2, 10, 18, 26, 34, 42,
    50, 58, 3, 11, 19, 27, 35, 43, 51, 59, 4, 12, 20, 28, 36, 44, 52, 60, 5, 13, 21, 29,
    37, 45, 53, 61, 6, 14, 22, 30, 38, 46, 54, 62, 7, 15, 23, 31, 39, 47, 55, 63};

// Transposes eight registers of eight 64-bit words: word p of register i
// goes to word i of register p.
VEL_BF_INLINE void TransposeWords(GroupBytes& z)
{
    __m512i pairs[8], quads[8];
    VEL_BF_UNROLL
    for (int i = 0; i < 8; i += 2)
    {
        pairs[i] = _mm512_unpacklo_epi64(z[i], z[i + 1]);
        pairs[i + 1] = _mm512_unpackhi_epi64(z[i], z[i + 1]);
    }
    const __m512i even = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i odd = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    VEL_BF_UNROLL
    for (int j = 0; j < 4; ++j)
    {
        const int i = j < 2 ? j : j + 2; // 0, 1, 4, 5
        quads[i] = _mm512_permutex2var_epi64(pairs[i], even, pairs[i + 2]);
        quads[i + 2] = _mm512_permutex2var_epi64(pairs[i], odd, pairs[i + 2]);
    }
    VEL_BF_UNROLL
    for (int i = 0; i < 4; ++i)
    {
        z[i] = _mm512_shuffle_i64x2(quads[i], quads[i + 4], 0x44);
        z[i + 4] = _mm512_shuffle_i64x2(quads[i], quads[i + 4], 0xEE);
    }
}

// Bytes 0 to 3 of a block are its left half, most significant first; 4 to
// 7 its right half.
VEL_BF_INLINE void ToPlanes(const GroupBytes& bytes, Planes& l, Planes& r)
{
    const __m512i order = Load(kByteOrder);
    GroupBytes z;
    VEL_BF_UNROLL
    for (int i = 0; i < 8; ++i)
        z[i] = _mm512_permutexvar_epi8(order, bytes[i]);
    TransposeWords(z);
    VEL_BF_UNROLL
    for (int k = 0; k < 4; ++k)
    {
        l[k] = z[3 - k];
        r[k] = z[7 - k];
    }
}

VEL_BF_INLINE void FromPlanes(const Planes& l, const Planes& r, GroupBytes& bytes)
{
    VEL_BF_UNROLL
    for (int k = 0; k < 4; ++k)
    {
        bytes[3 - k] = l[k];
        bytes[7 - k] = r[k];
    }
    TransposeWords(bytes);
    const __m512i order = Load(kByteOrder);
    VEL_BF_UNROLL
    for (int i = 0; i < 8; ++i)
        bytes[i] = _mm512_permutexvar_epi8(order, bytes[i]);
}

// The cipher blocks before each block of a group: the chain block (in
// every 64-bit word of chain) before the first.
VEL_BF_INLINE void Previous(const GroupBytes& bytes, __m512i chain, GroupBytes& previous)
{
    previous[0] = _mm512_alignr_epi64(bytes[0], chain, 7);
    VEL_BF_UNROLL
    for (int i = 1; i < 8; ++i)
        previous[i] = _mm512_alignr_epi64(bytes[i], bytes[i - 1], 7);
}

// The chain block (l, r) as its 8 bytes in memory, in every 64-bit word.
__m512i ChainBytes(unsigned int l, unsigned int r)
{
    const unsigned char block[8] = {static_cast<unsigned char>(l >> 24), static_cast<unsigned char>(l >> 16),
                                    static_cast<unsigned char>(l >> 8),  static_cast<unsigned char>(l),
                                    static_cast<unsigned char>(r >> 24), static_cast<unsigned char>(r >> 16),
                                    static_cast<unsigned char>(r >> 8),  static_cast<unsigned char>(r)};
    long long word;
    std::memcpy(&word, block, sizeof(word));
    return _mm512_set1_epi64(word);
}

unsigned int BigEndian(const unsigned char* p)
{
    return static_cast<unsigned int>(p[0]) << 24 | static_cast<unsigned int>(p[1]) << 16 |
           static_cast<unsigned int>(p[2]) << 8 | static_cast<unsigned int>(p[3]);
}

// How many of blockCount blocks the sliced rounds take (see the header).
unsigned int Handled(unsigned int blockCount)
{
    if (blockCount < kMinBlocks)
        return 0;
    const unsigned int tail = blockCount % kGroup;
    const bool shared = (blockCount / kGroup) % kGroupsAtOnce != 0;
    return tail >= (shared ? kMinSharedTail : kMinTail) ? blockCount : blockCount - tail;
}

// Runs step on handled blocks: kGroupsAtOnce groups a step, then the rest
// (fewer than that many groups, the last of them possibly partial) in one
// narrower step. A step gets the number of blocks in its last group.
template <template <int> class Step, class... Args>
VEL_BF_INLINE void InSteps(unsigned int handled, const unsigned char* pInput, unsigned char* pOutput,
                           Args&... args)
{
    const unsigned int stepBlocks = kGroupsAtOnce * kGroup;
    for (; handled >= stepBlocks; handled -= stepBlocks, pInput += 8 * stepBlocks, pOutput += 8 * stepBlocks)
        Step<kGroupsAtOnce>::Run(pInput, pOutput, kGroup, args...);
    static_assert(kGroupsAtOnce == 2, "the rest below is one group or part of one, or one and part of another");
    if (handled > kGroup)
        Step<2>::Run(pInput, pOutput, handled - kGroup, args...);
    else if (handled > 0)
        Step<1>::Run(pInput, pOutput, handled, args...);
}

// The number of blocks in group j of a step of N groups whose last group
// has lastBlocks.
template <int N>
VEL_BF_INLINE unsigned int GroupBlocks(int j, unsigned int lastBlocks)
{
    return j + 1 < N ? kGroup : lastBlocks;
}

template <bool bEncrypt>
struct ECBStep
{
    template <int N>
    struct Of
    {
        static VEL_BF_INLINE void Run(const unsigned char* pInput, unsigned char* pOutput, unsigned int lastBlocks,
                                      const SlicedKey& key)
        {
            GroupBytes bytes[N];
            Planes l[N], r[N];
            VEL_BF_UNROLL
            for (int j = 0; j < N; ++j)
            {
                ReadGroup(pInput + 8 * kGroup * j, GroupBlocks<N>(j, lastBlocks), bytes[j]);
                ToPlanes(bytes[j], l[j], r[j]);
            }
            Rounds<N, bEncrypt>(key, l, r);
            VEL_BF_UNROLL
            for (int j = 0; j < N; ++j)
            {
                FromPlanes(l[j], r[j], bytes[j]);
                WriteGroup(pOutput + 8 * kGroup * j, GroupBlocks<N>(j, lastBlocks), bytes[j]);
            }
        }
    };
};

template <bool bEncrypt>
unsigned int ECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                 unsigned int blockCount)
{
    const unsigned int handled = Handled(blockCount);
    if (handled == 0)
        return 0;
    SlicedKey key;
    MakeSlicedKey(p, s, key);
    InSteps<ECBStep<bEncrypt>::template Of>(handled, pInput, pOutput, key);
    return handled;
}

// out = D(C) xor previous C (CBC) or C xor E(previous C) (CFB). A step's
// cipher blocks are all read before its output is written, and the last of
// them is kept for the next step, so pOutput may be pInput. chain holds
// the cipher block before the step's first in every 64-bit word.
template <bool bCBC>
struct ChainedStep
{
    template <int N>
    struct Of
    {
        static VEL_BF_INLINE void Run(const unsigned char* pInput, unsigned char* pOutput, unsigned int lastBlocks,
                                      const SlicedKey& key, __m512i& chain)
        {
            GroupBytes cipher[N], previous[N];
            Planes l[N], r[N];
            VEL_BF_UNROLL
            for (int j = 0; j < N; ++j)
                ReadGroup(pInput + 8 * kGroup * j, GroupBlocks<N>(j, lastBlocks), cipher[j]);
            long long last;
            std::memcpy(&last, pInput + 8 * (kGroup * (N - 1) + lastBlocks - 1), sizeof(last));
            VEL_BF_UNROLL
            for (int j = 0; j < N; ++j)
            {
                // the last word of a whole group is its last block
                Previous(cipher[j], j == 0 ? chain : cipher[j - 1][7], previous[j]);
                ToPlanes(bCBC ? cipher[j] : previous[j], l[j], r[j]);
            }
            Rounds<N, !bCBC>(key, l, r);
            VEL_BF_UNROLL
            for (int j = 0; j < N; ++j)
            {
                GroupBytes out;
                FromPlanes(l[j], r[j], out);
                VEL_BF_UNROLL
                for (int i = 0; i < 8; ++i)
                    out[i] = _mm512_xor_si512(out[i], bCBC ? previous[j][i] : cipher[j][i]);
                WriteGroup(pOutput + 8 * kGroup * j, GroupBlocks<N>(j, lastBlocks), out);
            }
            chain = _mm512_set1_epi64(last);
        }
    };
};

template <bool bCBC>
unsigned int ChainedDecrypt(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                            unsigned int blockCount, unsigned int& l, unsigned int& r)
{
    const unsigned int handled = Handled(blockCount);
    if (handled == 0)
        return 0;
    SlicedKey key;
    MakeSlicedKey(p, s, key);
    __m512i chain = ChainBytes(l, r);
    InSteps<ChainedStep<bCBC>::template Of>(handled, pInput, pOutput, key, chain);
    unsigned char lastCipher[8];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(lastCipher), _mm512_castsi512_si128(chain));
    l = BigEndian(lastCipher);
    r = BigEndian(lastCipher + 4);
    return handled;
}

} // namespace

unsigned int EncryptECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount)
{
    return ECB<true>(p, s, pInput, pOutput, blockCount);
}

unsigned int DecryptECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount)
{
    return ECB<false>(p, s, pInput, pOutput, blockCount);
}

unsigned int DecryptCBC(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount, unsigned int& l, unsigned int& r)
{
    return ChainedDecrypt<true>(p, s, pInput, pOutput, blockCount, l, r);
}

unsigned int DecryptCFB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                        unsigned int blockCount, unsigned int& l, unsigned int& r)
{
    return ChainedDecrypt<false>(p, s, pInput, pOutput, blockCount, l, r);
}

#pragma GCC pop_options

} // namespace blowfish_sliced
} // namespace velcore

#pragma GCC diagnostic pop

#else

// Not built here: the scalar rounds run everything.
namespace velcore {
namespace blowfish_sliced {

bool Supported()
{
    return false;
}

unsigned int EncryptECB(const unsigned int*, SBoxes, const unsigned char*, unsigned char*, unsigned int)
{
    return 0;
}

unsigned int DecryptECB(const unsigned int*, SBoxes, const unsigned char*, unsigned char*, unsigned int)
{
    return 0;
}

unsigned int DecryptCBC(const unsigned int*, SBoxes, const unsigned char*, unsigned char*, unsigned int,
                        unsigned int&, unsigned int&)
{
    return 0;
}

unsigned int DecryptCFB(const unsigned int*, SBoxes, const unsigned char*, unsigned char*, unsigned int,
                        unsigned int&, unsigned int&)
{
    return 0;
}

} // namespace blowfish_sliced
} // namespace velcore

#endif
