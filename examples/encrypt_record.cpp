// SPDX-License-Identifier: BSL-1.0
// Seals a workshop record for storage and opens it again: the record is
// encrypted with Blowfish in CBC mode under a fresh random key, and that key
// is itself encrypted by a crypto manager (AES-256-CBC) under the station's
// pass phrase, which comes from the environment, never from the program.
//
//   VELCORE_EXAMPLE_PASSPHRASE=... velcore-example-crypto [RECORD]
#include <velcore/CBlowFish.h>
#include <velcore/C_CryptoManager.h>

#include <Poco/RandomStream.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The station's crypto manager: the cipher is fixed, the pass phrase is a
// setting of the station.
class StationCryptoManager : public C_CryptoManager
{
protected:
    void prepareKey() override
    {
        const char* passPhrase = std::getenv("VELCORE_EXAMPLE_PASSPHRASE");
        if (!passPhrase || !*passPhrase)
            throw std::runtime_error("set VELCORE_EXAMPLE_PASSPHRASE to the station's pass phrase");
        m_sCipherName = "aes-256-cbc";
        m_sEncryptionKey = passPhrase;
    }
};

// Bytes from the system's source of cryptographic randomness.
std::string RandomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    Poco::RandomInputStream().read(&bytes[0], static_cast<std::streamsize>(count));
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    for (unsigned char byte : bytes)
        hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
    return hex;
}

// Blowfish in CBC mode over a copy of data, whose size is a multiple of 8.
std::string Blowfish(std::string key, const SBlock& chain, std::string data, bool seal)
{
    CBlowFish cipher(reinterpret_cast<unsigned char*>(&key[0]), static_cast<unsigned int>(key.size()), chain);
    auto* buffer = reinterpret_cast<unsigned char*>(&data[0]);
    const auto size = static_cast<unsigned int>(data.size());
    seal ? cipher.Encrypt(buffer, size, CBlowFish::CBC) : cipher.Decrypt(buffer, size, CBlowFish::CBC);
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string record = argc > 1 ? argv[1] : "VIN 00012AB3456789, 84213 km, brakes OK";
    try
    {
        // Blowfish works on 8-byte blocks: pad with n bytes of value n.
        const std::size_t pad = 8 - record.size() % 8;
        const std::string key = RandomBytes(16);
        const std::string chainBytes = RandomBytes(8);
        SBlock chain;
        std::memcpy(&chain.m_uiLeft, chainBytes.data(), 4);
        std::memcpy(&chain.m_uiRight, chainBytes.data() + 4, 4);
        const std::string sealed = Blowfish(key, chain, record + std::string(pad, static_cast<char>(pad)), true);

        // The key is kept only in its wrapped form, beside the sealed record.
        StationCryptoManager manager;
        const std::string wrappedKey = manager.encrypt(key);
        std::printf("sealed record: %s\nwrapped key:   %s\n", Hex(sealed).c_str(), wrappedKey.c_str());

        // Opening: the key comes back from the manager (empty on failure).
        const std::string unwrappedKey = manager.decrypt(wrappedKey);
        if (wrappedKey.empty() || unwrappedKey.size() != key.size())
            throw std::runtime_error("the crypto manager could not wrap or unwrap the key");
        std::string opened = Blowfish(unwrappedKey, chain, sealed, false);
        const std::size_t openedPad = static_cast<unsigned char>(opened.back());
        if (openedPad < 1 || openedPad > 8)
            throw std::runtime_error("the record does not open with its key");
        opened.resize(opened.size() - openedPad);
        std::printf("opened record: %s\n", opened.c_str());
        return opened == record ? 0 : 1;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "crypto example: %s\n", error.what());
        return 1;
    }
}
