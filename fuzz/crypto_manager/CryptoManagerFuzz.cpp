// SPDX-License-Identifier: BSL-1.0
// C_CryptoManager with arbitrary cipher names, pass phrases and texts.
// Input: the cipher name, a line feed, the pass phrase, a line feed, then
// the text. Nothing crashes; what encrypt returns decrypts to the text
// (an empty result is the logged failure, or the empty Base64 of a stream
// cipher's empty text); and the text itself given to decrypt as Base64
// gives a result or the logged failure, never an escaping exception.
#include <velcore/C_CryptoManager.h>

#include "common/FuzzSupport.h"

#include <cstdint>
#include <optional>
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
    velcore_fuzz::SilenceLoggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<velcore_fuzz::Fields> fields = velcore_fuzz::SplitFields(data, size);
    if (!fields)
        return 0;
    FuzzCryptoManager manager(fields->first, fields->second);
    const std::string& text = fields->rest;

    const std::string sealed = manager.encrypt(text);
    if (!sealed.empty() && manager.decrypt(sealed) != text)
        velcore_fuzz::Finding("what encrypt wrote does not decrypt to the text");
    manager.decrypt(text);
    return 0;
}
