// SPDX-License-Identifier: BSL-1.0
// C_CryptTool with arbitrary sizes, texts and old output contents, every
// buffer exactly as large as the call says, so that any read or write past
// it is caught. Input: the output size (2 bytes, little-endian), the text
// size of the decryption (2 bytes), the text up to a zero byte, then the old
// content of the output buffer. A text that fits decrypts back to itself
// padded with spaces; only an empty text throws, as documented.
#include <velcore/C_CryptTool.h>

#include "common/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

using velcore_fuzz::Finding;

// A heap block of exactly size bytes, so the sanitizer sees its bounds.
std::unique_ptr<char[]> Block(std::size_t size, const std::string& content)
{
    std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 0, size);
    std::memcpy(block.get(), content.data(), std::min(size, content.size()));
    return block;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velcore_fuzz::SilenceLoggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const auto outputSize = static_cast<unsigned short>(data[0] | (data[1] << 8));
    const auto textSize = static_cast<unsigned short>(data[2] | (data[3] << 8));
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::size_t zero = rest.find('\0');
    const std::string text = rest.substr(0, zero);
    const std::string old = zero == std::string::npos ? std::string() : rest.substr(zero + 1);

    C_CryptTool tool;
    std::unique_ptr<char[]> plain = Block(text.size() + 1, text);
    std::unique_ptr<char[]> output = Block(outputSize, old);
    bool encrypted = false;
    try
    {
        encrypted = tool.Encrypt(plain.get(), outputSize, output.get());
    }
    catch (const std::exception&)
    {
        if (!text.empty())
            Finding("Encrypt threw for a text that is not empty");
        return 0;
    }
    const std::size_t padded = (text.size() + 15) / 16 * 16;
    if (encrypted && padded <= outputSize)
    {
        std::unique_ptr<char[]> cipher = Block(padded, std::string(output.get(), padded));
        std::unique_ptr<char[]> back = Block(padded + 1, std::string());
        if (!tool.Decrypt(reinterpret_cast<unsigned char*>(cipher.get()), static_cast<unsigned short>(padded),
                          back.get(), static_cast<unsigned short>(padded + 1)))
            Finding("Decrypt refused what Encrypt wrote");
        if (std::string(back.get(), padded + 1) != text + std::string(padded - text.size(), ' ') + '\0')
            Finding("the text does not decrypt back");
    }
    // The output buffer (or the input's own bytes) decrypted into a buffer
    // of any size.
    const std::string source = encrypted ? std::string(output.get(), outputSize) : rest;
    std::unique_ptr<char[]> cipher = Block(source.size(), source);
    std::unique_ptr<char[]> into = Block(textSize, std::string());
    tool.Decrypt(reinterpret_cast<unsigned char*>(cipher.get()), static_cast<unsigned short>(source.size()),
                 into.get(), textSize);
    return 0;
}
