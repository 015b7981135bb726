// SPDX-License-Identifier: BSL-1.0
// The block routines and mode loops of CBlowFish, written once over a
// policy `Bytes` (First, Second, Third, Fourth: the bytes of a word, most
// significant first) that the including file defines in the enclosing
// namespace. Included once for each instruction set that CBlowFish chooses
// between at run time, each time in a namespace of its own; no include
// guard for that reason.
//
// The block operations are written for several independent blocks at once
// where a mode allows it (ECB both ways, CBC and CFB decryption): the S-box
// lookups of those blocks then overlap instead of waiting on each other.

// Read-only view of a key schedule for the block routines below. The four
// S-boxes are reached through one base pointer, which leaves registers for
// the halves of several blocks.
struct Schedule
{
    Schedule(const unsigned int* p, const unsigned int (*s)[256]) : P(p), S(s) {}
    const unsigned int* P;
    const unsigned int (*S)[256];
};

// The round function F over the schedule k in scope; Bytes picks the four
// bytes of x, most significant first.
#define VEL_BF_F(x)                                                                                             \
    (((k.S[0][Bytes::First(x)] + k.S[1][Bytes::Second(x)]) ^ k.S[2][Bytes::Third(x)]) + k.S[3][Bytes::Fourth(x)])

// Blocks processed together where they are independent of each other: five
// keep the halves in registers on x86-64 and gave the best throughput.
const int kLanes = 5;

// Encrypts N independent blocks (l[j], r[j]) in place: the 16 rounds of
// each block, the rounds of all blocks interleaved. A half takes its P-word
// before F of the other half is ready, which keeps that xor off the chain
// from one round to the next (what the chained modes wait on).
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
        {
            r[j] ^= p;
            r[j] ^= VEL_BF_F(l[j]);
        }
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
        {
            l[j] ^= q;
            l[j] ^= VEL_BF_F(r[j]);
        }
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
        {
            r[j] ^= p;
            r[j] ^= VEL_BF_F(l[j]);
        }
        VEL_BF_UNROLL
        for (int j = 0; j < N; ++j)
        {
            l[j] ^= q;
            l[j] ^= VEL_BF_F(r[j]);
        }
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


// The entry points, out of line: the mode loops over blockCount blocks
// (the chained ones from the chain block (l, r)), single blocks, and the
// key schedule.
using SBoxes = const unsigned int (*)[256];

void EncryptECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                unsigned int blockCount)
{
    const Schedule k(p, s);
    InLanes<EncryptECBStep>(blockCount, pInput, pOutput, k);
}

void DecryptECB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                unsigned int blockCount)
{
    const Schedule k(p, s);
    InLanes<DecryptECBStep>(blockCount, pInput, pOutput, k);
}

// out = E(B xor chain); chain = out
void EncryptCBC(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                unsigned int blockCount, unsigned int l, unsigned int r)
{
    const Schedule k(p, s);
    for (; blockCount > 0; --blockCount, pInput += 8, pOutput += 8)
    {
        l ^= Load32(pInput);
        r ^= Load32(pInput + 4);
        EncryptBlock(k, l, r);
        Store32(pOutput, l);
        Store32(pOutput + 4, r);
    }
}

void DecryptCBC(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                unsigned int blockCount, unsigned int l, unsigned int r)
{
    const Schedule k(p, s);
    InLanes<DecryptCBCSteps>(blockCount, pInput, pOutput, k, l, r);
}

// chain = E(chain); out = B xor chain; chain = out
void EncryptCFB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                unsigned int blockCount, unsigned int l, unsigned int r)
{
    const Schedule k(p, s);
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
void DecryptCFB(const unsigned int* p, SBoxes s, const unsigned char* pInput, unsigned char* pOutput,
                unsigned int blockCount, unsigned int l, unsigned int r)
{
    const Schedule k(p, s);
    InLanes<DecryptCFBSteps>(blockCount, pInput, pOutput, k, l, r);
}

void EncryptOne(const unsigned int* p, SBoxes s, unsigned int& l, unsigned int& r)
{
    EncryptBlock(Schedule(p, s), l, r);
}

void DecryptOne(const unsigned int* p, SBoxes s, unsigned int& l, unsigned int& r)
{
    DecryptBlock(Schedule(p, s), l, r);
}

// After the key is folded into pArray: each encryption result replaces the
// next two words; later encryptions already use the words replaced before
// them.
void ExpandKey(unsigned int* pArray, unsigned int (*sBoxes)[256])
{
    unsigned int l = 0, r = 0;
    for (unsigned int i = 0; i < 18; i += 2)
    {
        EncryptBlock(Schedule(pArray, sBoxes), l, r);
        pArray[i] = l;
        pArray[i + 1] = r;
    }
    // The P-array is final now; a local copy of it cannot alias the S-box
    // stores, so it need not be reloaded after each of them.
    unsigned int auiFinalP[18];
    std::memcpy(auiFinalP, pArray, sizeof(auiFinalP));
    const Schedule kFinalP(auiFinalP, sBoxes);
    for (int box = 0; box < 4; ++box)
    {
        for (unsigned int i = 0; i < 256; i += 2)
        {
            EncryptBlock(kFinalP, l, r);
            sBoxes[box][i] = l;
            sBoxes[box][i + 1] = r;
        }
    }
}

#undef VEL_BF_F
