// velcore convert: a file of unknown single-byte encoding to UTF-8.
#include "Commands.h"
#include "StandardStreams.h"

#include "config/ReplaceFileContent.h"

#include <velcore/StringConvert.h>

#include <fstream>
#include <iostream>
#include <iterator>

namespace velcore_tool {
namespace {

class ConvertCommand : public ToolCommand
{
public:
    const char* Name() const override { return "convert"; }
    const char* Summary() const override { return "convert a file of unknown single-byte encoding to UTF-8"; }
    std::vector<std::string> Options() const override { return {"output"}; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore convert FILE [--output OUT]   write FILE as UTF-8 to standard output (or OUT,\n"
               "                                        replaced whole or left as it was)\n"
               "FILE may be - for standard input, OUT - for standard output.\n"
               "The encodings tried, in order: ASCII, Windows-1252, Windows-1250, Windows-1251.\n"
               "Exit status 1 when none of them fits every byte; the text is then written with '?'\n"
               "for the bytes of the last try that had no character.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        const std::string& file = Arg(args, 0, "FILE");
        ExpectArgCount(args, 1);
        const std::string bytes = ReadFileOrStandardInput(file, MaxInput(options));
        if (bytes.find('\0') != std::string::npos)
            throw ToolError(file + " holds NUL bytes: not a text file");

        std::string utf8;
        const bool whole = StringConvert::TryConvertToUTF8(bytes.c_str(), utf8);
        if (options.count("output") && !IsStandardStream(options.at("output")))
        {
            // Whole or not at all: a full disk leaves OUT as it was.
            const std::string out = options.at("output");
            const velcore::ReplaceOutcome outcome = velcore::ReplaceFileContent(out, utf8);
            if (outcome == velcore::ReplaceOutcome::NotRegularFile)
                throw ToolError("cannot write " + out + ": not a regular file");
            if (outcome != velcore::ReplaceOutcome::Replaced)
                throw ToolError("cannot write " + out);
        }
        else
            WriteStandardOutput(utf8);
        if (!whole)
        {
            std::cerr << "velcore: some bytes of " << file << " have no character in any encoding tried" << std::endl;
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
