// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_CryptTool.h>

#include "OpenSslReference.h"
#include "support/CapturingChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>

using velcore_test::Bytes;

namespace {

// Checks C_CryptTool's Encrypt and Decrypt byte by byte against Blowfish-CFB results from OpenSSL,
// along with the size limits, the error lines and the key setting. The tests put text and output
// in heap buffers of exact length, call the tool, then compare the buffer with the expected bytes
// and, where it matters, the captured log. The key belongs to the class, not to an object, so the
// fixture resets it after each test; otherwise a changed key would reach the next one. The default
// key given here must equal the tool's own, since the expected bytes are computed from it.
const std::string kDefaultKey = "4913;TOWER,PLUMB";
const char* const kEncryptError = "C_CryptTool: Encrypt error: unexpected buffer size !!\n";
const char* const kDecryptError = "C_CryptTool: Decrypt error: unexpected buffer size !!\n";

// What the tool must produce for text: the text padded with spaces to a
// multiple of 16, Blowfish-CFB encrypted from a zero chain under key.
Bytes ExpectedCipher(const std::string& text, const std::string& key = kDefaultKey)
{
    std::string padded = text;
    // Integer division rounds up to whole blocks of 16: 5 characters give 20 / 16 * 16 = 16 bytes,
    // 20 characters give 35 / 16 * 16 = 32, and an empty text stays empty.
    padded.resize((text.size() + 15) / 16 * 16, ' ');
    return velcore_test::ReferenceBlowfishCfb64(Bytes(key.begin(), key.end()), Bytes(8, 0),
                                                Bytes(padded.begin(), padded.end()), true);
}

Bytes Concat(Bytes a, const std::string& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Prefix(Bytes bytes, std::size_t length)
{
    // Cutting a CFB result leaves valid cipher bytes, because each one depends only on the plain
    // bytes up to its own position.
    bytes.resize(length);
    return bytes;
}

// A heap buffer of exactly the given bytes, so that AddressSanitizer reports
// any access beyond them.
struct ExactBuffer
{
    explicit ExactBuffer(const std::string& bytes) : size(bytes.size()), data(new char[bytes.size()])
    {
        std::memcpy(data.get(), bytes.data(), size);
    }
    std::string Content() const { return std::string(data.get(), size); }
    Bytes Unsigned() const { return Bytes(data.get(), data.get() + size); }

    std::size_t size;
    std::unique_ptr<char[]> data;
};

ExactBuffer Text(const std::string& text)
{
    // The terminator lies inside the allocation as its last byte, so reading past it is an
    // overread. A temporary made here lives until the end of the full expression, which keeps its
    // pointer valid during the Encrypt call.
    return ExactBuffer(text + '\0');
}

class CryptTool : public ::testing::Test
{
protected:
    void SetUp() override { m_log = velcore_test::CapturingChannel::Install(); }
    void TearDown() override
    {
        C_CryptTool::ResetKey();
        for (const std::string& line : m_log->Texts())
            EXPECT_EQ(line.find(kDefaultKey), std::string::npos) << line;
    }

    velcore_test::CapturingChannel::Ptr m_log;
    C_CryptTool m_tool;
};

} // namespace

TEST_F(CryptTool, ShortTextRoundTripKeepsThePadding)
{
    ExactBuffer output = Text(std::string(15, '\0'));
    ASSERT_TRUE(m_tool.Encrypt(Text("HELLO").data.get(), 16, output.data.get()));
    EXPECT_EQ(output.Unsigned(), ExpectedCipher("HELLO"));

    // 16 text bytes need a 17th for the terminating zero; the 'x' filling proves that Decrypt
    // writes that zero itself.
    ExactBuffer plain(std::string(17, 'x'));
    ASSERT_TRUE(m_tool.Decrypt(reinterpret_cast<const unsigned char*>(output.data.get()), 16, plain.data.get(), 17));
    EXPECT_EQ(plain.Content(), std::string("HELLO           ") + '\0');
    EXPECT_TRUE(m_log->Texts().empty());
}

// What follows the encrypted bytes is the rest of the old output content,
// padded with spaces to a multiple of 16, then zero bytes.
TEST_F(CryptTool, OutputKeepsTheOldContentBeyondTheEncryptedBytes)
{
    struct Case
    {
        std::string text;
        unsigned short size;
        std::string oldContent;
        // Covers all size bytes. In the second case 3 characters become 16 cipher bytes over A to
        // P, the remaining 6 letters QRSTUV get 10 spaces to reach 32, and 16 zeros fill up to 48.
        // In the fourth, 20 characters pad to 32 but only the first 16 bytes fit.
        Bytes expected;
    } cases[] = {
        {"0123456789ABCDEF", 32, "", Concat(ExpectedCipher("0123456789ABCDEF"), std::string(16, '\0'))},
        {"abc", 48, "ABCDEFGHIJKLMNOPQRSTUV",
         Concat(ExpectedCipher("abc"), "QRSTUV" + std::string(10, ' ') + std::string(16, '\0'))},
        {"a longer text of 20", 32, "old", ExpectedCipher("a longer text of 20")},
        {"twenty characters!!!", 16, "", Prefix(ExpectedCipher("twenty characters!!!"), 16)},
        {std::string(112, 't'), 128, std::string(112, 'o'),
         Concat(ExpectedCipher(std::string(112, 't')), std::string(16, '\0'))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string initial = c.oldContent;
        initial.resize(c.size, '\0');
        ExactBuffer output(initial);
        ASSERT_TRUE(m_tool.Encrypt(Text(c.text).data.get(), c.size, output.data.get()));
        EXPECT_EQ(output.Unsigned(), c.expected);
    }
}

// The old content is read only up to size bytes: a buffer of exactly size
// bytes without a terminating zero is no overread.
TEST_F(CryptTool, OldContentIsReadOnlyUpToSize)
{
    ExactBuffer output(std::string(32, 'o'));
    ASSERT_TRUE(m_tool.Encrypt(Text("abc").data.get(), 32, output.data.get()));
    EXPECT_EQ(output.Unsigned(), Concat(ExpectedCipher("abc"), std::string(16, 'o')));
}

TEST_F(CryptTool, EncryptRefusesSizesAndContentsBeyondTheLimits)
{
    struct Case
    {
        const char* what;
        std::string text;
        // Sizes must be multiples of 16 from 16 to 128, so 144 fails only for being too large.
        // Text and old content may each hold up to 112 characters, hence the cases with 113.
        unsigned short size;
        std::string oldContent; // exactly size bytes are allocated
    } cases[] = {
        {"size 0", "abc", 0, ""},
        {"size 24", "abc", 24, ""},
        {"size 8", "abc", 8, ""},
        {"size 144", "abc", 144, ""},
        {"size 65535", "abc", 65535, ""},
        {"text of 113", std::string(113, 't'), 128, ""},
        {"text of 300", std::string(300, 't'), 128, ""},
        {"old content of 113", "abc", 128, std::string(113, 'o')},
        {"old content without terminator", "abc", 128, std::string(128, 'o')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_log->Clear();
        std::string initial = c.oldContent;
        initial.resize(c.size, '\0');
        ExactBuffer output(initial);
        EXPECT_FALSE(m_tool.Encrypt(Text(c.text).data.get(), c.size, output.data.get()));
        // A refusal must leave the output untouched and log exactly one line.
        EXPECT_EQ(output.Content(), initial);
        EXPECT_EQ(m_log->Texts(), std::vector<std::string>{kEncryptError});
    }
}

TEST_F(CryptTool, EmptyTextThrowsTheCipherError)
{
    ExactBuffer output(std::string(16, 'o'));
    try
    {
        // An empty text pads to zero bytes, which the cipher rejects by throwing; this is not the
        // false return and log line of a bad size.
        m_tool.Encrypt(Text("").data.get(), 16, output.data.get());
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Incorrect buffer length");
    }
    EXPECT_EQ(output.Content(), std::string(16, 'o'));
}

TEST_F(CryptTool, DecryptRefusesBadSizesAndLeavesZeroes)
{
    // 32 bytes, so that the largest cipherSize below still lies within the buffer.
    const Bytes cipher = Concat(ExpectedCipher("0123456789ABCDEF"), std::string(16, ' '));
    struct Case
    {
        unsigned short cipherSize;
        // Must be at least cipherSize + 1: 16 into 17 works in the round trip, while 16 into 16
        // leaves no place for the terminator. 24 into 40 has room enough and fails only because 24
        // is not a multiple of 16.
        unsigned short textSize;
    } cases[] = {{0, 17}, {8, 17}, {24, 40}, {16, 16}, {32, 17}, {16, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cipherSize) + " into " + std::to_string(c.textSize));
        m_log->Clear();
        ExactBuffer plain(std::string(c.textSize, 'x'));
        EXPECT_FALSE(m_tool.Decrypt(cipher.data(), c.cipherSize, plain.data.get(), c.textSize));
        // Unlike a refused Encrypt, a refused Decrypt clears its whole output, so no 'x' may
        // remain.
        EXPECT_EQ(plain.Content(), std::string(c.textSize, '\0'));
        EXPECT_EQ(m_log->Texts(), std::vector<std::string>{kDecryptError});
    }
}

TEST_F(CryptTool, KeySettingChangesTheCipher)
{
    const std::string otherKey = "another key of the host";
    ASSERT_TRUE(C_CryptTool::SetKey(otherKey));
    ExactBuffer output(std::string(16, '\0'));
    ASSERT_TRUE(m_tool.Encrypt(Text("HELLO").data.get(), 16, output.data.get()));
    EXPECT_EQ(output.Unsigned(), ExpectedCipher("HELLO", otherKey));

    // An empty key is refused and the one set before stays in force, as the next encryption shows.
    EXPECT_FALSE(C_CryptTool::SetKey(""));
    ExactBuffer again(std::string(16, '\0'));
    ASSERT_TRUE(m_tool.Encrypt(Text("HELLO").data.get(), 16, again.data.get()));
    EXPECT_EQ(again.Unsigned(), ExpectedCipher("HELLO", otherKey));

    // Data written under the default key still decrypts once it is back.
    C_CryptTool::ResetKey();
    // Computed by the reference under the default key, so this decryption does not rest on the
    // tool's own Encrypt.
    const Bytes stored = ExpectedCipher("HELLO");
    ExactBuffer plain(std::string(17, 'x'));
    ASSERT_TRUE(m_tool.Decrypt(stored.data(), 16, plain.data.get(), 17));
    EXPECT_EQ(plain.Content(), std::string("HELLO           ") + '\0');
}
