// SPDX-License-Identifier: BSL-1.0
#include <velcore/CBlowFish.h>

#include "OpenSslReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <random>
#include <string>

using velcore_test::Bytes;

namespace {

// Reads two digits at a time, so "F0E1" gives the bytes F0 and E1. An odd last digit is dropped
// without an error, and an empty string gives no bytes.
Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Takes the bytes with the highest first, as the cipher's halves are written: 01 23 45 67 becomes
// 0x01234567. At least eight bytes are needed, since the indexes are not checked.
SBlock BlockOf(const Bytes& eightBytes)
{
    auto half = [&](std::size_t at) {
        // The casts come before the shifts because a byte of 0x80 or more, promoted to a signed
        // int, would not fit after a shift by 24.
        return (unsigned int)eightBytes[at] << 24 | (unsigned int)eightBytes[at + 1] << 16 |
               (unsigned int)eightBytes[at + 2] << 8 | (unsigned int)eightBytes[at + 3];
    };
    return SBlock(half(0), half(4));
}

// Tests that use ECB alone leave the chain out, as that mode does not use it. The key copy dies on
// return, so the cipher must not depend on it afterwards.
CBlowFish MakeCipher(Bytes key, const SBlock& chain = SBlock())
{
    return CBlowFish(key.data(), static_cast<unsigned int>(key.size()), chain);
}

// The output is as long as the input because the cipher adds no padding; the input must therefore
// be a non-empty whole number of 8-byte blocks.
Bytes Apply(CBlowFish& cipher, bool encrypt, const Bytes& input, int mode)
{
    Bytes output(input.size());
    if (encrypt)
        cipher.Encrypt(input.data(), output.data(), static_cast<unsigned int>(input.size()), mode);
    else
        cipher.Decrypt(input.data(), output.data(), static_cast<unsigned int>(input.size()), mode);
    return output;
}

// The buffer is taken by value, so the caller's data stays intact and can be compared or used
// again.
Bytes ApplyInPlace(CBlowFish& cipher, bool encrypt, Bytes buffer, int mode)
{
    if (encrypt)
        cipher.Encrypt(buffer.data(), static_cast<unsigned int>(buffer.size()), mode);
    else
        cipher.Decrypt(buffer.data(), static_cast<unsigned int>(buffer.size()), mode);
    return buffer;
}

struct Vector
{
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published single-block ECB vectors, and published vectors of one key
// taken at several lengths.
const Vector kPublishedVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A596877869", "FEDCBA9876543210", "122BA70B3AB64AE0"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

// Every mode and direction against OpenSSL, out of place and in place, byte
// for byte, and each result decrypted back. OpenSSL takes keys of up to 72
// bytes, this cipher their first 56.
void ExpectMatchesOpenSsl(const Bytes& key, const Bytes& iv, const Bytes& input)
{
    // The cipher still receives the whole key, so with a 72-byte key a match also proves that its
    // last 16 bytes were ignored. Keys of up to 56 bytes pass through uncut.
    const Bytes referenceKey(key.begin(), key.begin() + std::min<std::size_t>(key.size(), 56));
    // One object serves all the calls below, so chain state left behind by one of them would spoil
    // a later CBC or CFB result.
    CBlowFish cipher = MakeCipher(key, BlockOf(iv));
    // In the decrypting rows the same random input plays the ciphertext. That works because,
    // without padding, any whole number of blocks is valid input in both directions.
    struct Expected
    {
        int mode;
        bool encrypt;
        Bytes output;
    } expectations[] = {
        {CBlowFish::ECB, true, velcore_test::ReferenceBlowfishEcb(referenceKey, input, true)},
        {CBlowFish::ECB, false, velcore_test::ReferenceBlowfishEcb(referenceKey, input, false)},
        {CBlowFish::CBC, true, velcore_test::ReferenceBlowfishCbc(referenceKey, iv, input, true)},
        {CBlowFish::CBC, false, velcore_test::ReferenceBlowfishCbc(referenceKey, iv, input, false)},
        {CBlowFish::CFB, true, velcore_test::ReferenceBlowfishCfb64(referenceKey, iv, input, true)},
        {CBlowFish::CFB, false, velcore_test::ReferenceBlowfishCfb64(referenceKey, iv, input, false)},
    };
    for (const Expected& e : expectations)
    {
        SCOPED_TRACE("mode " + std::to_string(e.mode) + (e.encrypt ? " encrypt" : " decrypt"));
        // A failed assertion leaves only this helper; the calling test goes on with its next key
        // or length.
        ASSERT_EQ(Apply(cipher, e.encrypt, input, e.mode), e.output);
        ASSERT_EQ(ApplyInPlace(cipher, e.encrypt, input, e.mode), e.output);
        // Running the opposite direction over the expected output must give the input back, for
        // the decrypting rows as well.
        ASSERT_EQ(Apply(cipher, !e.encrypt, e.output, e.mode), input);
    }
}

Bytes RandomBytes(std::mt19937& random, std::size_t count)
{
    Bytes bytes(count);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

} // namespace

TEST(BlowFish, PublishedVectorsEncryptAndDecrypt)
{
    for (const Vector& v : kPublishedVectors)
    {
        SCOPED_TRACE(v.key);
        // The keys here run from 1 to 24 bytes, so the key schedule has to repeat short keys
        // correctly as well as take 8-byte ones.
        CBlowFish cipher = MakeCipher(FromHex(v.key));
        EXPECT_EQ(Apply(cipher, true, FromHex(v.plain), CBlowFish::ECB), FromHex(v.cipher));
        EXPECT_EQ(Apply(cipher, false, FromHex(v.cipher), CBlowFish::ECB), FromHex(v.plain));
        EXPECT_EQ(Apply(cipher, true, FromHex(v.plain), 7), FromHex(v.cipher)); // unknown modes are ECB
    }
}

// Random keys of 1 to 72 bytes, buffers of 1 to 40 blocks, random chain
// blocks.
TEST(BlowFish, MatchesOpenSslInEveryModeAndDirection)
{
    // The fixed seed gives the same keys and buffers on each run, so a failure can be repeated.
    std::mt19937 random(20240917);
    for (unsigned int keyLength = 1; keyLength <= 72; ++keyLength)
    {
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE("key length " + std::to_string(keyLength));
            // The draws stand in separate statements so that their order, and with it the data for
            // the seed, is fixed.
            const Bytes key = RandomBytes(random, keyLength);
            const Bytes iv = RandomBytes(random, 8);
            // The remainder is 0 to 39, so the length runs from 8 to 320 bytes in whole blocks.
            const Bytes input = RandomBytes(random, 8 * (1 + random() % 40));
            ExpectMatchesOpenSsl(key, iv, input);
        }
    }
}

// Long buffers go through the rounds that take 64 blocks at once where the
// processor has them, with the blocks left over in the scalar rounds: the
// lengths lie on both sides of the group size, of its multiples, and of the
// shortest runs those rounds take, so that each hand-over of the chain (from
// group to group, and to the scalar rounds) is crossed.
TEST(BlowFish, LongBuffersMatchOpenSslInEveryModeAndDirection)
{
    std::mt19937 random(20250311);
    // For example, 63 blocks stay just short of a group, 129 are two groups and one block over,
    // and 1000 are fifteen groups and 40 over.
    for (unsigned int blocks : {23u, 24u, 25u, 63u, 64u, 65u, 71u, 72u, 127u, 128u, 129u, 147u, 148u, 200u, 1000u})
    {
        SCOPED_TRACE("blocks " + std::to_string(blocks));
        // Gives 1 to 56 bytes, so the cutting of long keys plays no part here.
        const Bytes key = RandomBytes(random, 1 + random() % 56);
        ExpectMatchesOpenSsl(key, RandomBytes(random, 8), RandomBytes(random, 8 * blocks));
    }
}

TEST(BlowFish, KeyIsCutToItsFirst56Bytes)
{
    Bytes key(72);
    // The step of 7 makes all 72 bytes differ, so a key cut or read at the wrong place gives
    // another result.
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(i * 7 + 1);
    Bytes other = key;
    other[56] ^= 0xFF; // differs only beyond the 56th byte
    const Bytes first56(key.begin(), key.begin() + 56);
    const Bytes data = FromHex("0123456789ABCDEFFEDCBA9876543210");

    CBlowFish reference = MakeCipher(first56);
    const Bytes expected = Apply(reference, true, data, CBlowFish::ECB);
    // 57 is the shortest key that is cut, its one extra byte being the one changed in other; 72
    // adds a longer tail.
    for (unsigned int length : {57u, 72u})
    {
        CBlowFish longKey(key.data(), length, SBlock());
        CBlowFish otherKey(other.data(), length, SBlock());
        EXPECT_EQ(Apply(longKey, true, data, CBlowFish::ECB), expected) << length;
        EXPECT_EQ(Apply(otherKey, true, data, CBlowFish::ECB), expected) << length;
    }
    // The counterpart: a key one byte shorter must encrypt differently, which shows that the 56th
    // byte still counts and the cut does not come too early.
    CBlowFish shorter = MakeCipher(Bytes(key.begin(), key.begin() + 55));
    EXPECT_NE(Apply(shorter, true, data, CBlowFish::ECB), expected);
}

TEST(BlowFish, EmptyKeyThrows)
{
    // The pointer is valid and the array is not empty, so the length of 0 alone must cause the
    // exception.
    unsigned char key[1] = {1};
    try
    {
        CBlowFish cipher(key, 0, SBlock());
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Incorrect key length");
    }
}

TEST(BlowFish, BadBufferLengthThrowsBeforeTouchingTheBuffer)
{
    CBlowFish cipher = MakeCipher(FromHex("0123456789ABCDEF"));
    // 0 is a multiple of 8 and still refused; 1 and 7 are less than a block, 12 and 17 lie between
    // whole blocks.
    for (unsigned int length : {0u, 1u, 7u, 12u, 17u})
    {
        for (int mode : {CBlowFish::ECB, CBlowFish::CBC, CBlowFish::CFB})
        {
            // Operations 0 and 1 work in place, 2 and 3 from one buffer to another, with
            // encryption first in each pair.
            for (int operation = 0; operation < 4; ++operation)
            {
                SCOPED_TRACE("length " + std::to_string(length) + " mode " + std::to_string(mode) + " operation " +
                             std::to_string(operation));
                // 24 bytes hold the largest length, 17, even rounded up to whole blocks, so a
                // stray write would land inside the buffer and be seen. The output's different
                // fill also reveals input copied across.
                const Bytes original(24, 0xA5);
                Bytes input = original;
                Bytes output(24, 0x5A);
                try
                {
                    switch (operation)
                    {
                    case 0: cipher.Encrypt(input.data(), length, mode); break;
                    case 1: cipher.Decrypt(input.data(), length, mode); break;
                    case 2: cipher.Encrypt(input.data(), output.data(), length, mode); break;
                    default: cipher.Decrypt(input.data(), output.data(), length, mode); break;
                    }
                    // Unlike FAIL, this does not leave the test, so the buffers are still compared
                    // and the remaining combinations still run.
                    ADD_FAILURE() << "no exception";
                }
                catch (const std::exception& e)
                {
                    EXPECT_STREQ(e.what(), "Incorrect buffer length");
                }
                EXPECT_EQ(input, original);
                EXPECT_EQ(output, Bytes(24, 0x5A));
            }
        }
    }
}

// Every call starts from the chain block given at construction: the object
// keeps no chain state between calls, and ResetChain changes nothing.
TEST(BlowFish, CallsAreIndependentOfEachOther)
{
    // The chain is not zero, so a call that started from an empty chain would not pass for one
    // that used it. ECB is left out below because it takes no chain.
    const SBlock chain(0x01234567, 0x89ABCDEF);
    CBlowFish cipher = MakeCipher(FromHex("FEDCBA9876543210"), chain);
    const Bytes data = FromHex("00112233445566778899AABBCCDDEEFF");
    for (int mode : {CBlowFish::CBC, CBlowFish::CFB})
    {
        SCOPED_TRACE(mode);
        const Bytes first = Apply(cipher, true, Bytes(data.begin(), data.begin() + 8), mode);
        // If the chain carried over, this second call would start from the first ciphertext block
        // and give a different result.
        EXPECT_EQ(Apply(cipher, true, Bytes(data.begin(), data.begin() + 8), mode), first);
        const Bytes whole = Apply(cipher, true, data, mode);
        cipher.ResetChain();
        EXPECT_EQ(Apply(cipher, true, data, mode), whole);
        // A block's ciphertext depends only on the chain, the key and the data up to that block,
        // so the longer message must begin with the same eight bytes.
        EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 8), first);
        // A new object with the same key and chain can decrypt the result, so nothing from the
        // encrypting object is needed.
        CBlowFish fresh = MakeCipher(FromHex("FEDCBA9876543210"), chain);
        EXPECT_EQ(Apply(fresh, false, whole, mode), data);
    }
}

// CBC is used because its result depends on both the key and the chain; ECB would not notice a
// chain that was lost in copying.
TEST(BlowFish, CopiesCarryKeyAndChain)
{
    const SBlock chain(0xDEADBEEF, 0x00C0FFEE);
    CBlowFish original = MakeCipher(FromHex("0123456789ABCDEF"), chain);
    const Bytes data = FromHex("0011223344556677");
    const Bytes expected = Apply(original, true, data, CBlowFish::CBC);

    CBlowFish copy(original);
    // It starts with another key and the default chain, so the assignment has to replace both for
    // the last check to hold.
    CBlowFish assigned = MakeCipher(FromHex("00"));
    assigned = original;
    EXPECT_EQ(Apply(copy, true, data, CBlowFish::CBC), expected);
    EXPECT_EQ(Apply(assigned, true, data, CBlowFish::CBC), expected);
}
