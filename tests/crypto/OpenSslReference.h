// SPDX-License-Identifier: BSL-1.0
#pragma once
// Blowfish and EVP results computed by OpenSSL's libcrypto, the reference the
// tests compare the library's ciphers against.
#include <string>
#include <vector>

namespace velcore_test {

using Bytes = std::vector<unsigned char>;

// Blowfish over whole blocks; iv is the 8-byte chain block (CBC, CFB).
Bytes ReferenceBlowfishEcb(const Bytes& key, const Bytes& input, bool encrypt);
Bytes ReferenceBlowfishCbc(const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt);
Bytes ReferenceBlowfishCfb64(const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt);

// The named EVP cipher with key and IV from EVP_BytesToKey (MD5, no salt,
// the given iteration count), with standard padding.
Bytes ReferencePassPhraseCipher(const std::string& cipherName, const std::string& passPhrase, int iterations,
                                const Bytes& input, bool encrypt);

// Base64 without line breaks.
std::string ReferenceBase64(const Bytes& data);

} // namespace velcore_test
