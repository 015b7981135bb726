// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_CryptoManager.h>

#include "OpenSslReference.h"
#include "support/CapturingChannel.h"

#include <Poco/Crypto/CipherKey.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <openssl/err.h>

#include <string>

using velcore_test::Bytes;

namespace {

const char* const kCipher = "aes-256-cbc";
const char* const kPassPhrase = "workshop pass phrase";

// A host's manager: the pass phrase is set at construction, the cipher name
// only when the manager prepares the key.
class HostCryptoManager : public C_CryptoManager
{
public:
    HostCryptoManager(const std::string& cipherName, const std::string& passPhrase) : m_sPendingName(cipherName)
    {
        m_sEncryptionKey = passPhrase;
    }
    void prepareKey() override { m_sCipherName = m_sPendingName; }

private:
    std::string m_sPendingName;
};

class ThrowingCryptoManager : public C_CryptoManager
{
public:
    void prepareKey() override { throw Poco::IllegalStateException("no key"); }
};

// The display text Poco gives for building a key with this cipher name.
std::string PocoKeyError(const std::string& cipherName)
{
    try
    {
        Poco::Crypto::CipherKey key(cipherName, kPassPhrase, "", 2000);
    }
    catch (const Poco::Exception& e)
    {
        return e.displayText();
    }
    return "no error";
}

std::string StripLineBreaks(std::string text)
{
    std::string result;
    for (char c : text)
        if (c != '\r' && c != '\n')
            result += c;
    return result;
}

class CryptoManager : public ::testing::Test
{
protected:
    void SetUp() override { m_log = velcore_test::CapturingChannel::Install(); }
    void TearDown() override
    {
        for (const std::string& line : m_log->Texts())
            EXPECT_EQ(line.find(kPassPhrase), std::string::npos) << line;
    }

    velcore_test::CapturingChannel::Ptr m_log;
};

} // namespace

TEST_F(CryptoManager, PassPhraseIsThereBeforeAnyCall)
{
    HostCryptoManager manager(kCipher, kPassPhrase);
    EXPECT_EQ(manager.getEncryptionKey(), kPassPhrase);
    HostCryptoManager copy(manager);
    EXPECT_EQ(copy.getEncryptionKey(), kPassPhrase);
}

TEST_F(CryptoManager, RoundTripsEmptyAndLongTexts)
{
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "line " + std::to_string(i) + " of a long text\n";
    for (const std::string& text : {std::string(), std::string("x"), longText})
    {
        SCOPED_TRACE(text.size());
        HostCryptoManager manager(kCipher, kPassPhrase);
        const std::string cipherText = manager.encrypt(text);
        ASSERT_FALSE(cipherText.empty());
        EXPECT_NE(cipherText, text);
        HostCryptoManager other(kCipher, kPassPhrase);
        EXPECT_EQ(other.decrypt(cipherText), text);
    }
    EXPECT_TRUE(m_log->Texts().empty());
}

// The key comes from the pass phrase by EVP_BytesToKey with MD5, no salt and
// 2000 iterations; the text is the cipher's output in Base64.
TEST_F(CryptoManager, MatchesOpenSslComputedIndependently)
{
    const std::string shortText = "VIN WF0XXXGCDX1234567";
    const std::string shortExpected = velcore_test::ReferenceBase64(velcore_test::ReferencePassPhraseCipher(
        kCipher, kPassPhrase, 2000, Bytes(shortText.begin(), shortText.end()), true));
    HostCryptoManager manager(kCipher, kPassPhrase);
    EXPECT_EQ(manager.encrypt(shortText), shortExpected);

    // A longer text: Poco breaks its Base64 into lines; the bytes are the same.
    const std::string longText(500, 'L');
    const std::string longExpected = velcore_test::ReferenceBase64(velcore_test::ReferencePassPhraseCipher(
        kCipher, kPassPhrase, 2000, Bytes(longText.begin(), longText.end()), true));
    EXPECT_EQ(StripLineBreaks(manager.encrypt(longText)), longExpected);
    EXPECT_EQ(manager.decrypt(longExpected), longText);
}

TEST_F(CryptoManager, UnknownCipherLogsAndGivesEmptyText)
{
    HostCryptoManager manager("no-such-cipher", kPassPhrase);
    EXPECT_EQ(manager.encrypt("text"), "");
    EXPECT_EQ(manager.decrypt("dGV4dA=="), "");
    const std::string error = PocoKeyError("no-such-cipher");
    EXPECT_EQ(m_log->Texts(), (std::vector<std::string>{"C_CryptoManager::encrypt: POCO EXCEPTION: " + error,
                                                          "C_CryptoManager::decrypt: POCO EXCEPTION: " + error}));
}

TEST_F(CryptoManager, UndecryptableTextLogsAndGivesEmptyText)
{
    HostCryptoManager other(kCipher, "another pass phrase");
    const std::string underOtherKey = other.encrypt("a secret of sixteen+");
    ASSERT_FALSE(underOtherKey.empty());
    const std::string prefix = "C_CryptoManager::decrypt: POCO EXCEPTION: ";
    for (const std::string& text : {std::string("%%% not Base64 %%%"), std::string("QUJD"), underOtherKey})
    {
        SCOPED_TRACE(text);
        m_log->Clear();
        HostCryptoManager manager(kCipher, kPassPhrase);
        EXPECT_EQ(manager.decrypt(text), "");
        const auto lines = m_log->Texts();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].compare(0, prefix.size(), prefix), 0) << lines[0];
        EXPECT_GT(lines[0].size(), prefix.size());
    }
}

TEST_F(CryptoManager, ExceptionsOfPrepareKeyReachTheCaller)
{
    ThrowingCryptoManager manager;
    EXPECT_THROW(manager.encrypt("text"), Poco::IllegalStateException);
    EXPECT_THROW(manager.decrypt("dGV4dA=="), Poco::IllegalStateException);
    EXPECT_TRUE(m_log->Texts().empty());
}

// Ciphers OpenSSL knows by name but whose provider is not loaded by default
// (the legacy ones), and authenticated modes, whose tag has no place in the
// Base64 text: each call fails as for an unknown name, with its log line,
// instead of crashing or writing what cannot be read back.
TEST_F(CryptoManager, UnavailableAndAuthenticatedCiphersAreRefused)
{
    struct Case
    {
        const char* cipher;
        const char* reason;
    };
    const Case cases[] = {
        {"bf-cbc", "is not available"},          {"bf-ecb", "is not available"},
        {"des-cbc", "is not available"},         {"cast5-cbc", "is not available"},
        {"rc2-cbc", "is not available"},         {"rc4", "is not available"},
        {"seed-cbc", "is not available"},        {"aes-128-gcm", "is an authenticated mode"},
        {"aes-256-ccm", "is an authenticated mode"}, {"aes-128-ocb", "is an authenticated mode"},
        {"chacha20-poly1305", "is an authenticated mode"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cipher);
        m_log->Clear();
        HostCryptoManager manager(c.cipher, kPassPhrase);
        EXPECT_EQ(manager.encrypt("text"), "");
        EXPECT_EQ(manager.decrypt("dGV4dA=="), "");
        const auto lines = m_log->Texts();
        ASSERT_EQ(lines.size(), 2u);
        const std::string tail = std::string("Cipher ") + c.cipher + " " + c.reason;
        EXPECT_EQ(lines[0].rfind("C_CryptoManager::encrypt: POCO EXCEPTION: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("C_CryptoManager::decrypt: POCO EXCEPTION: ", 0), 0u) << lines[1];
        EXPECT_NE(lines[0].find(tail), std::string::npos) << lines[0];
    }
    // Block modes still work.
    for (const char* cipher : {"aes-128-ecb", "aes-192-cbc", "camellia-128-cbc"})
    {
        HostCryptoManager manager(cipher, kPassPhrase);
        EXPECT_EQ(manager.decrypt(manager.encrypt("text")), "text") << cipher;
    }
}

// Under one pass phrase every text gets the same key and IV, so a cipher
// that makes a key stream would xor every text with the same stream:
// encryption is refused with its reason, while what such a cipher encrypted
// before (these strings were written by the manager before the refusal)
// still decrypts. XTS, a block mode, is not a key stream and still encrypts.
TEST_F(CryptoManager, KeyStreamCiphersOnlyDecrypt)
{
    const std::string text = "stored VIN WF0XXXGCDX1234567";
    struct Stored
    {
        const char* cipher;
        const char* base64;
    };
    const Stored stored[] = {
        {"aes-256-ctr", "tFKNLsRtNNfLYHzrtw+ADJMzvOP5ela2HOUSZQ=="},
        {"camellia-128-ctr", "+EtjdwfrEQNwxlkuYlAzQV0QtBEBBUS4kxe+hA=="},
        {"aes-128-ofb", "lIFoHOSjy8BBVQB79mrrFcfh6+kWjfmLX9RjAA=="},
        {"aes-192-cfb", "GrXEyVd8vGm/7wbw+l8kXtTCzJNF72FWd3y/Ag=="},
        {"aes-128-cfb8", "lB+/qi2O/gm38khlQAN+Rf6JJ/TEKL7acpUlVA=="},
        {"chacha20", "HrEOtNj/0cVx/Xn0QoFASXoBOmrACrzll/agyA=="},
    };
    for (const Stored& s : stored)
    {
        SCOPED_TRACE(s.cipher);
        m_log->Clear();
        HostCryptoManager manager(s.cipher, kPassPhrase);
        EXPECT_EQ(manager.decrypt(s.base64), text);
        EXPECT_EQ(manager.encrypt(text), "");
        const auto lines = m_log->Texts();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("C_CryptoManager::encrypt: POCO EXCEPTION: Invalid argument: Cipher ") +
                                s.cipher +
                                " makes a key stream, which with the key and IV taken from the pass phrase alone "
                                "would be the same for every text; it only decrypts");
    }
    for (const char* cipher : {"aes-256-cbc", "aes-128-ecb", "aes-128-xts"})
    {
        HostCryptoManager manager(cipher, kPassPhrase);
        EXPECT_EQ(manager.decrypt(manager.encrypt(text)), text) << cipher;
    }
}

namespace {

// The earliest and the latest error of this thread's OpenSSL error queue.
std::pair<unsigned long, unsigned long> ErrorQueueEnds()
{
    return {ERR_peek_error(), ERR_peek_last_error()};
}

} // namespace

// Checking a cipher name, known or not, usable or refused, adds nothing to
// the thread's OpenSSL error queue and takes nothing from it, whether it
// was empty or held an error of the caller's.
TEST_F(CryptoManager, CipherCheckLeavesTheErrorQueueAsFound)
{
    const std::string stored = HostCryptoManager(kCipher, kPassPhrase).encrypt("text");
    ASSERT_FALSE(stored.empty());
    for (bool callerError : {false, true})
    {
        for (const char* cipher : {"no-such-cipher", kCipher, "bf-cbc", "aes-128-gcm", "aes-256-ctr"})
        {
            SCOPED_TRACE(std::string(cipher) + (callerError ? ", caller's error queued" : ", queue empty"));
            ERR_clear_error();
            if (callerError)
                ERR_raise_data(ERR_LIB_USER, 1, "the caller's own error");
            const auto before = ErrorQueueEnds();
            ASSERT_EQ(before.first != 0, callerError);
            HostCryptoManager manager(cipher, kPassPhrase);
            manager.encrypt("text");
            EXPECT_EQ(ErrorQueueEnds(), before) << "after encrypt";
            manager.decrypt(cipher == std::string(kCipher) ? stored : "dGV4dA==");
            EXPECT_EQ(ErrorQueueEnds(), before) << "after decrypt";
        }
    }
    ERR_clear_error();
}

// A failed or refused cipher leaves no OpenSSL error behind to show up in
// the log line of a later, unrelated failure.
TEST_F(CryptoManager, LaterLogLinesCarryNoEarlierCipherError)
{
    ERR_clear_error();
    HostCryptoManager unrelated(kCipher, kPassPhrase);
    ASSERT_EQ(unrelated.decrypt("QUJD"), "");
    const std::vector<std::string> alone = m_log->Texts();
    ASSERT_EQ(alone.size(), 1u);
    for (const char* cipher : {"no-such-cipher", "bf-cbc", "seed-cbc", "aes-128-gcm", "aes-256-ctr"})
    {
        SCOPED_TRACE(cipher);
        HostCryptoManager refused(cipher, kPassPhrase);
        refused.encrypt("text");
        refused.decrypt("dGV4dA==");
        m_log->Clear();
        EXPECT_EQ(unrelated.decrypt("QUJD"), "");
        EXPECT_EQ(m_log->Texts(), alone);
    }
}
