// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/SBlock.h>
#include <velcore/VelCoreExport.h>

/// Blowfish, the 64-bit block cipher with the standard key schedule and 16
/// rounds, over byte buffers in three modes: ECB, CBC and 64-bit CFB.
///
/// Buffers are read and written as big-endian blocks (see SBlock), so results
/// do not depend on the machine. Each buffer operation starts from the current
/// chain block and leaves the object unchanged: consecutive calls are
/// independent, and one object may encrypt and decrypt on several threads at
/// once. Construction and assignment need exclusive access.
///
/// Copies copy the whole object: both chain blocks and the key schedule.
/// \ingroup crypto
class VELCORE_API CBlowFish
{
public:
    /// Mode values of the buffer operations; any other value selects ECB.
    enum
    {
        ECB = 0,
        CBC = 1,
        CFB = 2
    };

    /// Sets up the key (its first 56 bytes when longer) and records roChain
    /// as both the initial and the current chain block. Throws a
    /// std::exception whose what() is "Incorrect key length" when keyLength
    /// is 0.
    CBlowFish(unsigned char* ucKey, unsigned int keyLength, const SBlock& roChain);

    /// Copies the initial chain block into the current one.
    void ResetChain();

    /// In place, on byteCount bytes at pBuffer. byteCount must be a non-zero
    /// multiple of 8, else a std::exception whose what() is "Incorrect buffer
    /// length" is thrown before the buffer is touched.
    void Encrypt(unsigned char* pBuffer, unsigned int byteCount, int mode = ECB);
    /// Decrypts in place what Encrypt made with the same key, chain block
    /// and mode; the same length rule.
    void Decrypt(unsigned char* pBuffer, unsigned int byteCount, int mode = ECB);

    /// From pInput to pOutput (byteCount bytes each; the two may be the same
    /// buffer, but must not overlap otherwise). Same length rule as above.
    void Encrypt(const unsigned char* pInput, unsigned char* pOutput, unsigned int byteCount, int mode = ECB);
    /// Decrypts byteCount bytes from pInput to pOutput; the same buffer and
    /// length rules as the encryption.
    void Decrypt(const unsigned char* pInput, unsigned char* pOutput, unsigned int byteCount, int mode = ECB);

private:
    /// The block operations and the round function.
    void Encrypt(SBlock& roBlock) const;
    void Decrypt(SBlock& roBlock) const;
    unsigned int F(unsigned int uiValue) const;

    void EncryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const;
    void DecryptECB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const;
    void EncryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const;
    void DecryptCBC(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const;
    void EncryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const;
    void DecryptCFB(const unsigned char* pInput, unsigned char* pOutput, unsigned int blockCount) const;

    SBlock m_oInitialChain;
    SBlock m_oCurrentChain;
    unsigned int m_auiPArray[18];
    unsigned int m_auiSBoxes[4][256];

    static const unsigned int scm_auiInitP[18];
    static const unsigned int scm_auiInitS[4][256];
};
