// SPDX-License-Identifier: BSL-1.0
// libgcrypt's Blowfish through its cipher handles, a handle of the case's
// mode opened and keyed beforehand; each message one gcry_cipher_encrypt or
// gcry_cipher_decrypt call in place, after gcry_cipher_setiv in the chained
// modes. Its bulk routines for Blowfish (x86-64 assembly) take CBC and CFB
// decryption; ECB and the chained encryptions go a block at a time.
#include "BlowFishPeer.h"

#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace velbench {

namespace {

void Check(gcry_error_t error, const char* what)
{
    if (error == 0)
        return;
    std::fprintf(stderr, "libgcrypt: %s: %s\n", what, gcry_strerror(error));
    std::exit(2);
}

void Initialise()
{
    static const bool done = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr)
        {
            std::fprintf(stderr, "libgcrypt: version mismatch\n");
            std::exit(2);
        }
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

int ModeOf(Mode mode)
{
    switch (mode)
    {
    case Mode::CBC:
        return GCRY_CIPHER_MODE_CBC;
    case Mode::CFB:
        return GCRY_CIPHER_MODE_CFB; // 64-bit feedback: the whole block
    default:
        return GCRY_CIPHER_MODE_ECB;
    }
}

class GcryptPeer : public BlowFishPeer
{
public:
    GcryptPeer() { Initialise(); }

    ~GcryptPeer() override
    {
        if (m_pHandle != nullptr)
            gcry_cipher_close(m_pHandle);
    }

    void Prepare(const BlowFishCase& c, const unsigned char* key) override
    {
        m_oCase = c;
        Open(ModeOf(c.mode));
        SetUpKey(key);
    }

    void Run(unsigned char* data) override
    {
        for (std::size_t at = 0; at < kBufferSize; at += m_oCase.message)
        {
            if (m_oCase.mode != Mode::ECB)
                gcry_cipher_setiv(m_pHandle, kIv, sizeof(kIv));
            const gcry_error_t error =
                m_oCase.encrypt ? gcry_cipher_encrypt(m_pHandle, data + at, m_oCase.message, nullptr, 0)
                                : gcry_cipher_decrypt(m_pHandle, data + at, m_oCase.message, nullptr, 0);
            Check(error, "cipher");
        }
    }

    void SetUpKey(const unsigned char* key) override
    {
        if (m_pHandle == nullptr)
            Open(GCRY_CIPHER_MODE_ECB);
        // It refuses keys that give an S-box two equal entries (one in some
        // ten thousand), having done the set-up all the same.
        const gcry_error_t error = gcry_cipher_setkey(m_pHandle, key, kKeySize);
        if (gcry_err_code(error) != GPG_ERR_WEAK_KEY)
            Check(error, "setkey");
    }

private:
    void Open(int mode)
    {
        if (m_pHandle != nullptr)
            gcry_cipher_close(m_pHandle);
        Check(gcry_cipher_open(&m_pHandle, GCRY_CIPHER_BLOWFISH, mode, 0), "open");
    }

    BlowFishCase m_oCase{};
    gcry_cipher_hd_t m_pHandle = nullptr;
};

} // namespace

std::unique_ptr<BlowFishPeer> MakeGcryptPeer()
{
    return std::unique_ptr<BlowFishPeer>(new GcryptPeer());
}

} // namespace velbench
