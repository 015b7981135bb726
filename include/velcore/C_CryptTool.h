// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// Encrypts a short text into a fixed-size byte buffer and decrypts such a
/// buffer back, with Blowfish in CFB mode from a zero chain block, under one
/// library-wide key. The key is a setting of the library (default
/// "4913;TOWER,PLUMB"); data encrypted under one key decrypts only under the
/// same key. The key is never logged.
///
/// Limits: texts and old output contents of up to 112 characters, sizes of up
/// to 128 bytes. The tool is stateless apart from the key setting: calls may
/// run on any thread at the same time, also while the key is changed.
/// \ingroup crypto
class VELCORE_API C_CryptTool
{
public:
    /// Holds nothing: the key is the library's.
    C_CryptTool();
    /// Copies nothing.
    C_CryptTool(const C_CryptTool& other);
    /// Copies nothing.
    C_CryptTool& operator=(const C_CryptTool& other);
    ~C_CryptTool();

    /// Encrypts the zero-terminated pText (padded with spaces to a multiple of
    /// 16) and writes exactly size bytes to pOutput: the encrypted bytes, then
    /// what follows them in the old zero-terminated content of pOutput (read
    /// up to size bytes, padded with spaces to a multiple of 16), then zero
    /// bytes. Returns false and logs "C_CryptTool: Encrypt error: unexpected
    /// buffer size !!\n", leaving pOutput untouched, when size is 0, not a
    /// multiple of 16 or above 128, or the text or the old content is longer
    /// than 112 characters. An empty text throws "Incorrect buffer length".
    bool Encrypt(const char* pText, unsigned short size, char* pOutput);

    /// Fills the textSize bytes of pText with zero bytes, then decrypts the
    /// cipherSize bytes at pCipher into pText (padding spaces kept). Returns
    /// false and logs "C_CryptTool: Decrypt error: unexpected buffer size !!\n"
    /// when cipherSize is 0, not a multiple of 16, or not smaller than textSize.
    bool Decrypt(const unsigned char* pCipher, unsigned short cipherSize, char* pText, unsigned short textSize);

    /// Replaces the library-wide key (its bytes, without a terminating zero;
    /// Blowfish uses the first 56). Returns false and keeps the current key
    /// when the key is empty.
    static bool SetKey(const std::string& key);
    /// Restores the default key.
    static void ResetKey();
};
