// SPDX-License-Identifier: BSL-1.0
#include <win32/codepage.h>

#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1252Encoding.h>

#include <type_traits>

namespace velwin32 {

namespace {

// Converts text between UTF-8, Windows-1252 and wchar_t by way of single code points. A decoder
// walks the input and passes each code point to a callback, which appends it in the target
// encoding; Poco supplies the tables. Malformed input does not stop a conversion but is replaced,
// so the conversions have no error result.
const char32_t kReplacement = 0xFFFD;

// Poco's tables: stateless, shared by every thread.
const Poco::UTF8Encoding& Utf8()
{
    static const Poco::UTF8Encoding encoding;
    return encoding;
}

const Poco::Windows1252Encoding& Windows1252()
{
    static const Poco::Windows1252Encoding encoding;
    return encoding;
}

// Calls emit with each code point of UTF-8 text; each byte that does not
// begin a well-formed sequence gives one U+FFFD. Returns the number of such
// bytes.
template <class Emit>
std::size_t DecodeUtf8(const std::string& text, Emit emit)
{
    std::size_t malformed = 0;
    const Poco::TextEncoding::CharacterMap& map = Utf8().characterMap();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;)
    {
        // The table gives the code point itself for a byte that stands alone, and a negative
        // number otherwise.
        const int lead = map[bytes[i]];
        if (lead >= 0)
        {
            emit(static_cast<char32_t>(lead));
            ++i;
            continue;
        }
        // -n: a sequence of n bytes; -1: no lead byte.
        const std::size_t length = static_cast<std::size_t>(-lead);
        // The length is compared with what is left before Poco reads the bytes, so a cut sequence
        // at the end is not read past: E2 82 announces three bytes, two remain, and the result is
        // -1.
        const int c = lead == -1 || length > size - i ? -1 : Utf8().queryConvert(bytes + i, static_cast<int>(length));
        if (c < 0)
        {
            emit(kReplacement);
            ++malformed;
            // Only one byte is skipped, so a good character right after a broken lead byte
            // survives: C3 41 gives U+FFFD and then A.
            ++i;
        }
        else
        {
            emit(static_cast<char32_t>(c));
            i += length;
        }
    }
    return malformed;
}

// Calls emit with each code point of wide text; what is no character
// gives U+FFFD.
template <class Emit>
void DecodeWide(const std::wstring& text, Emit emit)
{
    // CodePoints has already joined proper pairs, so a surrogate seen here is unpaired.
    for (char32_t c : CodePoints(text))
        emit((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? kReplacement : c);
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Four bytes hold any code point up to U+10FFFF; the callers pass nothing larger.
    unsigned char bytes[4];
    const int length = Utf8().convert(static_cast<int>(c), bytes, sizeof bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

void AppendWide(std::wstring& out, char32_t c)
{
    if (sizeof(wchar_t) == 2 && c >= 0x10000)
    {
        // For U+1F600 the offset is 0xF600; its upper bits 0x3D give D83D and its lower ten bits
        // 0x200 give DE00.
        out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    else
        out += static_cast<wchar_t>(c);
}

char Windows1252Byte(char32_t c)
{
    unsigned char byte = '?';
    // The range is checked before the cast to int. U+FFFD has no byte in this code page, so
    // replaced input also ends as '?'.
    if (c > 0x10FFFF || Windows1252().convert(static_cast<int>(c), &byte, 1) != 1)
        return '?';
    return static_cast<char>(byte);
}

} // namespace

std::u32string CodePoints(const std::wstring& text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The unsigned type of the same width keeps a negative wchar_t from being sign-extended
        // into a wider value.
        char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
        {
            const char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // The reverse of AppendWide: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
                // U+1F600. The extra step of i skips the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        out.push_back(c);
    }
    return out;
}

wchar_t Windows1252Character(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    const int c = Windows1252().characterMap()[value];
    return static_cast<wchar_t>(c < 0 ? value : c);
}

std::string Utf8ToWindows1252(const std::string& text)
{
    std::string out;
    // Enough for the whole result, as each decoded character takes one byte and came from at least
    // one.
    out.reserve(text.size());
    DecodeUtf8(text, [&](char32_t c) { out += Windows1252Byte(c); });
    return out;
}

std::string Windows1252ToUtf8(const std::string& text)
{
    std::string out;
    // Only a starting size: the euro sign, byte 0x80, grows to the three bytes E2 82 AC.
    out.reserve(text.size());
    for (char byte : text)
        AppendUtf8(out, static_cast<char32_t>(Windows1252Character(byte)));
    return out;
}

bool IsUtf8(const std::string& text)
{
    // The count of malformed bytes decides, not the decoded text, so a properly encoded U+FFFD is
    // accepted. Empty text counts as well-formed.
    return DecodeUtf8(text, [](char32_t) {}) == 0;
}

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    DecodeUtf8(text, [&](char32_t c) { AppendWide(out, c); });
    return out;
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    DecodeWide(text, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::string WideToWindows1252(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    // A surrogate pair is one code point by now and gives one '?', not two.
    DecodeWide(text, [&](char32_t c) { out += Windows1252Byte(c); });
    return out;
}

} // namespace velwin32
