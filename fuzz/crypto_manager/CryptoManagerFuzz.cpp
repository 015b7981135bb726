// C_CryptoManager with arbitrary cipher names, pass phrases and texts.
// Input: the cipher name, a line feed, the pass phrase, a line feed, then
// the text. Nothing crashes; what encrypt returns decrypts to the text
// (an empty result is the logged failure, or the empty Base64 of a stream
// cipher's empty text); and the text itself given to decrypt as Base64
// gives a result or the logged failure, never an escaping exception.
#include <velcore/C_CryptoManager.h>

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class FuzzCryptoManager : public C_CryptoManager
{
public:
    FuzzCryptoManager(const std::string& cipher, const std::string& passPhrase)
    {
        m_sCipherName = cipher;
        m_sEncryptionKey = passPhrase;
    }
    void prepareKey() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Poco::AutoPtr<Poco::NullChannel> channel(new Poco::NullChannel());
    Poco::Logger::root().setChannel(channel);
    Poco::Logger::setChannel("", channel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    if (first == std::string::npos)
        return 0;
    const std::size_t second = input.find('\n', first + 1);
    if (second == std::string::npos)
        return 0;
    FuzzCryptoManager manager(input.substr(0, first), input.substr(first + 1, second - first - 1));
    const std::string text = input.substr(second + 1);

    const std::string sealed = manager.encrypt(text);
    if (!sealed.empty() && manager.decrypt(sealed) != text)
    {
        std::fprintf(stderr, "finding: what encrypt wrote does not decrypt to the text\n");
        std::abort();
    }
    manager.decrypt(text);
    return 0;
}
