// velcore xpath get|list|count|set|dump: a configuration file by XPath.
#include "Commands.h"
#include "FileLock.h"

#include <velcore/C_FileConfig.h>

#include <libxml/xmlerror.h>

#include <iostream>
#include <vector>

namespace velcore_tool {
namespace {

class XPathCommand : public ToolCommand
{
public:
    const char* Name() const override { return "xpath"; }
    const char* Summary() const override { return "read and change an XML configuration file by XPath"; }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore xpath get FILE XPATH          the text of the first node selected\n"
               "  velcore xpath list FILE XPATH         the text of every node selected, one a line\n"
               "  velcore xpath count FILE XPATH        the number of nodes selected\n"
               "  velcore xpath set FILE XPATH VALUE [--output OUT]\n"
               "                                        replace the content of the one node selected and\n"
               "                                        write the file (or OUT); the old file stays whole\n"
               "                                        if the write fails; parallel sets of one FILE\n"
               "                                        take turns and keep each other's changes\n"
               "  velcore xpath dump FILE OUT           write the file, indented, to OUT\n"
               "Texts are UTF-8. Exit status 1 when nothing is selected or a file cannot be read or written.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        // The parser's own messages only with --verbose; the tool reports
        // the failure in its one line.
        if (!HasOption(options, "verbose"))
            xmlSetGenericErrorFunc(nullptr, &Silent);
        const std::string& verb = Arg(args, 0, "get, list, count, set or dump");
        const std::string& file = Arg(args, 1, "FILE");
        C_FileConfig& config = C_FileConfig::GetInstance();
        if (verb != "get" && verb != "list" && verb != "count" && verb != "set" && verb != "dump")
            throw ToolError("unknown xpath form '" + verb + "'", true);
        if (verb == "dump")
        {
            const std::string& out = Arg(args, 2, "OUT");
            ExpectArgCount(args, 3);
            Load(config, file);
            if (!config.Dump(out))
                throw ToolError("cannot write " + out);
            return 0;
        }
        const std::string& xpath = Arg(args, 2, "XPATH");
        if (verb == "set")
        {
            const std::string& value = Arg(args, 3, "VALUE");
            ExpectArgCount(args, 4);
            // From load to replace, so that parallel sets of the same file
            // each keep the others' changes.
            const FileLock lock(file);
            if (!lock.IsHeld())
                throw ToolError("cannot lock configuration " + file);
            Load(config, file);
            if (!config.SetData(xpath, value))
                throw ToolError("'" + xpath + "' does not select exactly one node of " + file);
            const std::string out = Option(options, "output", file);
            if (!config.Dump(out))
                throw ToolError("cannot write " + out);
            return 0;
        }
        ExpectArgCount(args, 3);
        Load(config, file);
        if (verb == "get")
        {
            std::string value;
            if (!config.GetData(xpath, value))
                throw ToolError("no node selected by '" + xpath + "' in " + file);
            std::cout << value << "\n";
        }
        else if (verb == "list")
        {
            std::vector<std::string> values;
            if (!config.GetStringVectorData(xpath, values))
                throw ToolError("'" + xpath + "' is not a node set in " + file);
            for (const auto& value : values)
                std::cout << value << "\n";
        }
        else
        {
            int count = 0;
            if (!config.GetCount(xpath, count))
                throw ToolError("'" + xpath + "' cannot be counted in " + file);
            std::cout << count << "\n";
        }
        return 0;
    }

private:
    static void Silent(void*, const char*, ...) {}

    static void Load(C_FileConfig& config, const std::string& file)
    {
        if (!config.load(file))
            throw ToolError("cannot load configuration " + file);
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeXPathCommand()
{
    return std::make_unique<XPathCommand>();
}

} // namespace velcore_tool
