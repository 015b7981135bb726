// SPDX-License-Identifier: BSL-1.0
// OpenSSL's Blowfish: ECB through BF_encrypt and BF_decrypt called per
// block (the block function itself, with the same inlined big-endian loads
// and stores as ours; BF_ecb_encrypt adds a call and copies a block), CBC
// through BF_cbc_encrypt, CFB through BF_cfb64_encrypt.
//
// The BF_* functions are deprecated in OpenSSL 3 but remain its Blowfish.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "BlowFishPeer.h"

#include <openssl/blowfish.h>

#include <cstring>

namespace velbench {

namespace {

inline BF_LONG LoadBig(const unsigned char* p)
{
    BF_LONG v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void StoreBig(unsigned char* p, BF_LONG v)
{
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

class OpenSslPeer : public BlowFishPeer
{
public:
    void Prepare(const BlowFishCase& c, const unsigned char* key) override
    {
        m_oCase = c;
        SetUpKey(key);
    }

    void Run(unsigned char* data) override
    {
        const BlowFishCase& c = m_oCase;
        for (std::size_t at = 0; at < kBufferSize; at += c.message)
        {
            unsigned char* message = data + at;
            if (c.mode == Mode::ECB)
            {
                for (std::size_t i = 0; i < c.message; i += 8)
                {
                    BF_LONG block[2] = {LoadBig(message + i), LoadBig(message + i + 4)};
                    if (c.encrypt)
                        BF_encrypt(block, &m_oKey);
                    else
                        BF_decrypt(block, &m_oKey);
                    StoreBig(message + i, block[0]);
                    StoreBig(message + i + 4, block[1]);
                }
                continue;
            }
            unsigned char iv[8];
            std::memcpy(iv, kIv, sizeof(iv));
            const int direction = c.encrypt ? BF_ENCRYPT : BF_DECRYPT;
            if (c.mode == Mode::CBC)
                BF_cbc_encrypt(message, message, static_cast<long>(c.message), &m_oKey, iv, direction);
            else
            {
                int num = 0;
                BF_cfb64_encrypt(message, message, static_cast<long>(c.message), &m_oKey, iv, &num, direction);
            }
        }
    }

    void SetUpKey(const unsigned char* key) override { BF_set_key(&m_oKey, static_cast<int>(kKeySize), key); }

private:
    BlowFishCase m_oCase{};
    BF_KEY m_oKey;
};

} // namespace

std::unique_ptr<BlowFishPeer> MakeOpenSslPeer()
{
    return std::unique_ptr<BlowFishPeer>(new OpenSslPeer());
}

} // namespace velbench
