#include <velcore/C_CryptoManager.h>

#include <DebugStream/DebugStream.h>

#include <Poco/Crypto/Cipher.h>
#include <Poco/Crypto/CipherFactory.h>
#include <Poco/Crypto/CipherKey.h>
#include <Poco/Exception.h>

namespace {

const int kIterationCount = 2000;

// Builds the key and the cipher and applies operation to the cipher. A Poco
// exception is logged under operationName and gives an empty result.
template <typename Operation>
std::string WithCipher(const char* operationName, const std::string& cipherName, const std::string& passPhrase,
                       Operation operation)
{
    try
    {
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
    return WithCipher("C_CryptoManager::encrypt", m_sCipherName, m_sEncryptionKey, [&](Poco::Crypto::Cipher& cipher) {
        return cipher.encryptString(plainText, Poco::Crypto::Cipher::ENC_BASE64);
    });
}

std::string C_CryptoManager::decrypt(const std::string& cipherText)
{
    prepareKey();
    return WithCipher("C_CryptoManager::decrypt", m_sCipherName, m_sEncryptionKey, [&](Poco::Crypto::Cipher& cipher) {
        return cipher.decryptString(cipherText, Poco::Crypto::Cipher::ENC_BASE64);
    });
}

const std::string& C_CryptoManager::getEncryptionKey() const
{
    return m_sEncryptionKey;
}
