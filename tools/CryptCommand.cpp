// SPDX-License-Identifier: BSL-1.0
// velcore crypt encrypt|decrypt: short texts under the library's fixed key.
#include "Commands.h"

#include <velcore/C_CryptTool.h>

#include <cctype>
#include <iostream>
#include <vector>

namespace velcore_tool {
namespace {

// Encrypts a short text to hexadecimal, or turns hexadecimal back into text that a terminal can
// show without being misled. Run picks the direction from the first argument and checks sizes
// before it narrows them to the unsigned short that C_CryptTool takes. Encryption passes its
// output buffer through ToHex. Decryption reads its input with FromHex, then prints either the raw
// bytes through ToHex or the trimmed text through Escaped, which asks PrintableLength about each
// position.
std::string ToHex(const char* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i)
    {
        // char may be signed; without the cast a byte from 0x80 up would shift to a negative index
        // into digits.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

// Takes both cases of the digits but no blanks or prefix; any other character is a usage error.
// Empty text gives no bytes, which Run refuses.
std::vector<unsigned char> FromHex(const std::string& hex)
{
    // Checked first because the loop reads digits in pairs and would otherwise reach past the last
    // one.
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
        // The first digit is the high half: "4f" gives 4 * 16 + 15 = 79, where 'f' counts as 'f' -
        // 'a' + 10 = 15.
        bytes.push_back(static_cast<unsigned char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    }
    return bytes;
}

// Whether c is an invisible character that changes how a terminal shows
// the text around it: Unicode's format characters (bidirectional controls
// such as U+202E, which reverses what follows it, zero-width characters,
// the byte order mark, tags, the soft hyphen) and the line and paragraph
// separators.
bool ChangesHowTheLineShows(unsigned long c)
{
    // Both ends of a range belong to it; a single character has the same value twice.
    static const struct
    {
        unsigned long first, last;
    } ranges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : ranges)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

// The length of the UTF-8 sequence of a printable character at text[at],
// or 0 for a control character, a byte outside a valid sequence, a C1
// control or a character that changes how the line shows.
std::size_t PrintableLength(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // Printable ASCII is settled here, the backslash included; Escaped doubles that one itself.
    if (lead >= 0x20 && lead < 0x7F)
        return 1;
    std::size_t length = 0;
    unsigned long c = 0;
    // The lead byte gives the length and the top bits of the character. C0 and C1 are left out
    // because they could only start overlong forms of ASCII, and F5 upward because they would pass
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07u;
    else
        return 0;
    // A sequence cut off by the end of the text is not printable, and the loop below relies on all
    // its bytes being there.
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        c = (c << 6) | (next & 0x3Fu);
    }
    // A character must use its shortest form: E0 80 AF would otherwise pass as a three-byte slash.
    // Two-byte forms need no test, as their lead starts at C2.
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    // Besides overlong forms this rejects C1 controls, surrogates and values past the end of
    // Unicode.
    const bool bad = overlong || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF ||
                     ChangesHowTheLineShows(c);
    return bad ? 0 : length;
}

// text with every byte that is not part of a printable character written as
// \xHH, and the backslash as \\, so that what is printed can be told apart.
std::string Escaped(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t length = PrintableLength(text, i);
        // Only one byte is escaped before trying again. The rest of a rejected sequence cannot
        // start a character, so U+202E comes out whole as \xe2\x80\xae.
        if (length == 0)
        {
            const auto byte = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
            ++i;
        }
        else
        {
            // Doubling keeps a typed \x41 apart from an escaped byte: it prints as \\x41.
            if (text[i] == '\\')
                out += '\\';
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

class CryptCommand : public ToolCommand
{
public:
    const char* Name() const override { return "crypt"; }
    const char* Summary() const override { return "encrypt or decrypt a short text under the library's fixed key"; }
    // The 1 is the number of arguments after the verb, so a text with blanks must come as one
    // quoted word. CommandLine uses these lists to refuse --hex with encrypt and --size with
    // decrypt.
    std::vector<S_Form> Forms() const override { return {{"encrypt", 1, {"size"}}, {"decrypt", 1, {"hex"}}}; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore crypt encrypt TEXT [--size BYTES]   print the encrypted bytes in hexadecimal\n"
               "  velcore crypt decrypt HEX [--hex]           print the decrypted text\n"
               "The key is the same in every installation of the library, so this only obscures a\n"
               "text: anyone with the library reads it back. It does not protect it; for that use\n"
               "velcore cipher with a pass phrase.\n"
               "TEXT holds 1 to 112 bytes. BYTES is a multiple of 16 up to 128 and must hold TEXT\n"
               "padded with spaces to a multiple of 16; by default the least such size.\n"
               "Decryption prints the text without the spaces that pad it (trailing spaces of the\n"
               "text itself go too), with every byte that is not a printable character written as\n"
               "\\xHH and the backslash as \\\\; so are the bytes of the invisible characters that change\n"
               "how a terminal shows the line (bidirectional controls such as U+202E, zero-width\n"
               "characters, line and paragraph separators). --hex prints all the decrypted bytes in\n"
               "hexadecimal.\n"
               "A TEXT that names an option (-s, --help, ...) comes after --: velcore crypt encrypt -- -s\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& verb = Arg(args, 0, "encrypt or decrypt");
        const std::string& input = Arg(args, 1, verb == "encrypt" ? "TEXT" : "HEX");
        C_CryptTool tool;
        if (verb == "encrypt")
        {
            if (input.empty())
                throw ToolError("TEXT is empty", true);
            if (input.size() > 112)
                throw ToolError("TEXT holds " + std::to_string(input.size()) + " bytes, more than 112", true);
            // Rounds up to a multiple of 16: 5 gives 16, 16 stays 16 and 17 gives 32. The limit of
            // 112 keeps the result at 112 or less.
            const int fallback = static_cast<int>((input.size() + 15) / 16 * 16);
            const int size = IntOption(options, "size", fallback);
            // Only the range is tested here, which keeps the casts below from changing the value;
            // a size such as 40 goes on to Encrypt.
            if (size <= 0 || size > 128)
                throw ToolError("--size must be a multiple of 16 from 16 to 128", true);
            if (size < fallback)
                throw ToolError("the text needs " + std::to_string(fallback) + " bytes, more than --size " +
                                    std::to_string(size),
                                true);
            // One byte more than the encrypted size, zero from the start; ToHex is given size and
            // leaves it out.
            std::vector<char> output(static_cast<std::size_t>(size) + 1, '\0');
            if (!tool.Encrypt(input.c_str(), static_cast<unsigned short>(size), output.data()))
                throw ToolError("the text cannot be encrypted into " + std::to_string(size) + " bytes");
            std::cout << ToHex(output.data(), static_cast<std::size_t>(size)) << "\n";
            return 0;
        }
        if (verb == "decrypt")
        {
            const std::vector<unsigned char> cipher = FromHex(input);
            // The upper limit also makes the narrowing to unsigned short below exact.
            if (cipher.empty() || cipher.size() > 128)
                throw ToolError("HEX must hold 16 to 128 bytes, a multiple of 16", true);
            // The extra byte starts as zero, and Decrypt is told the full buffer size with it
            // included.
            std::vector<char> text(cipher.size() + 1, '\0');
            if (!tool.Decrypt(cipher.data(), static_cast<unsigned short>(cipher.size()), text.data(),
                              static_cast<unsigned short>(text.size())))
                throw ToolError("the bytes cannot be decrypted (their number must be a multiple of 16)");
            // Comes before the text is cut and trimmed, so padding and any zero bytes are shown
            // too.
            if (HasOption(options, "hex"))
            {
                std::cout << ToHex(text.data(), cipher.size()) << "\n";
                return 0;
            }
            // The text ends at its first zero byte; encryption padded it
            // with spaces.
            std::string plain(text.data());
            // For a text of spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // everything is erased. Without trailing spaces the position is the text's end and
            // nothing goes.
            plain.erase(plain.find_last_not_of(' ') + 1);
            std::cout << Escaped(plain) << "\n";
            return 0;
        }
        // Reached for a verb that CommandLine let through as an unknown form, provided a second
        // argument was given.
        throw ToolError("unknown crypt form '" + verb + "'", true);
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeCryptCommand()
{
    return std::make_unique<CryptCommand>();
}

} // namespace velcore_tool
