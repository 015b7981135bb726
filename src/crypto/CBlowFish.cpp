// SPDX-License-Identifier: BSL-1.0
#include <velcore/CBlowFish.h>

#include "crypto/BlowFishSliced.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

const unsigned int kMaxKeyLength = 56;

// The block routines must be inlined into the mode loops: a call per block
// would move the halves through memory.
#if defined(_MSC_VER)
#define VEL_BF_INLINE __forceinline
#elif defined(__GNUC__)
#define VEL_BF_INLINE inline __attribute__((always_inline))
#else
#define VEL_BF_INLINE inline
#endif

// Big-endian 32-bit words, whatever the machine's byte order.
VEL_BF_INLINE unsigned int Load32(const unsigned char* p)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    unsigned int v;
    std::memcpy(&v, p, sizeof(v));
    return __builtin_bswap32(v);
#else
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
#endif
}

VEL_BF_INLINE void Store32(unsigned char* p, unsigned int v)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof(v));
#else
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
#endif
}

void CheckBufferLength(unsigned int byteCount)
{
    if (byteCount == 0 || byteCount % 8 != 0)
        throw std::invalid_argument("Incorrect buffer length");
}

// Fully unrolled loops keep the halves of all blocks in registers.
#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 8)
#define VEL_BF_UNROLL _Pragma("GCC unroll 16")
#else
#define VEL_BF_UNROLL
#endif

// The rounds in portable C++: shifts and masks.
namespace portable {

struct Bytes
{
    static VEL_BF_INLINE unsigned int First(unsigned int x) { return x >> 24; }
    static VEL_BF_INLINE unsigned int Second(unsigned int x) { return (x >> 16) & 0xFF; }
    static VEL_BF_INLINE unsigned int Third(unsigned int x) { return (x >> 8) & 0xFF; }
    static VEL_BF_INLINE unsigned int Fourth(unsigned int x) { return x & 0xFF; }
};

#include "crypto/BlowFishRounds.h"

} // namespace portable

// The same rounds for x86-64 processors with BMI1, chosen at run time: the
// second byte, which a shift and a mask would take two dependent steps to
// reach, comes out of the word in one (bextr). The third byte stays a
// shift and mask, which the compiler turns into one move from a high byte
// register. A round of the chained modes is one cycle shorter so.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VEL_BF_BMI 1
#pragma GCC push_options
#pragma GCC target("bmi")
namespace bmi {

struct Bytes
{
    static VEL_BF_INLINE unsigned int First(unsigned int x) { return x >> 24; }
    // 64 bits wide, so that the index needs no zero extension
    static VEL_BF_INLINE unsigned long long Second(unsigned int x) { return _bextr_u64(x, 16, 8); }
    static VEL_BF_INLINE unsigned int Third(unsigned int x) { return (x >> 8) & 0xFF; }
    static VEL_BF_INLINE unsigned int Fourth(unsigned int x) { return x & 0xFF; }
};

#include "crypto/BlowFishRounds.h"

} // namespace bmi
#pragma GCC pop_options
#endif

// The entry points of one instruction set, and whether the sliced rounds
// take the modes whose blocks are independent (see BlowFishSliced.h).
struct Rounds
{
    decltype(&portable::EncryptECB) encryptECB, decryptECB;
    decltype(&portable::EncryptCBC) encryptCBC, decryptCBC, encryptCFB, decryptCFB;
    decltype(&portable::EncryptOne) encryptBlock, decryptBlock;
    decltype(&portable::ExpandKey) expandKey;
    bool sliced;
};

#define VEL_BF_ROUNDS(NS)                                                                                    \
    Rounds                                                                                                   \
    {                                                                                                        \
        NS::EncryptECB, NS::DecryptECB, NS::EncryptCBC, NS::DecryptCBC, NS::EncryptCFB, NS::DecryptCFB,      \
            NS::EncryptOne, NS::DecryptOne, NS::ExpandKey, false                                             \
    }

// The fastest rounds this processor runs, chosen once a process. Setting
// VELCORE_BLOWFISH_PORTABLE (to anything) keeps the portable rounds alone,
// and VELCORE_BLOWFISH_SCALAR the fastest scalar ones without the sliced
// ones, so that the tests reach every set on processors that have the
// faster ones too.
const Rounds& Chosen()
{
    static const Rounds rounds = [] {
        const bool portableOnly = std::getenv("VELCORE_BLOWFISH_PORTABLE") != nullptr;
        Rounds chosen = VEL_BF_ROUNDS(portable);
#if defined(VEL_BF_BMI)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("bmi") && !portableOnly)
            chosen = VEL_BF_ROUNDS(bmi);
#endif
        chosen.sliced =
            !portableOnly && !std::getenv("VELCORE_BLOWFISH_SCALAR") && velcore::blowfish_sliced::Supported();
        return chosen;
    }();
    return rounds;
}

// The sliced rounds take what they handle of a buffer (nothing when they
// are not chosen), the scalar ones the rest; in the chained modes the
// chain block passes from the one to the other.
void InSlicedThenScalar(bool sliced, decltype(&velcore::blowfish_sliced::EncryptECB) slicedRounds,
                        decltype(&portable::EncryptECB) scalarRounds, const unsigned int* p, portable::SBoxes s,
                        const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount)
{
    const unsigned int done = sliced ? slicedRounds(p, s, pInput, pOutput, blockCount) : 0;
    scalarRounds(p, s, pInput + 8 * done, pOutput + 8 * done, blockCount - done);
}

void ChainedInSlicedThenScalar(bool sliced, decltype(&velcore::blowfish_sliced::DecryptCBC) slicedRounds,
                               decltype(&portable::DecryptCBC) scalarRounds, const unsigned int* p, portable::SBoxes s,
                               const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount,
                               const SBlock& chain)
{
    unsigned int l = chain.m_uiLeft, r = chain.m_uiRight;
    const unsigned int done = sliced ? slicedRounds(p, s, pInput, pOutput, blockCount, l, r) : 0;
    scalarRounds(p, s, pInput + 8 * done, pOutput + 8 * done, blockCount - done, l, r);
}

} // namespace

CBlowFish::CBlowFish(unsigned char* ucKey, unsigned int keyLength, const SBlock& roChain)
    : m_oInitialChain(roChain), m_oCurrentChain(roChain)
{
    if (keyLength == 0)
        throw std::invalid_argument("Incorrect key length");
    keyLength = std::min(keyLength, kMaxKeyLength);

    std::memcpy(m_auiPArray, scm_auiInitP, sizeof(m_auiPArray));
    std::memcpy(m_auiSBoxes, scm_auiInitS, sizeof(m_auiSBoxes));

    unsigned int uiKeyPos = 0;
    for (unsigned int& uiWord : m_auiPArray)
    {
        unsigned int uiData = 0;
        for (int i = 0; i < 4; ++i)
        {
            uiData = (uiData << 8) | ucKey[uiKeyPos];
            uiKeyPos = (uiKeyPos + 1) % keyLength;
        }
        uiWord ^= uiData;
    }

    Chosen().expandKey(m_auiPArray, m_auiSBoxes);
}

void CBlowFish::ResetChain()
{
    m_oCurrentChain = m_oInitialChain;
}

void CBlowFish::Encrypt(unsigned char* pBuffer, unsigned int byteCount, int mode)
{
    Encrypt(pBuffer, pBuffer, byteCount, mode);
}

void CBlowFish::Decrypt(unsigned char* pBuffer, unsigned int byteCount, int mode)
{
    Decrypt(pBuffer, pBuffer, byteCount, mode);
}

void CBlowFish::Encrypt(const unsigned char* pInput, unsigned char* pOutput, unsigned int byteCount, int mode)
{
    CheckBufferLength(byteCount);
    const unsigned int blockCount = byteCount / 8;
    switch (mode)
    {
    case CBC:
        EncryptCBC(pInput, pOutput, blockCount);
        break;
    case CFB:
        EncryptCFB(pInput, pOutput, blockCount);
        break;
    default:
        EncryptECB(pInput, pOutput, blockCount);
        break;
    }
}

void CBlowFish::Decrypt(const unsigned char* pInput, unsigned char* pOutput, unsigned int byteCount, int mode)
{
    CheckBufferLength(byteCount);
    const unsigned int blockCount = byteCount / 8;
    switch (mode)
    {
    case CBC:
        DecryptCBC(pInput, pOutput, blockCount);
        break;
    case CFB:
        DecryptCFB(pInput, pOutput, blockCount);
        break;
    default:
        DecryptECB(pInput, pOutput, blockCount);
        break;
    }
}

void CBlowFish::Encrypt(SBlock& roBlock) const
{
    Chosen().encryptBlock(m_auiPArray, m_auiSBoxes, roBlock.m_uiLeft, roBlock.m_uiRight);
}

void CBlowFish::Decrypt(SBlock& roBlock) const
{
    Chosen().decryptBlock(m_auiPArray, m_auiSBoxes, roBlock.m_uiLeft, roBlock.m_uiRight);
}

unsigned int CBlowFish::F(unsigned int uiValue) const
{
    const unsigned int (*s)[256] = m_auiSBoxes;
    return ((s[0][uiValue >> 24] + s[1][(uiValue >> 16) & 0xFF]) ^ s[2][(uiValue >> 8) & 0xFF]) + s[3][uiValue & 0xFF];
}

void CBlowFish::EncryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Rounds& rounds = Chosen();
    InSlicedThenScalar(rounds.sliced, velcore::blowfish_sliced::EncryptECB, rounds.encryptECB, m_auiPArray, m_auiSBoxes,
                       pInput, pOutput, blockCount);
}

void CBlowFish::DecryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Rounds& rounds = Chosen();
    InSlicedThenScalar(rounds.sliced, velcore::blowfish_sliced::DecryptECB, rounds.decryptECB, m_auiPArray, m_auiSBoxes,
                       pInput, pOutput, blockCount);
}

void CBlowFish::EncryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    Chosen().encryptCBC(m_auiPArray, m_auiSBoxes, pInput, pOutput, blockCount, m_oCurrentChain.m_uiLeft,
                        m_oCurrentChain.m_uiRight);
}

void CBlowFish::DecryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Rounds& rounds = Chosen();
    ChainedInSlicedThenScalar(rounds.sliced, velcore::blowfish_sliced::DecryptCBC, rounds.decryptCBC, m_auiPArray,
                              m_auiSBoxes, pInput, pOutput, blockCount, m_oCurrentChain);
}

void CBlowFish::EncryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    Chosen().encryptCFB(m_auiPArray, m_auiSBoxes, pInput, pOutput, blockCount, m_oCurrentChain.m_uiLeft,
                        m_oCurrentChain.m_uiRight);
}

void CBlowFish::DecryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Rounds& rounds = Chosen();
    ChainedInSlicedThenScalar(rounds.sliced, velcore::blowfish_sliced::DecryptCFB, rounds.decryptCFB, m_auiPArray,
                              m_auiSBoxes, pInput, pOutput, blockCount, m_oCurrentChain);
}
