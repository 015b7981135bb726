// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_CryptTool.h>

#include <velcore/CBlowFish.h>

#include <DebugStream/DebugStream.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

const char* const kDefaultKey = "4913;TOWER,PLUMB";
const std::size_t kBlockSize = 16;
const std::size_t kWorkAreaSize = 128;
const std::size_t kMaxContentLength = 112;

// The library-wide key, guarded so that the host may change it while other
// threads encrypt.
struct KeySetting
{
    std::mutex mutex;
    std::string key = kDefaultKey;
};

KeySetting& Setting()
{
    static KeySetting s_oSetting;
    return s_oSetting;
}

// A fresh cipher under the current key, from the all-zero chain block.
CBlowFish MakeCipher()
{
    std::string key;
    {
        KeySetting& setting = Setting();
        std::lock_guard<std::mutex> lock(setting.mutex);
        key = setting.key;
    }
    return CBlowFish(reinterpret_cast<unsigned char*>(&key[0]), static_cast<unsigned int>(key.size()), SBlock());
}

std::size_t RoundUpToBlock(std::size_t length)
{
    return (length + kBlockSize - 1) / kBlockSize * kBlockSize;
}

bool IsValidSize(std::size_t size)
{
    return size != 0 && size % kBlockSize == 0;
}

bool Fail(const char* message)
{
    DebugStream::acqFlux(nullptr) << message;
    return false;
}

const char* const kEncryptError = "C_CryptTool: Encrypt error: unexpected buffer size !!\n";
const char* const kDecryptError = "C_CryptTool: Decrypt error: unexpected buffer size !!\n";

} // namespace

C_CryptTool::C_CryptTool() = default;

C_CryptTool::C_CryptTool(const C_CryptTool&) = default;

C_CryptTool& C_CryptTool::operator=(const C_CryptTool&) = default;

C_CryptTool::~C_CryptTool() = default;

bool C_CryptTool::Encrypt(const char* pText, unsigned short size, char* pOutput)
{
    if (!IsValidSize(size) || size > kWorkAreaSize)
        return Fail(kEncryptError);
    // Neither read goes past what the limits allow: the text up to one
    // character beyond the limit, the old output content up to size bytes.
    const std::size_t textLength = strnlen(pText, kMaxContentLength + 1);
    const std::size_t oldLength = strnlen(pOutput, size);
    if (textLength > kMaxContentLength || oldLength > kMaxContentLength)
        return Fail(kEncryptError);

    unsigned char aucText[kWorkAreaSize] = {};
    unsigned char aucOutput[kWorkAreaSize] = {};

    const std::size_t n = RoundUpToBlock(textLength);
    std::memcpy(aucText, pText, textLength);
    std::memset(aucText + textLength, ' ', n - textLength);

    const std::size_t outputLength = std::max(RoundUpToBlock(oldLength), n);
    std::memcpy(aucOutput, pOutput, oldLength);
    std::memset(aucOutput + oldLength, ' ', outputLength - oldLength);

    // An empty text gives n = 0, for which the cipher throws.
    MakeCipher().Encrypt(aucText, aucOutput, static_cast<unsigned int>(n), CBlowFish::CFB);

    std::memcpy(pOutput, aucOutput, size);
    return true;
}

bool C_CryptTool::Decrypt(const unsigned char* pCipher, unsigned short cipherSize, char* pText, unsigned short textSize)
{
    std::memset(pText, 0, textSize);
    if (!IsValidSize(cipherSize) || cipherSize >= textSize)
        return Fail(kDecryptError);

    MakeCipher().Decrypt(pCipher, reinterpret_cast<unsigned char*>(pText), cipherSize, CBlowFish::CFB);
    return true;
}

bool C_CryptTool::SetKey(const std::string& key)
{
    if (key.empty())
        return false;
    KeySetting& setting = Setting();
    std::lock_guard<std::mutex> lock(setting.mutex);
    setting.key = key;
    return true;
}

void C_CryptTool::ResetKey()
{
    SetKey(kDefaultKey);
}
