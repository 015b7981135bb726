#include "VelcoreTool.h"

#include "Commands.h"
#include "StandardStreams.h"
#include "TerminalText.h"

#include <velcore/Version.h>

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <Poco/Util/HelpFormatter.h>
#include <Poco/Util/OptionException.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionSet.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace velcore_tool {

namespace {

void PrintError(const std::string& message, bool usage, const std::string& command)
{
    std::string line = "velcore: " + message;
    if (usage)
        line += " (see 'velcore " + (command.empty() ? "" : command + " ") + "--help')";
    std::cerr << Utf8ToTerminal(line) << std::endl;
}

// The tool's version, and the library's when the tool runs with another one.
std::string VersionText()
{
    std::string text = std::string("velcore ") + VELCORE_VERSION_STRING;
    if (std::string(GetVelcoreVersion()) != VELCORE_VERSION_STRING)
        text += std::string(" (library ") + GetVelcoreVersion() + ")";
    return text + "\n";
}

} // namespace

VelcoreTool::VelcoreTool()
{
    setUnixOptions(true);
    m_vCommands.push_back(MakeXPathCommand());
    m_vCommands.push_back(MakeCryptCommand());
    m_vCommands.push_back(MakeCipherCommand());
    m_vCommands.push_back(MakeConvertCommand());
    m_vCommands.push_back(MakeProcCommand());
    m_vCommands.push_back(MakeWindowsCommand());
}

void VelcoreTool::defineOptions(Poco::Util::OptionSet& options)
{
    using Poco::Util::Option;
    options.addOption(Option("help", "h", "show the help of the tool or of a command"));
    options.addOption(Option("verbose", "v", "write the library's log lines to standard error"));
    options.addOption(Option("version", "V", "show the version of the tool and of the library"));
    options.addOption(Option("size", "s", "crypt encrypt: size of the output in bytes").argument("bytes"));
    options.addOption(Option("hex", "x", "crypt decrypt: print the decrypted bytes in hexadecimal"));
    options.addOption(Option("cipher", "c", "cipher: name of the cipher, for example aes-256-cbc").argument("name"));
    options.addOption(Option("wait", "w", "proc launch: milliseconds to wait for the end (-1: no limit)").argument("ms"));
    options.addOption(Option("workdir", "d", "proc launch: working directory").argument("dir"));
    options.addOption(Option("output", "o", "xpath set, convert: file to write instead").argument("file"));
    options.addOption(Option("indent", "i", "xpath dump: indent the document written"));
    options.addOption(Option("from", "f", "convert: the encoding of the file, instead of a guess").argument("encoding"));
    options.addOption(Option("max-input", "m", "the most bytes read from standard input").argument("bytes"));
}

void VelcoreTool::handleOption(const std::string& name, const std::string& value)
{
    Poco::Util::Application::handleOption(name, value);
    if (m_mOptions.count(name))
        throw ToolError("--" + name + " given twice", true);
    m_mOptions[name] = value;
}

std::string VelcoreTool::GeneralHelp() const
{
    std::ostringstream out;
    out << "usage: velcore COMMAND [ARGUMENTS] [OPTIONS]\n\n"
        << "The utilities of the velcore library from a shell.\n\ncommands:\n";
    for (const auto& command : m_vCommands)
        out << "  " << command->Name() << std::string(10 - std::string(command->Name()).size(), ' ')
            << command->Summary() << "\n";
    out << "\n'velcore COMMAND --help' shows the help of a command.\n\n"
        << "options of every command:\n"
        << "  -v, --verbose       write the library's log lines to standard error\n"
        << "  -m, --max-input N   read at most N bytes from standard input (default 64M;\n"
        << "                      K, M and G multiply by 1024, 1024^2, 1024^3)\n"
        << "  -h, --help          show this help, or a command's\n"
        << "  -V, --version       show the version\n\n"
        << "A FILE or OUT given as - is standard input or output. An argument that begins\n"
        << "with - comes after --, which ends the options: velcore crypt encrypt -- -x\n\n"
        << "exit status:\n"
        << "  0  done\n"
        << "  1  failed, or nothing found (the command's help says which); the reason is\n"
        << "     one line on standard error, also when standard output could not be written\n"
        << "  2  the command line is wrong\n";
    return out.str();
}

ToolCommand* VelcoreTool::Find(const std::string& name) const
{
    for (const auto& command : m_vCommands)
        if (name == command->Name())
            return command.get();
    return nullptr;
}

int VelcoreTool::RunCommand(const std::vector<std::string>& args)
{
    if (m_mOptions.count("version"))
    {
        std::cout << VersionText();
        return EXIT_OK;
    }
    if (args.empty())
    {
        if (m_mOptions.count("help"))
        {
            std::cout << GeneralHelp();
            return EXIT_OK;
        }
        throw ToolError("missing command", true);
    }
    const std::string& commandName = args.front();
    ToolCommand* command = Find(commandName);
    if (!command)
        throw ToolError("unknown command '" + commandName + "'", true);
    if (m_mOptions.count("help"))
    {
        std::cout << command->Help();
        return EXIT_OK;
    }
    // An option the command does not take is a mistake, not something to
    // pass over in silence.
    const std::vector<std::string> taken = command->Options();
    for (const auto& option : m_mOptions)
        if (option.first != "verbose" && option.first != "max-input" &&
            std::find(taken.begin(), taken.end(), option.first) == taken.end())
            throw ToolError("'" + commandName + "' takes no --" + option.first + " option", true);
    return command->Run(std::vector<std::string>(args.begin() + 1, args.end()), m_mOptions);
}

int VelcoreTool::main(const std::vector<std::string>& args)
{
    const std::string commandName = args.empty() ? std::string() : args.front();
    try
    {
        // The library's log lines only with --verbose: errors are the
        // tool's own one-line messages.
        if (m_mOptions.count("verbose"))
            Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::ConsoleChannel(std::cerr)));
        else
            Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel()));
        const int status = RunCommand(args);
        // What the command printed must have arrived.
        FinishStandardOutput();
        return status;
    }
    catch (const ToolError& error)
    {
        PrintError(error.what(), error.IsUsage(), Find(commandName) ? commandName : std::string());
        return error.IsUsage() ? EXIT_BAD_USAGE : EXIT_FAILED;
    }
    catch (const Poco::Exception& error)
    {
        PrintError(error.displayText(), false, commandName);
        return EXIT_FAILED;
    }
    catch (const std::exception& error)
    {
        PrintError(error.what(), false, commandName);
        return EXIT_FAILED;
    }
}

int RunTool(const std::vector<std::string>& args)
{
    KeepBrokenPipesFromEndingTheTool();
    try
    {
        VelcoreTool tool;
        try
        {
            tool.init(args);
        }
        catch (const ToolError& error)
        {
            PrintError(error.what(), true, std::string());
            return VelcoreTool::EXIT_BAD_USAGE;
        }
        catch (const Poco::Util::OptionException& error)
        {
            PrintError(error.displayText(), true, std::string());
            return VelcoreTool::EXIT_BAD_USAGE;
        }
        return tool.run();
    }
    catch (const std::exception& error)
    {
        PrintError(error.what(), false, std::string());
        return VelcoreTool::EXIT_FAILED;
    }
}

} // namespace velcore_tool
