/*
 * Converts text between UTF-8 and Windows-1252; both directions share one helper and differ only
 * in the order in which they pass it the two encodings.
 */
#include "config/Windows1252Text.h"

#include <Poco/TextConverter.h>
#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1252Encoding.h>

namespace velcore {

namespace {

std::string Convert(const Poco::TextEncoding& from, const Poco::TextEncoding& to, const std::string& text)
{
    Poco::TextConverter converter(from, to, '?');
    std::string converted;
    // The returned error count is dropped, so a caller sees a loss only as '?' in the result.
    converter.convert(text, converted);
    return converted;
}

} // namespace

std::string Utf8ToWindows1252(const std::string& text)
{
    Poco::UTF8Encoding utf8;
    Poco::Windows1252Encoding windows1252;
    return Convert(utf8, windows1252, text);
}

std::string Windows1252ToUtf8(const std::string& text)
{
    Poco::UTF8Encoding utf8;
    Poco::Windows1252Encoding windows1252;
    return Convert(windows1252, utf8, text);
}

} // namespace velcore
