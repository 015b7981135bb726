// SPDX-License-Identifier: BSL-1.0
// velcore convert: a file of unknown single-byte encoding to UTF-8.
#include "Commands.h"
#include "StandardStreams.h"
#include "TerminalText.h"

#include "config/ReplaceFileContent.h"

#include <velcore/StringConvert.h>

#include <win32/codepage.h>

#include <Poco/ASCIIEncoding.h>
#include <Poco/TextConverter.h>
#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1250Encoding.h>
#include <Poco/Windows1251Encoding.h>
#include <Poco/Windows1252Encoding.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace velcore_tool {
namespace {

bool IsAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct S_Encoding
{
    const char* m_pName; // as --from takes it
    const Poco::TextEncoding* m_pEncoding;
};

// The encodings that --from names, in the order in which the library's
// guess tries them.
const std::vector<S_Encoding>& SourceEncodings()
{
    static const Poco::ASCIIEncoding ascii;
    static const Poco::Windows1252Encoding windows1252;
    static const Poco::Windows1250Encoding windows1250;
    static const Poco::Windows1251Encoding windows1251;
    static const std::vector<S_Encoding> encodings = {
        {"ascii", &ascii},
        {"windows-1252", &windows1252},
        {"windows-1250", &windows1250},
        {"windows-1251", &windows1251},
    };
    return encodings;
}

// The encoding --from names, by its name or an alias (cp1252, ...).
const Poco::TextEncoding& SourceEncoding(const std::string& name)
{
    for (const S_Encoding& encoding : SourceEncodings())
        if (encoding.m_pEncoding->isA(name))
            return *encoding.m_pEncoding;
    throw ToolError("unknown encoding '" + name + "' for --from (ascii, windows-1252, windows-1250 or windows-1251)",
                    true);
}

// bytes in UTF-8; false when a byte has no character in the encoding ('?'
// is written for it).
bool ConvertFrom(const Poco::TextEncoding& encoding, const std::string& bytes, std::string& utf8)
{
    const Poco::UTF8Encoding target;
    Poco::TextConverter converter(encoding, target, '?');
    return converter.convert(bytes, utf8) == 0;
}

// The name of the encoding whose conversion of bytes the library's guess
// gave as utf8.
std::string GuessedEncoding(const std::string& bytes, const std::string& utf8)
{
    for (const S_Encoding& encoding : SourceEncodings())
    {
        std::string converted;
        ConvertFrom(*encoding.m_pEncoding, bytes, converted);
        if (converted == utf8)
            return encoding.m_pName;
    }
    return "an encoding of the guess";
}

// Replaces with '?' what a code page gives for a byte it leaves undefined:
// a C1 control character (UTF-8 C2 80 to C2 9F) or a noncharacter (EF BF
// BE, EF BF BF), never text in any of the code pages. Returns whether there
// was any.
bool ReplaceUndefined(std::string& utf8)
{
    std::string out;
    bool replaced = false;
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto byte = [&](std::size_t at) { return at < utf8.size() ? static_cast<unsigned char>(utf8[at]) : 0; };
        if (byte(i) == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F)
            ++i;
        else if (byte(i) == 0xEF && byte(i + 1) == 0xBF && (byte(i + 2) == 0xBE || byte(i + 2) == 0xBF))
            i += 2;
        else
        {
            out += utf8[i];
            continue;
        }
        out += '?';
        replaced = true;
    }
    utf8 = out;
    return replaced;
}

class ConvertCommand : public ToolCommand
{
public:
    const char* Name() const override { return "convert"; }
    const char* Summary() const override { return "convert a file of unknown single-byte encoding to UTF-8"; }
    std::vector<S_Form> Forms() const override { return {{"", 1, {"from", "output"}}}; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore convert FILE [--from ENCODING] [--output OUT]\n"
               "                                  write FILE as UTF-8 to standard output (or OUT,\n"
               "                                  replaced whole or left as it was)\n"
               "FILE may be - for standard input, OUT - for standard output.\n"
               "A FILE that is already UTF-8 is written unchanged, and standard error says so. Else the\n"
               "encodings tried, in order: ASCII, Windows-1252, Windows-1250, Windows-1251; the first that\n"
               "has a character for every byte is used. Windows-1252 has one for nearly every byte, so\n"
               "Windows-1250 and Windows-1251 text is read as Windows-1252 unless --from names it;\n"
               "standard error names the encoding guessed for a FILE that is not ASCII. --from takes\n"
               "ENCODING (ascii, windows-1252, windows-1250 or windows-1251) instead, for any FILE.\n"
               "Exit status 1 when a byte has no character in the encoding used (a byte that it leaves\n"
               "undefined included); the text is then written with '?' for that byte.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& file = Arg(args, 0, "FILE");
        const bool forced = HasOption(options, "from");
        const Poco::TextEncoding* from = forced ? &SourceEncoding(options.at("from")) : nullptr;
        const std::string bytes = ReadFileOrStandardInput(file, MaxInput(options));
        if (bytes.find('\0') != std::string::npos)
            throw ToolError(file + " holds NUL bytes: not a text file");

        std::string utf8;
        bool whole = true;
        // The encoding guessed for text beyond ASCII, which the user is told.
        std::string guessed;
        if (forced)
            whole = ConvertFrom(*from, bytes, utf8);
        else if (!IsAscii(bytes) && velwin32::IsUtf8(bytes))
        {
            utf8 = bytes;
            std::cerr << Utf8ToTerminal("velcore: " + file + " is UTF-8 already: written unchanged") << std::endl;
        }
        else
        {
            whole = StringConvert::TryConvertToUTF8(bytes.c_str(), utf8);
            if (!IsAscii(bytes))
                guessed = GuessedEncoding(bytes, utf8);
        }
        // Converted text holds a C1 control only where a byte had no character.
        const bool converted = forced || utf8 != bytes;
        if (converted && ReplaceUndefined(utf8))
            whole = false;

        if (options.count("output") && !IsStandardStream(options.at("output")))
        {
            // Whole or not at all: a full disk leaves OUT as it was.
            const std::string out = options.at("output");
            std::string reason;
            if (velcore::ReplaceFileContent(out, utf8, velcore::ReplaceCheck(), &reason) !=
                velcore::ReplaceOutcome::Replaced)
                throw ToolError("cannot write " + out + ": " + reason);
        }
        else
            WriteStandardOutput(utf8);
        std::string choose = "; --from chooses another:";
        for (const S_Encoding& encoding : SourceEncodings())
            if (encoding.m_pName != guessed)
                choose += std::string(" ") + encoding.m_pName;
        if (!whole)
        {
            std::cerr << Utf8ToTerminal("velcore: some bytes of " + file + " have no character in " +
                                        (forced ? options.at("from") : guessed + ", the encoding guessed") +
                                        "; each is written as '?'" + (forced ? "" : choose))
                      << std::endl;
            return 1;
        }
        if (!guessed.empty())
            std::cerr << Utf8ToTerminal("velcore: " + file + " read as " + guessed + ", the encoding guessed" + choose)
                      << std::endl;
        return 0;
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeConvertCommand()
{
    return std::make_unique<ConvertCommand>();
}

} // namespace velcore_tool
