// SPDX-License-Identifier: BSL-1.0
// velcore xpath get|list|count|eval|set|dump: a configuration file by XPath.
#include "Commands.h"
#include "FileLock.h"
#include "LastLogLine.h"
#include "StandardStreams.h"
#include "XmlDocument.h"

#include "config/ReplaceFileContent.h"
#include "config/XmlErrorCollector.h"
#include "config/XmlFileParser.h"

#include <velcore/C_FileConfig.h>

#include <libxml/parser.h>

#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace velcore_tool {
namespace {

class XPathCommand : public ToolCommand
{
public:
    const char* Name() const override { return "xpath"; }
    const char* Summary() const override { return "read and change an XML configuration file by XPath"; }
    std::vector<S_Form> Forms() const override
    {
        return {{"get", 2, {}},  {"list", 2, {}},         {"count", 2, {}},
                {"eval", 2, {}}, {"set", 3, {"output"}}, {"dump", 2, {"indent"}}};
    }
    std::string Help() const override
    {
        return "usage:\n"
               "  velcore xpath get FILE XPATH          the text of the first node selected\n"
               "  velcore xpath list FILE XPATH         the text of every node selected, one a line\n"
               "  velcore xpath count FILE XPATH        the number of nodes selected\n"
               "  velcore xpath eval FILE EXPRESSION    the value of any expression: a number, a text,\n"
               "                                        true or false, or the nodes selected as XML,\n"
               "                                        one a line (count(//ecu), sum(//km), ...)\n"
               "  velcore xpath set FILE XPATH VALUE [--output OUT]\n"
               "                                        replace the content of the one node selected and\n"
               "                                        write the file (or OUT); the old file stays whole\n"
               "                                        if the write fails; parallel sets of one FILE\n"
               "                                        take turns and keep each other's changes\n"
               "  velcore xpath dump FILE OUT [--indent]\n"
               "                                        write the file to OUT; --indent indents it as the\n"
               "                                        library's Dump does\n"
               "get, list, count and eval read the file as the library does, without the blank text\n"
               "between elements. set and dump keep the file as it is, blank text and layout\n"
               "included, apart from the node set: XPATH selects among the nodes of the file as it\n"
               "is.\n"
               "FILE and OUT may be - for standard input and output; set writes to standard output\n"
               "when FILE is -. Texts are UTF-8; a VALUE that names an option (-o, --help, ...) comes\n"
               "after --.\n"
               "A file whose entity references would expand its text beyond ten times its size and\n"
               "1 MiB is refused.\n"
               "Exit status 1 when get, list or eval select no node, when set does not select exactly\n"
               "one node or VALUE cannot be held by XML or by the node (a comment, a processing\n"
               "instruction or a CDATA section, in the file's encoding), when a file cannot be read or\n"
               "written, and when memory runs out; count then prints 0 and exits with 0.\n";
    }

    int Run(const std::vector<std::string>& args, const OptionValues& options) override
    {
        // The library's and the tool's parses and evaluations keep libxml2's
        // messages for their reasons; what libxml2 prints without a context
        // (memory it could not get) appears only with --verbose, since the
        // tool reports the reason in its one line.
        if (!HasOption(options, "verbose"))
        {
            xmlSetGenericErrorFunc(nullptr, &SilentGeneric);
            xmlSetStructuredErrorFunc(nullptr, &SilentStructured);
        }
        const std::string& verb = Arg(args, 0, "get, list, count, eval, set or dump");
        if (verb != "get" && verb != "list" && verb != "count" && verb != "eval" && verb != "set" && verb != "dump")
            throw ToolError("unknown xpath form '" + verb + "'", true);
        const std::string& file = Arg(args, 1, "FILE");
        if (verb == "dump")
        {
            const std::string& out = Arg(args, 2, "OUT");
            Input input(file, options);
            if (HasOption(options, "indent"))
                Write(Load(input), out);
            else
                Write(input.KeptDocument().Text(), out, nullptr);
            return 0;
        }
        const std::string& xpath = Arg(args, 2, verb == "eval" ? "EXPRESSION" : "XPATH");
        if (verb == "set")
        {
            const std::string& value = Arg(args, 3, "VALUE");
            // From load to replace, so that parallel sets of the same file
            // each keep the others' changes (standard input needs none).
            // The file is opened only once the lock is held: on Windows a
            // file open elsewhere cannot be replaced, so a waiting writer's
            // look at it would hold up the holder's replace (and under Wine
            // the name lacks its file for a moment during a replace). What
            // is read, and what is written, is the locked file and no other,
            // even if its name is made to lead elsewhere meanwhile.
            std::unique_ptr<FileLock> lock;
            std::unique_ptr<Input> read;
            if (!IsStandardStream(file))
            {
                lock = std::make_unique<FileLock>(file);
                if (!lock->IsHeld())
                    throw ToolError("cannot lock configuration " + file + ": " + lock->Reason());
                read = std::make_unique<Input>(file, lock->ReadablePath());
            }
            else
                read = std::make_unique<Input>(file, options);
            Input& input = *read;
            // The file as it is, so that only the node set changes.
            XmlDocument& document = input.KeptDocument();
            const std::string notText = XmlDocument::WhyNotXmlText(value);
            if (!notText.empty())
                throw ToolError("VALUE cannot be held by XML: " + notText);
            const XmlDocument::S_Value selected = Evaluate(document, xpath);
            if (selected.m_eType != XmlDocument::S_Value::NODES)
                throw ToolError("'" + xpath + "' selects no nodes but a " + TypeName(selected) + " in " + input.Name());
            if (selected.m_vNodes.size() != 1)
                throw ToolError("'" + xpath + "' selects " + std::to_string(selected.m_vNodes.size()) +
                                " nodes of " + input.Name() + ", not exactly one");
            if (selected.m_bHasNodeWithoutContent)
                throw ToolError("'" + xpath + "' selects a node whose content cannot be set");
            std::string refused;
            if (!document.SetContent(xpath, value, refused))
                throw ToolError(refused);
            const std::string out = Option(options, "output", IsStandardStream(file) ? "-" : file);
            Write(document.Text(), out, lock && out == file ? &lock->Identity() : nullptr);
            return 0;
        }
        Input input(file, options);
        if (verb == "eval")
            return PrintValue(Evaluate(input.Document(), xpath), xpath, input);

        C_FileConfig& config = Load(input);
        if (verb == "count")
        {
            int count = 0;
            if (!config.GetCount(xpath, count))
                throw ToolError(NotNodesReason(input, xpath));
            std::cout << count << "\n";
            return 0;
        }
        std::vector<std::string> values;
        if (verb == "get")
        {
            std::string value;
            if (config.GetData(xpath, value))
                values.push_back(value);
        }
        else
            config.GetStringVectorData(xpath, values);
        if (values.empty())
            throw ToolError(NotNodesReason(input, xpath));
        for (const auto& value : values)
            std::cout << value << "\n";
        return 0;
    }

private:
    static void SilentGeneric(void*, const char*, ...) {}
    static void SilentStructured(void*, xmlErrorPtr) {}

    // A file argument as a file the library can open: standard input is
    // copied, within --max-input, into a private scratch folder.
    class Input
    {
    public:
        Input(const std::string& file, const OptionValues& options) : m_sName(file), m_sPath(file)
        {
            if (IsStandardStream(file))
            {
                m_sName = "standard input";
                const std::string bytes = ReadStandardInput(MaxInput(options));
                m_pScratch = std::make_unique<ScratchFolder>();
                m_sPath = m_pScratch->File("input.xml");
                std::ofstream copy(FilePath(m_sPath), std::ios::binary);
                if (!(copy << bytes) || !copy.flush())
                    throw ToolError("cannot keep standard input in " + m_sPath);
            }
            else if (!std::ifstream(FilePath(file), std::ios::binary))
                throw ToolError("cannot read " + file + ": " + std::strerror(errno));
        }
        // The file named file, read through path (a name for it that its
        // lock gives).
        Input(const std::string& file, const std::string& path) : m_sName(file), m_sPath(path)
        {
            if (!std::ifstream(FilePath(path), std::ios::binary))
                throw ToolError("cannot read " + file + ": " + std::strerror(errno));
        }
        const std::string& Name() const { return m_sName; }
        const std::string& Path() const { return m_sPath; }
        // The tool's own parse of the same bytes as the library parses
        // them, made once.
        const XmlDocument& Document() const { return Parsed(m_pDocument, XmlDocument::DROP_BLANKS); }
        // The same bytes with their blank text, to be changed and written
        // back.
        XmlDocument& KeptDocument() { return Parsed(m_pKeptDocument, XmlDocument::KEEP_BLANKS); }

    private:
        XmlDocument& Parsed(std::unique_ptr<XmlDocument>& document, XmlDocument::E_Blanks blanks) const
        {
            if (!document)
            {
                std::string error;
                document = XmlDocument::Parse(m_sPath, blanks, error);
                if (!document)
                    throw ToolError("cannot load " + m_sName + ": " + error);
            }
            return *document;
        }

        std::string m_sName;
        std::string m_sPath;
        std::unique_ptr<ScratchFolder> m_pScratch;
        mutable std::unique_ptr<XmlDocument> m_pDocument;
        mutable std::unique_ptr<XmlDocument> m_pKeptDocument;
    };

    static C_FileConfig& Load(const Input& input)
    {
        C_FileConfig& config = C_FileConfig::GetInstance();
        if (!config.load(input.Path()))
        {
            input.Document(); // throws with the parser's reason
            throw ToolError("cannot load " + input.Name() + " (see --verbose)");
        }
        return config;
    }

    static XmlDocument::S_Value Evaluate(const XmlDocument& document, const std::string& expression)
    {
        XmlDocument::S_Value value;
        std::string error;
        if (!document.Evaluate(expression, value, error))
            throw ToolError("'" + expression + "' " + error);
        return value;
    }

    static std::string TypeName(const XmlDocument::S_Value& value)
    {
        switch (value.m_eType)
        {
        case XmlDocument::S_Value::NUMBER: return "number (" + value.m_sText + ")";
        case XmlDocument::S_Value::TEXT: return "text";
        case XmlDocument::S_Value::BOOLEAN: return "boolean (" + value.m_sText + ")";
        default: return "value of another kind";
        }
    }

    // Why a read of nodes found nothing: a bad expression, one of another
    // type, or no node selected.
    static std::string NotNodesReason(const Input& input, const std::string& xpath)
    {
        const XmlDocument::S_Value value = Evaluate(input.Document(), xpath);
        if (value.m_eType != XmlDocument::S_Value::NODES)
            return "'" + xpath + "' gives a " + TypeName(value) + ", not nodes (xpath eval prints any value)";
        if (value.m_vNodes.empty())
            return "no node selected by '" + xpath + "' in " + input.Name();
        return "cannot read the nodes '" + xpath + "' selects (see --verbose)";
    }

    static int PrintValue(const XmlDocument::S_Value& value, const std::string& expression, const Input& input)
    {
        if (value.m_eType != XmlDocument::S_Value::NODES)
        {
            std::cout << value.m_sText << "\n";
            return 0;
        }
        if (value.m_vNodes.empty())
            throw ToolError("no node selected by '" + expression + "' in " + input.Name());
        for (const auto& node : value.m_vNodes)
            std::cout << node << "\n";
        return 0;
    }

    // What the library's line on a failed dump of path gives as the reason.
    static std::string DumpReason(const std::string& logged, const std::string& path)
    {
        const std::string marker = path + "': ";
        const std::size_t at = logged.find(marker);
        if (at != std::string::npos)
            return logged.substr(at + marker.size());
        return logged.empty() ? std::string("see --verbose") : logged;
    }

    // Whether the file at path loads back as the tool read it.
    static bool LoadsBack(const std::string& path)
    {
        velcore::XmlErrorCollector errors;
        xmlDoc* document = velcore::ParseXmlFile(path, XML_PARSE_NONET, errors);
        if (document)
            xmlFreeDoc(document);
        return document != nullptr;
    }

    // Writes text to out (standard output for "-"); a file out is replaced
    // safely and, with lockedFile, only if it is still that file.
    static void Write(const std::string& text, const std::string& out, const velcore::FileIdentity* lockedFile)
    {
        if (IsStandardStream(out))
        {
            WriteStandardOutput(text);
            return;
        }
        std::string reason;
        if (velcore::ReplaceFileContent(out, text, &LoadsBack, &reason, lockedFile) !=
            velcore::ReplaceOutcome::Replaced)
            throw ToolError("cannot write " + out + ": " + reason);
    }

    // Dumps the document as the library does, indented, to out, through a
    // private scratch file that the library dumps it to.
    static void Write(C_FileConfig& config, const std::string& out)
    {
        ScratchFolder scratch;
        const std::string path = scratch.File("output.xml");
        bool dumped = false;
        std::string logged;
        {
            const LastLogLine log;
            dumped = config.Dump(path);
            logged = log.Text();
        }
        if (!dumped)
            throw ToolError("cannot write " + (IsStandardStream(out) ? std::string("standard output") : out) +
                            ": the document cannot be kept in a scratch file: " + DumpReason(logged, path));
        std::ifstream in(FilePath(path), std::ios::binary);
        if (!in)
            throw ToolError("cannot read back the document written in " + path);
        const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Write(document, out, nullptr);
    }
};

} // namespace

std::unique_ptr<ToolCommand> MakeXPathCommand()
{
    return std::make_unique<XPathCommand>();
}

} // namespace velcore_tool
