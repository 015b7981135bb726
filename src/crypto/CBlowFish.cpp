#include <velcore/CBlowFish.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

// The block operations are written for several independent blocks at once
// where a mode allows it (ECB both ways, CBC and CFB decryption): the S-box
// lookups of those blocks then overlap instead of waiting on each other.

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

// Read-only view of a key schedule for the block routines below. The four
// S-boxes are reached through one base pointer, which leaves registers for
// the halves of several blocks.
struct Schedule
{
    Schedule(const unsigned int* p, const unsigned int (*s)[256]) : P(p), S(s) {}
    const unsigned int* P;
    const unsigned int (*S)[256];
};

// The round function F over the schedule k in scope.
#define VEL_BF_F(x) (((k.S[0][(x) >> 24] + k.S[1][((x) >> 16) & 0xFF]) ^ k.S[2][((x) >> 8) & 0xFF]) + k.S[3][(x)&0xFF])

// Fully unrolled loops keep the halves of all blocks in registers.
#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 8)
#define VEL_BF_UNROLL _Pragma("GCC unroll 16")
#else
#define VEL_BF_UNROLL
#endif

// Blocks processed together where they are independent of each other: five
// keep the halves in registers on x86-64 and gave the best throughput.
const int kLanes = 5;

// Encrypts N independent blocks (l[j], r[j]) in place: the 16 rounds of
// each block, the rounds of all blocks interleaved.
template <int N>
VEL_BF_INLINE void EncryptLanes(const Schedule& k, unsigned int (&l)[N], unsigned int (&r)[N])
{
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
        l[j] ^= k.P[0];
    VEL_BF_UNROLL
    for (int i = 1; i < 17; i += 2)
    {
        const unsigned int p = k.P[i];
        const unsigned int q = k.P[i + 1];
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
            r[j] ^= VEL_BF_F(l[j]) ^ p;
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
            l[j] ^= VEL_BF_F(r[j]) ^ q;
    }
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
    {
        const unsigned int t = r[j] ^ k.P[17];
        r[j] = l[j];
        l[j] = t;
    }
}

// The same rounds with the P-array in reverse order.
template <int N>
VEL_BF_INLINE void DecryptLanes(const Schedule& k, unsigned int (&l)[N], unsigned int (&r)[N])
{
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
        l[j] ^= k.P[17];
    VEL_BF_UNROLL
    for (int i = 16; i > 0; i -= 2)
    {
        const unsigned int p = k.P[i];
        const unsigned int q = k.P[i - 1];
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
            r[j] ^= VEL_BF_F(l[j]) ^ p;
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
            l[j] ^= VEL_BF_F(r[j]) ^ q;
    }
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
    {
        const unsigned int t = r[j] ^ k.P[0];
        r[j] = l[j];
        l[j] = t;
    }
}

VEL_BF_INLINE void EncryptBlock(const Schedule& k, unsigned int& l, unsigned int& r)
{
    unsigned int al[1] = {l}, ar[1] = {r};
    EncryptLanes<1>(k, al, ar);
    l = al[0], r = ar[0];
}

VEL_BF_INLINE void DecryptBlock(const Schedule& k, unsigned int& l, unsigned int& r)
{
    unsigned int al[1] = {l}, ar[1] = {r};
    DecryptLanes<1>(k, al, ar);
    l = al[0], r = ar[0];
}

// Reads N consecutive blocks from p.
template <int N>
VEL_BF_INLINE void LoadBlocks(const unsigned char* p, unsigned int (&l)[N], unsigned int (&r)[N])
{
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
    {
        l[j] = Load32(p + 8 * j);
        r[j] = Load32(p + 8 * j + 4);
    }
}

template <int N>
VEL_BF_INLINE void StoreBlocks(unsigned char* p, const unsigned int (&l)[N], const unsigned int (&r)[N])
{
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
    {
        Store32(p + 8 * j, l[j]);
        Store32(p + 8 * j + 4, r[j]);
    }
}

// N independent ECB blocks from pInput to pOutput.
template <bool bEncrypt, int N>
VEL_BF_INLINE void ECBStep(const Schedule& k, const unsigned char* pInput, unsigned char* pOutput)
{
    unsigned int l[N], r[N];
    LoadBlocks(pInput, l, r);
    if (bEncrypt)
        EncryptLanes(k, l, r);
    else
        DecryptLanes(k, l, r);
    StoreBlocks(pOutput, l, r);
}

// Runs step<N> on blockCount blocks: kLanes at a time, then the blocks
// left over (fewer than kLanes) together in one narrower step, so that a
// short message's blocks still overlap.
template <template <int> class Step, class... Args>
VEL_BF_INLINE void InLanes(unsigned int blockCount, const unsigned char* pInput, unsigned char* pOutput,
                           Args&... args)
{
    for (; blockCount >= kLanes; blockCount -= kLanes, pInput += 8 * kLanes, pOutput += 8 * kLanes)
        Step<kLanes>::Run(pInput, pOutput, args...);
    static_assert(kLanes == 5, "the leftover steps below cover 1 to 4 blocks");
    switch (blockCount)
    {
    case 4:
        Step<4>::Run(pInput, pOutput, args...);
        break;
    case 3:
        Step<3>::Run(pInput, pOutput, args...);
        break;
    case 2:
        Step<2>::Run(pInput, pOutput, args...);
        break;
    case 1:
        Step<1>::Run(pInput, pOutput, args...);
        break;
    default:
        break;
    }
}

template <int N>
struct EncryptECBStep
{
    static VEL_BF_INLINE void Run(const unsigned char* pInput, unsigned char* pOutput, const Schedule& k)
    {
        ECBStep<true, N>(k, pInput, pOutput);
    }
};

template <int N>
struct DecryptECBStep
{
    static VEL_BF_INLINE void Run(const unsigned char* pInput, unsigned char* pOutput, const Schedule& k)
    {
        ECBStep<false, N>(k, pInput, pOutput);
    }
};

// CBC decryption, N blocks a step: out = D(C) xor chain; chain = C. All
// cipher blocks are read before any output is written, so pOutput may be
// pInput.
template <int N>
VEL_BF_INLINE void DecryptCBCStep(const Schedule& k, const unsigned char* pInput, unsigned char* pOutput,
                                  unsigned int& cl, unsigned int& cr)
{
    unsigned int cipherL[N], cipherR[N], l[N], r[N];
    LoadBlocks(pInput, cipherL, cipherR);
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
        l[j] = cipherL[j], r[j] = cipherR[j];
    DecryptLanes(k, l, r);
    l[0] ^= cl, r[0] ^= cr;
    VEL_BF_UNROLL
    for (int j = 1; j < N; ++j)
        l[j] ^= cipherL[j - 1], r[j] ^= cipherR[j - 1];
    cl = cipherL[N - 1], cr = cipherR[N - 1];
    StoreBlocks(pOutput, l, r);
}

// CFB decryption, N blocks a step: out = C xor E(previous C); chain = C.
template <int N>
VEL_BF_INLINE void DecryptCFBStep(const Schedule& k, const unsigned char* pInput, unsigned char* pOutput,
                                  unsigned int& cl, unsigned int& cr)
{
    unsigned int cipherL[N], cipherR[N], l[N], r[N];
    LoadBlocks(pInput, cipherL, cipherR);
    l[0] = cl, r[0] = cr;
    VEL_BF_UNROLL
    for (int j = 1; j < N; ++j)
        l[j] = cipherL[j - 1], r[j] = cipherR[j - 1];
    EncryptLanes(k, l, r);
    VEL_BF_UNROLL
    for (int j = 0; j < N; ++j)
        l[j] ^= cipherL[j], r[j] ^= cipherR[j];
    cl = cipherL[N - 1], cr = cipherR[N - 1];
    StoreBlocks(pOutput, l, r);
}

template <int N>
struct DecryptCBCSteps
{
    static VEL_BF_INLINE void Run(const unsigned char* pInput, unsigned char* pOutput, const Schedule& k,
                                  unsigned int& cl, unsigned int& cr)
    {
        DecryptCBCStep<N>(k, pInput, pOutput, cl, cr);
    }
};

template <int N>
struct DecryptCFBSteps
{
    static VEL_BF_INLINE void Run(const unsigned char* pInput, unsigned char* pOutput, const Schedule& k,
                                  unsigned int& cl, unsigned int& cr)
    {
        DecryptCFBStep<N>(k, pInput, pOutput, cl, cr);
    }
};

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

    // Each result replaces the next two words; later encryptions already use
    // the words replaced before them.
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int l = 0, r = 0;
    for (unsigned int i = 0; i < 18; i += 2)
    {
        EncryptBlock(k, l, r);
        m_auiPArray[i] = l;
        m_auiPArray[i + 1] = r;
    }
    // The P-array is final now; a local copy of it cannot alias the S-box
    // stores, so it need not be reloaded after each of them.
    unsigned int auiFinalP[18];
    std::memcpy(auiFinalP, m_auiPArray, sizeof(auiFinalP));
    const Schedule kFinalP(auiFinalP, m_auiSBoxes);
    for (auto& auiBox : m_auiSBoxes)
    {
        for (unsigned int i = 0; i < 256; i += 2)
        {
            EncryptBlock(kFinalP, l, r);
            auiBox[i] = l;
            auiBox[i + 1] = r;
        }
    }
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
    EncryptBlock(Schedule(m_auiPArray, m_auiSBoxes), roBlock.m_uiLeft, roBlock.m_uiRight);
}

void CBlowFish::Decrypt(SBlock& roBlock) const
{
    DecryptBlock(Schedule(m_auiPArray, m_auiSBoxes), roBlock.m_uiLeft, roBlock.m_uiRight);
}

unsigned int CBlowFish::F(unsigned int uiValue) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    return VEL_BF_F(uiValue);
}

void CBlowFish::EncryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    InLanes<EncryptECBStep>(blockCount, pInput, pOutput, k);
}

void CBlowFish::DecryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    InLanes<DecryptECBStep>(blockCount, pInput, pOutput, k);
}

// out = E(B xor chain); chain = out
void CBlowFish::EncryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int l = m_oCurrentChain.m_uiLeft, r = m_oCurrentChain.m_uiRight;
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        l ^= Load32(pInput);
        r ^= Load32(pInput + 4);
        EncryptBlock(k, l, r);
        Store32(pOutput, l);
        Store32(pOutput + 4, r);
    }
}

void CBlowFish::DecryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int cl = m_oCurrentChain.m_uiLeft, cr = m_oCurrentChain.m_uiRight;
    InLanes<DecryptCBCSteps>(blockCount, pInput, pOutput, k, cl, cr);
}

// chain = E(chain); out = B xor chain; chain = out
void CBlowFish::EncryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int l = m_oCurrentChain.m_uiLeft, r = m_oCurrentChain.m_uiRight;
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        EncryptBlock(k, l, r);
        l ^= Load32(pInput);
        r ^= Load32(pInput + 4);
        Store32(pOutput, l);
        Store32(pOutput + 4, r);
    }
}

// The inputs of E are the previous cipher blocks, all known in advance.
void CBlowFish::DecryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int cl = m_oCurrentChain.m_uiLeft, cr = m_oCurrentChain.m_uiRight;
    InLanes<DecryptCFBSteps>(blockCount, pInput, pOutput, k, cl, cr);
}
