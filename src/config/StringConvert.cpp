// SPDX-License-Identifier: BSL-1.0
#include <velcore/StringConvert.h>

#include <DebugStream/DebugStream.h>

#include <Poco/ASCIIEncoding.h>
#include <Poco/TextConverter.h>
#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1250Encoding.h>
#include <Poco/Windows1251Encoding.h>
#include <Poco/Windows1252Encoding.h>

#include <cstring>

// Re-encodes a C string as UTF-8 by guessing its encoding: single-byte encodings are tried in
// turn, and the first that converts without an error decides. When all of them report errors, the
// call returns false but leaves the last try's text in the output. Assigning one object to another
// copies nothing.
StringConvert& StringConvert::operator=(const StringConvert&)
{
    return *this;
}

bool StringConvert::TryConvertToUTF8(const char* source, std::string& o_sDestination)
{
    o_sDestination.clear();
    if (!source)
        return false;

    const Poco::ASCIIEncoding ascii;
    const Poco::Windows1252Encoding windows1252;
    const Poco::Windows1250Encoding windows1250;
    const Poco::Windows1251Encoding windows1251;
    struct Try
    {
        const Poco::TextEncoding* m_pEncoding;
        const char* m_pLabel;
    };
    // The order decides the result: byte 0xE6 exists in all three Windows pages, so text that 1252
    // accepts whole gets the 1252 letter and never the 1250 or 1251 one.
    const Try tries[] = {
        {&ascii, "] ASCIIEncoding conversion ret["},
        {&windows1252, "] Windows1252Encoding conversion ret["},
        {&windows1250, "] Windows1250Encoding conversion ret["},
        {&windows1251, "] Windows1251Encoding conversion ret["},
    };

    const Poco::UTF8Encoding utf8;
    const int length = static_cast<int>(std::strlen(source));
    int errors = 0;
    for (const Try& attempt : tries)
    {
        // convert appends, so the output of a failed try has to go first.
        o_sDestination.clear();
        Poco::TextConverter converter(*attempt.m_pEncoding, utf8, '?');
        errors = converter.convert(source, length, o_sDestination);
        DebugStream::acqFlux(".\\src\\StringConvert")
            << "[" << "StringConvert::TryConvertToUTF8" << attempt.m_pLabel << errors << "] source[" << source
            << "] o_sDestination[" << o_sDestination << "]" << endl;
        if (errors == 0)
            return true;
    }
    return errors == 0;
}
