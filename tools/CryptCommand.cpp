// velcore crypt encrypt|decrypt: short texts under the library's fixed key.
#include "Commands.h"

#include <velcore/C_CryptTool.h>

#include <cctype>
#include <iostream>
#include <vector>

namespace velcore_tool {
namespace {

std::string ToHex(const char* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

std::vector<unsigned char> FromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        throw ToolError("the hexadecimal text has an odd number of digits", true);
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        auto digit = [&](char c) -> int {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw ToolError(std::string("'") + c + "' is not a hexadecimal digit", true);
            return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        };
        bytes.push_back(static_cast<unsigned char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    }
    return bytes;
}

class CryptCommand : public ToolCommand
{
public:
    const char* Name() const override { return "crypt"; }
    const char* Summary() const override { return "encrypt or decrypt a short text under the library's fixed key"; }
    std::vector<std::string> Options() const override { return {"size"}; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore crypt encrypt TEXT [--size BYTES]   print the encrypted bytes in hexadecimal\n"
               "  velcore crypt decrypt HEX                   print the decrypted text\n"
               "TEXT holds 1 to 112 characters. BYTES is a multiple of 16 up to 128; by default the\n"
               "least multiple of 16 that holds TEXT. Decryption keeps the spaces that pad the text.\n"
               "A TEXT that begins with - comes after --: velcore crypt encrypt -- -x\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& verb = Arg(args, 0, "encrypt or decrypt");
        const std::string& input = Arg(args, 1, verb == "encrypt" ? "TEXT" : "HEX");
        ExpectArgCount(args, 2);
        C_CryptTool tool;
        if (verb == "encrypt")
        {
            if (input.empty())
                throw ToolError("TEXT is empty", true);
            const int fallback = static_cast<int>((input.size() + 15) / 16 * 16);
            const int size = IntOption(options, "size", fallback);
            if (size <= 0 || size > 128)
                throw ToolError("--size must be a multiple of 16 from 16 to 128", true);
            std::vector<char> output(static_cast<std::size_t>(size) + 1, '\0');
            if (!tool.Encrypt(input.c_str(), static_cast<unsigned short>(size), output.data()))
                throw ToolError("the text cannot be encrypted into " + std::to_string(size) + " bytes");
            std::cout << ToHex(output.data(), static_cast<std::size_t>(size)) << "\n";
            return 0;
        }
        if (verb == "decrypt")
        {
            const std::vector<unsigned char> cipher = FromHex(input);
            if (cipher.empty() || cipher.size() > 128)
                throw ToolError("HEX must hold 16 to 128 bytes, a multiple of 16", true);
            std::vector<char> text(cipher.size() + 1, '\0');
            if (!tool.Decrypt(cipher.data(), static_cast<unsigned short>(cipher.size()), text.data(),
                              static_cast<unsigned short>(text.size())))
                throw ToolError("the bytes cannot be decrypted (their number must be a multiple of 16)");
            std::cout << text.data() << "\n";
            return 0;
        }
        throw ToolError("unknown crypt form '" + verb + "'", true);
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeCryptCommand()
{
    return std::make_unique<CryptCommand>();
}

} // namespace velcore_tool
