// SPDX-License-Identifier: BSL-1.0
// Crypto++'s Blowfish through its mode objects (ECB_Mode, CBC_Mode,
// CFB_Mode with the block as feedback), keyed beforehand; each message one
// ProcessData call in place, after Resynchronize in the chained modes.
#include "BlowFishPeer.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

namespace velbench {

namespace {

using CryptoPP::Blowfish;

// Runs one benchmark case at a time through a Crypto++ mode object. Prepare picks and keys the
// object, and Run then reuses it for each pass over the buffer, so Prepare has to come first:
// until then the object is null and the message size is 0. SetUpKey stands apart, with a cipher of
// its own, and needs no Prepare.
class CryptoppPeer : public BlowFishPeer
{
public:
    void Prepare(const BlowFishCase& c, const unsigned char* key) override
    {
        m_oCase = c;
        m_pMode = MakeMode(c);
        if (c.mode == Mode::ECB)
            m_pMode->SetKey(key, kKeySize);
        else
            m_pMode->SetKeyWithIV(key, kKeySize, kIv, sizeof(kIv));
    }

    void Run(unsigned char* data) override
    {
        // With 64-byte messages this makes 1024 calls; with 64 KiB ones, a single call.
        for (std::size_t at = 0; at < kBufferSize; at += m_oCase.message)
        {
            // Without this the object would chain on from the previous message, and from the
            // second message the output would differ from ours.
            if (m_oCase.mode != Mode::ECB)
                m_pMode->Resynchronize(kIv, sizeof(kIv));
            m_pMode->ProcessData(data + at, data + at, m_oCase.message);
        }
    }

    void SetUpKey(const unsigned char* key) override { m_oKeyOnly.SetKey(key, kKeySize); }

private:
    // Crypto++ has a separate class for each direction, so the choice is made here and Run needs
    // no branch on it.
    static std::unique_ptr<CryptoPP::SymmetricCipher> MakeMode(const BlowFishCase& c)
    {
        switch (c.mode)
        {
        case Mode::CBC:
            if (c.encrypt)
                return std::unique_ptr<CryptoPP::SymmetricCipher>(new CryptoPP::CBC_Mode<Blowfish>::Encryption());
            return std::unique_ptr<CryptoPP::SymmetricCipher>(new CryptoPP::CBC_Mode<Blowfish>::Decryption());
        case Mode::CFB:
            if (c.encrypt)
                return std::unique_ptr<CryptoPP::SymmetricCipher>(new CryptoPP::CFB_Mode<Blowfish>::Encryption());
            return std::unique_ptr<CryptoPP::SymmetricCipher>(new CryptoPP::CFB_Mode<Blowfish>::Decryption());
        default:
            if (c.encrypt)
                return std::unique_ptr<CryptoPP::SymmetricCipher>(new CryptoPP::ECB_Mode<Blowfish>::Encryption());
            return std::unique_ptr<CryptoPP::SymmetricCipher>(new CryptoPP::ECB_Mode<Blowfish>::Decryption());
        }
    }

    BlowFishCase m_oCase{};
    std::unique_ptr<CryptoPP::SymmetricCipher> m_pMode;
    // Kept apart from m_pMode, so that timing a key set-up leaves a prepared case untouched.
    Blowfish::Encryption m_oKeyOnly;
};

} // namespace

std::unique_ptr<BlowFishPeer> MakeCryptoppPeer()
{
    return std::unique_ptr<BlowFishPeer>(new CryptoppPeer());
}

} // namespace velbench
