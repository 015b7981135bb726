// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <string>

/// Encrypts strings into Base64 text and back with a cipher chosen by name
/// (as Poco Crypto names ciphers, for example "aes-256-cbc") and a key derived
/// from a pass phrase (empty salt, 2000 iterations). The derived class supplies
/// the cipher name and the pass phrase, directly or in prepareKey(), which is
/// called before every use. Key and cipher are built anew on every call.
///
/// The format is the class's own, not that of a salted container: key and IV
/// come from the pass phrase alone, so the same text always gives the same
/// output, and nothing checks that a text decrypts unchanged. Ciphers that
/// make a key stream (stream ciphers, CTR, OFB, CFB) would then xor every
/// text with the same stream: they only decrypt. Authenticated modes, whose
/// tag has no place in the output, are refused both ways.
///
/// The manager takes no lock: calls on different objects may run at the same
/// time; calls on one object are as safe as the derived class makes them.
/// \ingroup crypto
class VELCORE_API C_CryptoManager
{
public:
    /// An empty cipher name and pass phrase.
    C_CryptoManager();
    /// Copies the cipher name and the pass phrase.
    C_CryptoManager(const C_CryptoManager& other);
    /// Copies the cipher name and the pass phrase.
    C_CryptoManager& operator=(const C_CryptoManager& other);
    virtual ~C_CryptoManager();

    /// Sets m_sCipherName and m_sEncryptionKey as the derived class needs.
    /// Called first by encrypt and decrypt; its exceptions pass to their caller.
    virtual void prepareKey() = 0;

    /// The Base64 text (as Poco's cipher writes it) of the encrypted
    /// plainText, or "" after a Poco exception, which is logged as
    /// "C_CryptoManager::encrypt: POCO EXCEPTION: " and its display text; a
    /// cipher that makes a key stream is refused that way.
    std::string encrypt(const std::string& plainText);
    /// The decrypted text of the Base64 cipherText, or "" after a Poco
    /// exception, logged as "C_CryptoManager::decrypt: POCO EXCEPTION: " and
    /// its display text.
    std::string decrypt(const std::string& cipherText);

    /// The pass phrase.
    const std::string& getEncryptionKey() const;

protected:
    /// The cipher's name as Poco Crypto takes it, for example "aes-256-cbc".
    std::string m_sCipherName;
    /// The pass phrase from which the key and the IV are derived.
    std::string m_sEncryptionKey;
};
