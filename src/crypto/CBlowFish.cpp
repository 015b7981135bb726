#include <velcore/CBlowFish.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

// The block operations are written for several independent blocks at once
// where a mode allows it (ECB both ways, CBC and CFB decryption): the
// S-box lookups of four blocks then overlap instead of waiting on each other.

namespace {

const unsigned int kMaxKeyLength = 56;

inline unsigned int Load32(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
}

inline void Store32(unsigned char* p, unsigned int v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

void CheckBufferLength(unsigned int byteCount)
{
    if (byteCount == 0 || byteCount % 8 != 0)
        throw std::invalid_argument("Incorrect buffer length");
}

// Read-only view of a key schedule for the block routines below.
struct Schedule
{
    explicit Schedule(const unsigned int* p, const unsigned int (*s)[256])
        : P(p), S0(s[0]), S1(s[1]), S2(s[2]), S3(s[3])
    {
    }
    const unsigned int* P;
    const unsigned int* S0;
    const unsigned int* S1;
    const unsigned int* S2;
    const unsigned int* S3;
};

#define VEL_BF_F(x) (((k.S0[(x) >> 24] + k.S1[((x) >> 16) & 0xFF]) ^ k.S2[((x) >> 8) & 0xFF]) + k.S3[(x)&0xFF])

// One Feistel round on one block: y ^= F(x) ^ P[i].
#define VEL_BF_R1(x, y, i) y ^= VEL_BF_F(x) ^ k.P[i];

// The same round on four blocks.
#define VEL_BF_R4(x, y, i)                                                                                   \
    {                                                                                                        \
        const unsigned int p = k.P[i];                                                                       \
        y##0 ^= VEL_BF_F(x##0) ^ p;                                                                          \
        y##1 ^= VEL_BF_F(x##1) ^ p;                                                                          \
        y##2 ^= VEL_BF_F(x##2) ^ p;                                                                          \
        y##3 ^= VEL_BF_F(x##3) ^ p;                                                                          \
    }

// The 16 rounds, with the P-array indices i1..i16 in the order used.
#define VEL_BF_ROUNDS(ROUND, X, Y, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13, i14, i15, i16) \
    ROUND(X, Y, i1) ROUND(Y, X, i2) ROUND(X, Y, i3) ROUND(Y, X, i4)                                      \
    ROUND(X, Y, i5) ROUND(Y, X, i6) ROUND(X, Y, i7) ROUND(Y, X, i8)                                      \
    ROUND(X, Y, i9) ROUND(Y, X, i10) ROUND(X, Y, i11) ROUND(Y, X, i12)                                   \
    ROUND(X, Y, i13) ROUND(Y, X, i14) ROUND(X, Y, i15) ROUND(Y, X, i16)

// Encrypts the block (l, r) in place.
inline void EncryptBlock(const Schedule& k, unsigned int& l, unsigned int& r)
{
    unsigned int L = l ^ k.P[0];
    unsigned int R = r;
    VEL_BF_ROUNDS(VEL_BF_R1, L, R, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
    l = R ^ k.P[17];
    r = L;
}

inline void DecryptBlock(const Schedule& k, unsigned int& l, unsigned int& r)
{
    unsigned int L = l ^ k.P[17];
    unsigned int R = r;
    VEL_BF_ROUNDS(VEL_BF_R1, L, R, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
    l = R ^ k.P[0];
    r = L;
}

// Four independent blocks (l[j], r[j]) in place.
inline void EncryptBlocks4(const Schedule& k, unsigned int* l, unsigned int* r)
{
    const unsigned int p0 = k.P[0];
    unsigned int L0 = l[0] ^ p0, L1 = l[1] ^ p0, L2 = l[2] ^ p0, L3 = l[3] ^ p0;
    unsigned int R0 = r[0], R1 = r[1], R2 = r[2], R3 = r[3];
    VEL_BF_ROUNDS(VEL_BF_R4, L, R, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
    const unsigned int p17 = k.P[17];
    l[0] = R0 ^ p17, l[1] = R1 ^ p17, l[2] = R2 ^ p17, l[3] = R3 ^ p17;
    r[0] = L0, r[1] = L1, r[2] = L2, r[3] = L3;
}

inline void DecryptBlocks4(const Schedule& k, unsigned int* l, unsigned int* r)
{
    const unsigned int p17 = k.P[17];
    unsigned int L0 = l[0] ^ p17, L1 = l[1] ^ p17, L2 = l[2] ^ p17, L3 = l[3] ^ p17;
    unsigned int R0 = r[0], R1 = r[1], R2 = r[2], R3 = r[3];
    VEL_BF_ROUNDS(VEL_BF_R4, L, R, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
    const unsigned int p0 = k.P[0];
    l[0] = R0 ^ p0, l[1] = R1 ^ p0, l[2] = R2 ^ p0, l[3] = R3 ^ p0;
    r[0] = L0, r[1] = L1, r[2] = L2, r[3] = L3;
}

// Reads four consecutive blocks from p.
inline void Load4(const unsigned char* p, unsigned int* l, unsigned int* r)
{
    for (int j = 0; j < 4; ++j)
    {
        l[j] = Load32(p + 8 * j);
        r[j] = Load32(p + 8 * j + 4);
    }
}

inline void Store4(unsigned char* p, const unsigned int* l, const unsigned int* r)
{
    for (int j = 0; j < 4; ++j)
    {
        Store32(p + 8 * j, l[j]);
        Store32(p + 8 * j + 4, r[j]);
    }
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

    SBlock oBlock;
    for (unsigned int i = 0; i < 18; i += 2)
    {
        Encrypt(oBlock);
        m_auiPArray[i] = oBlock.m_uiLeft;
        m_auiPArray[i + 1] = oBlock.m_uiRight;
    }
    for (auto& auiBox : m_auiSBoxes)
    {
        for (unsigned int i = 0; i < 256; i += 2)
        {
            Encrypt(oBlock);
            auiBox[i] = oBlock.m_uiLeft;
            auiBox[i + 1] = oBlock.m_uiRight;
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
    for (; blockCount >= 4; blockCount -= 4, pInput += 32, pOutput += 32)
    {
        unsigned int l[4], r[4];
        Load4(pInput, l, r);
        EncryptBlocks4(k, l, r);
        Store4(pOutput, l, r);
    }
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        unsigned int l = Load32(pInput), r = Load32(pInput + 4);
        EncryptBlock(k, l, r);
        Store32(pOutput, l);
        Store32(pOutput + 4, r);
    }
}

void CBlowFish::DecryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    for (; blockCount >= 4; blockCount -= 4, pInput += 32, pOutput += 32)
    {
        unsigned int l[4], r[4];
        Load4(pInput, l, r);
        DecryptBlocks4(k, l, r);
        Store4(pOutput, l, r);
    }
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        unsigned int l = Load32(pInput), r = Load32(pInput + 4);
        DecryptBlock(k, l, r);
        Store32(pOutput, l);
        Store32(pOutput + 4, r);
    }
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

// out = D(C) xor chain; chain = C
void CBlowFish::DecryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int cl = m_oCurrentChain.m_uiLeft, cr = m_oCurrentChain.m_uiRight;
    for (; blockCount >= 4; blockCount -= 4, pInput += 32, pOutput += 32)
    {
        unsigned int cipherL[4], cipherR[4];
        Load4(pInput, cipherL, cipherR);
        unsigned int l[4] = {cipherL[0], cipherL[1], cipherL[2], cipherL[3]};
        unsigned int r[4] = {cipherR[0], cipherR[1], cipherR[2], cipherR[3]};
        DecryptBlocks4(k, l, r);
        l[0] ^= cl, r[0] ^= cr;
        for (int j = 1; j < 4; ++j)
            l[j] ^= cipherL[j - 1], r[j] ^= cipherR[j - 1];
        cl = cipherL[3], cr = cipherR[3];
        Store4(pOutput, l, r);
    }
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        const unsigned int nextL = Load32(pInput), nextR = Load32(pInput + 4);
        unsigned int l = nextL, r = nextR;
        DecryptBlock(k, l, r);
        Store32(pOutput, l ^ cl);
        Store32(pOutput + 4, r ^ cr);
        cl = nextL, cr = nextR;
    }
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

// chain = E(chain); out = C xor chain; chain = C. The inputs of E are the
// previous cipher blocks, all known in advance.
void CBlowFish::DecryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const
{
    const Schedule k(m_auiPArray, m_auiSBoxes);
    unsigned int cl = m_oCurrentChain.m_uiLeft, cr = m_oCurrentChain.m_uiRight;
    for (; blockCount >= 4; blockCount -= 4, pInput += 32, pOutput += 32)
    {
        unsigned int cipherL[4], cipherR[4];
        Load4(pInput, cipherL, cipherR);
        unsigned int l[4] = {cl, cipherL[0], cipherL[1], cipherL[2]};
        unsigned int r[4] = {cr, cipherR[0], cipherR[1], cipherR[2]};
        EncryptBlocks4(k, l, r);
        for (int j = 0; j < 4; ++j)
            l[j] ^= cipherL[j], r[j] ^= cipherR[j];
        cl = cipherL[3], cr = cipherR[3];
        Store4(pOutput, l, r);
    }
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        const unsigned int nextL = Load32(pInput), nextR = Load32(pInput + 4);
        EncryptBlock(k, cl, cr);
        Store32(pOutput, cl ^ nextL);
        Store32(pOutput + 4, cr ^ nextR);
        cl = nextL, cr = nextR;
    }
}
