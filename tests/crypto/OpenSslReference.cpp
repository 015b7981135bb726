// SPDX-License-Identifier: BSL-1.0
// The BF_* functions are deprecated in OpenSSL 3 but remain the reference
// implementation of Blowfish; only this file uses them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "OpenSslReference.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace velcore_test {

namespace {

// Computes the expected cipher and Base64 results directly with OpenSSL's libcrypto. The Blowfish
// functions expand the key here on every call and keep no state between calls, so equal arguments
// give equal results. The pass phrase function derives key and IV itself, runs one EVP cipher from
// start to finish and throws when a step fails.
BF_KEY MakeKey(const Bytes& key)
{
    BF_KEY bfKey;
    BF_set_key(&bfKey, static_cast<int>(key.size()), key.data());
    return bfKey;
}

} // namespace

Bytes ReferenceBlowfishEcb(const Bytes& key, const Bytes& input, bool encrypt)
{
    const BF_KEY bfKey = MakeKey(key);
    Bytes output(input.size());
    // Only whole blocks are processed: with 12 bytes of input, the last 4 bytes of output stay
    // zero.
    for (std::size_t i = 0; i + 8 <= input.size(); i += 8)
        BF_ecb_encrypt(input.data() + i, output.data() + i, &bfKey, encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return output;
}

Bytes ReferenceBlowfishCbc(const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt)
{
    const BF_KEY bfKey = MakeKey(key);
    // OpenSSL overwrites the chain as it goes, so it works on a copy and the caller's iv stays
    // unchanged. It must hold 8 bytes.
    Bytes chain = iv;
    Bytes output(input.size());
    BF_cbc_encrypt(input.data(), output.data(), static_cast<long>(input.size()), &bfKey, chain.data(),
                   encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return output;
}

Bytes ReferenceBlowfishCfb64(const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt)
{
    const BF_KEY bfKey = MakeKey(key);
    Bytes chain = iv;
    // Position within the current 8-byte key stream block; 0 starts a fresh block from the chain.
    int num = 0;
    Bytes output(input.size());
    BF_cfb64_encrypt(input.data(), output.data(), static_cast<long>(input.size()), &bfKey, chain.data(), &num,
                     encrypt ? BF_ENCRYPT : BF_DECRYPT);
    return output;
}

Bytes ReferencePassPhraseCipher(const std::string& cipherName, const std::string& passPhrase, int iterations,
                                const Bytes& input, bool encrypt)
{
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(cipherName.c_str());
    if (cipher == nullptr)
        throw std::runtime_error("unknown cipher " + cipherName);
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    if (EVP_BytesToKey(cipher, EVP_md5(), nullptr, reinterpret_cast<const unsigned char*>(passPhrase.data()),
                       static_cast<int>(passPhrase.size()), iterations, key, iv) <= 0)
        throw std::runtime_error("EVP_BytesToKey failed");

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding adds at most one block: 20 bytes under a 16-byte block cipher give 32, within the 36
    // reserved.
    Bytes output(input.size() + EVP_CIPHER_block_size(cipher));
    int length = 0;
    int finalLength = 0;
    // The chain stops at the first failing step. The final block goes right behind what the update
    // wrote, and the two lengths together give the result's size.
    const bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
                    EVP_CipherUpdate(ctx, output.data(), &length, input.data(), static_cast<int>(input.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx, output.data() + length, &finalLength) == 1;
    // Freed before the check, so that the throw does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("EVP cipher failed");
    output.resize(static_cast<std::size_t>(length + finalLength));
    return output;
}

std::string ReferenceBase64(const Bytes& data)
{
    // Every 3 bytes started give 4 characters, and EVP_EncodeBlock adds a terminating zero: 4
    // bytes need 4 * 2 + 1 = 9. The returned length, 8, leaves that zero out, so the resize drops
    // it.
    std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]), data.data(),
                                       static_cast<int>(data.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace velcore_test
