#include <velcore/C_CryptoManager.h>

#include <DebugStream/DebugStream.h>

#include <Poco/Crypto/Cipher.h>
#include <Poco/Crypto/CipherFactory.h>
#include <Poco/Crypto/CipherKey.h>
#include <Poco/Exception.h>

namespace {

const int kIterationCount = 2000;

Poco::Crypto::Cipher* CreateCipher(const std::string& cipherName, const std::string& passPhrase)
{
    const Poco::Crypto::CipherKey key(cipherName, passPhrase, "", kIterationCount);
    return Poco::Crypto::CipherFactory::defaultFactory().createCipher(key);
}

} // namespace

C_CryptoManager::C_CryptoManager() = default;

C_CryptoManager::C_CryptoManager(const C_CryptoManager& other) = default;

C_CryptoManager& C_CryptoManager::operator=(const C_CryptoManager& other) = default;

C_CryptoManager::~C_CryptoManager() = default;

std::string C_CryptoManager::encrypt(const std::string& plainText)
{
    std::string result;
    prepareKey();
    try
    {
        Poco::Crypto::Cipher::Ptr pCipher = CreateCipher(m_sCipherName, m_sEncryptionKey);
        result = pCipher->encryptString(plainText, Poco::Crypto::Cipher::ENC_BASE64);
    }
    catch (const Poco::Exception& e)
    {
        DebugStream::acqFlux(nullptr) << "C_CryptoManager::encrypt" << ": POCO EXCEPTION: " << e.displayText()
                                      << dbgstrm_endl;
        result.clear();
    }
    return result;
}

std::string C_CryptoManager::decrypt(const std::string& cipherText)
{
    std::string result;
    prepareKey();
    try
    {
        Poco::Crypto::Cipher::Ptr pCipher = CreateCipher(m_sCipherName, m_sEncryptionKey);
        result = pCipher->decryptString(cipherText, Poco::Crypto::Cipher::ENC_BASE64);
    }
    catch (const Poco::Exception& e)
    {
        DebugStream::acqFlux(nullptr) << "C_CryptoManager::decrypt" << ": POCO EXCEPTION: " << e.displayText()
                                      << dbgstrm_endl;
        result.clear();
    }
    return result;
}

const std::string& C_CryptoManager::getEncryptionKey() const
{
    return m_sEncryptionKey;
}
