// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_CryptoManager.h>

#include <DebugStream/DebugStream.h>

#include <Poco/Crypto/Cipher.h>
#include <Poco/Crypto/CipherFactory.h>
#include <Poco/Crypto/CipherKey.h>
#include <Poco/Exception.h>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace {

const int kIterationCount = 2000;

struct CipherDeleter
{
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Keeps OpenSSL's error queue of this thread as it was found: what the
// checks below push when a cipher is missing or refused would otherwise turn
// up in the text of the next, unrelated error that Poco reports.
class ErrorQueueMark
{
public:
    ErrorQueueMark() { ERR_set_mark(); }
    ~ErrorQueueMark() { ERR_pop_to_mark(); }
    ErrorQueueMark(const ErrorQueueMark&) = delete;
    ErrorQueueMark& operator=(const ErrorQueueMark&) = delete;
};

// True when, under one key and IV, the cipher encrypts by xoring the text
// with a key stream that depends on nothing else: stream ciphers, CTR and
// OFB. CFB too: its first block is such a stream, and so is the block after
// any first blocks two texts share. As key and IV come from the pass phrase
// alone, every text under one pass phrase would get the same stream, and two
// outputs xored would give the texts xored.
bool MakesKeyStream(const EVP_CIPHER* cipher)
{
    switch (EVP_CIPHER_get_mode(cipher))
    {
    case EVP_CIPH_STREAM_CIPHER:
    case EVP_CIPH_CTR_MODE:
    case EVP_CIPH_OFB_MODE:
    case EVP_CIPH_CFB_MODE:
        return true;
    default:
        return false;
    }
}

// Throws, as Poco would for a name it does not know, when the cipher that
// OpenSSL knows by this name cannot serve here: its provider is not loaded
// (the legacy ones: Blowfish, DES, CAST5, RC2, RC4, SEED...), it cannot be
// set up for encryption, or it is an authenticated mode, whose tag this
// class has no place to carry (its output would never decrypt, or decrypt
// unchecked). For encryption it also refuses the ciphers that make a key
// stream; what they encrypted before still decrypts. Names OpenSSL does not
// know at all are left to Poco. Leaves the error queue as it was.
void CheckCipherUsable(const std::string& cipherName, bool forEncryption)
{
    const ErrorQueueMark keepErrorQueue;
    const EVP_CIPHER* known = EVP_get_cipherbyname(cipherName.c_str());
    if (!known)
        return;
    std::unique_ptr<EVP_CIPHER, CipherDeleter> fetched(EVP_CIPHER_fetch(nullptr, EVP_CIPHER_get0_name(known), nullptr));
    if (!fetched)
        throw Poco::NotFoundException("Cipher " + cipherName + " is not available");
    const unsigned long mode = EVP_CIPHER_get_mode(fetched.get());
    if ((EVP_CIPHER_get_flags(fetched.get()) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0 || mode == EVP_CIPH_GCM_MODE ||
        mode == EVP_CIPH_CCM_MODE || mode == EVP_CIPH_OCB_MODE || mode == EVP_CIPH_SIV_MODE)
        throw Poco::InvalidArgumentException("Cipher " + cipherName +
                                             " is an authenticated mode, whose tag cannot be kept");
    if (forEncryption && MakesKeyStream(fetched.get()))
        throw Poco::InvalidArgumentException("Cipher " + cipherName +
                                             " makes a key stream, which with the key and IV taken from the pass "
                                             "phrase alone would be the same for every text; it only decrypts");
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), fetched.get(), nullptr, nullptr, nullptr, 1) != 1)
        throw Poco::NotFoundException("Cipher " + cipherName + " cannot be used");
}

// Builds the key and the cipher and applies operation to the cipher. A Poco
// exception is logged under operationName and gives an empty result.
template <typename Operation>
std::string WithCipher(const char* operationName, bool forEncryption, const std::string& cipherName,
                       const std::string& passPhrase, Operation operation)
{
    try
    {
        CheckCipherUsable(cipherName, forEncryption);
        const Poco::Crypto::CipherKey key(cipherName, passPhrase, "", kIterationCount);
        Poco::Crypto::Cipher::Ptr pCipher = Poco::Crypto::CipherFactory::defaultFactory().createCipher(key);
        return operation(*pCipher);
    }
    catch (const Poco::Exception& e)
    {
        DebugStream::acqFlux(nullptr) << operationName << ": POCO EXCEPTION: " << e.displayText() << dbgstrm_endl;
    }
    return std::string();
}

} // namespace

C_CryptoManager::C_CryptoManager() = default;

C_CryptoManager::C_CryptoManager(const C_CryptoManager& other) = default;

C_CryptoManager& C_CryptoManager::operator=(const C_CryptoManager& other) = default;

C_CryptoManager::~C_CryptoManager() = default;

std::string C_CryptoManager::encrypt(const std::string& plainText)
{
    prepareKey();
    return WithCipher("C_CryptoManager::encrypt", true, m_sCipherName, m_sEncryptionKey,
                      [&](Poco::Crypto::Cipher& cipher) {
                          return cipher.encryptString(plainText, Poco::Crypto::Cipher::ENC_BASE64);
                      });
}

std::string C_CryptoManager::decrypt(const std::string& cipherText)
{
    prepareKey();
    return WithCipher("C_CryptoManager::decrypt", false, m_sCipherName, m_sEncryptionKey,
                      [&](Poco::Crypto::Cipher& cipher) {
                          return cipher.decryptString(cipherText, Poco::Crypto::Cipher::ENC_BASE64);
                      });
}

const std::string& C_CryptoManager::getEncryptionKey() const
{
    return m_sEncryptionKey;
}
