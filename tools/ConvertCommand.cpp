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
#include <initializer_list>
#include <iostream>
#include <iterator>

namespace velcore_tool {
namespace {

bool IsAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The encodings that --from names, with their aliases (cp1252, ...).
const Poco::TextEncoding& SourceEncoding(const std::string& name)
{
    static const Poco::ASCIIEncoding ascii;
    static const Poco::Windows1252Encoding windows1252;
    static const Poco::Windows1250Encoding windows1250;
    static const Poco::Windows1251Encoding windows1251;
    for (const Poco::TextEncoding* encoding :
         std::initializer_list<const Poco::TextEncoding*>{&ascii, &windows1252, &windows1250, &windows1251})
        if (encoding->isA(name))
            return *encoding;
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
               "encodings tried, in order: ASCII, Windows-1252, Windows-1250, Windows-1251; --from takes\n"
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
        if (forced)
            whole = ConvertFrom(*from, bytes, utf8);
        else if (!IsAscii(bytes) && velwin32::IsUtf8(bytes))
        {
            utf8 = bytes;
            std::cerr << Utf8ToTerminal("velcore: " + file + " is UTF-8 already: written unchanged") << std::endl;
        }
        else
            whole = StringConvert::TryConvertToUTF8(bytes.c_str(), utf8);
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
        if (!whole)
        {
            std::cerr << Utf8ToTerminal("velcore: some bytes of " + file + " have no character in " +
                                        (forced ? options.at("from") : "the encodings tried") +
                                        "; each is written as '?'")
                      << std::endl;
            return 1;
        }
        return 0;
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeConvertCommand()
{
    return std::make_unique<ConvertCommand>();
}

} // namespace velcore_tool
