#include "VelcoreTool.h"

#include "Commands.h"

#include <velcore/Version.h>

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <Poco/Util/HelpFormatter.h>
#include <Poco/Util/OptionException.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionSet.h>

#include <iostream>
#include <sstream>

namespace velcore_tool {

namespace {

void PrintError(const std::string& message, bool usage, const std::string& command)
{
    std::cerr << "velcore: " << message;
    if (usage)
        std::cerr << " (see 'velcore " << (command.empty() ? "" : command + " ") << "--help')";
    std::cerr << std::endl;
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
    options.addOption(Option("from", "f", "convert: the encoding of the file, instead of a guess").argument("encoding"));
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
    out << "\n'velcore COMMAND --help' shows the help of a command.\n"
        << "-v, --verbose writes the library's log lines to standard error.\n"
        << "-V, --version shows the version.\n";
    return out.str();
}

ToolCommand* VelcoreTool::Find(const std::string& name) const
{
    for (const auto& command : m_vCommands)
        if (name == command->Name())
            return command.get();
    return nullptr;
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
        ToolCommand* command = Find(commandName);
        if (!command)
            throw ToolError("unknown command '" + commandName + "'", true);
        if (m_mOptions.count("help"))
        {
            std::cout << command->Help();
            return EXIT_OK;
        }
        return command->Run(std::vector<std::string>(args.begin() + 1, args.end()), m_mOptions);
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

int RunTool(int argc, char** argv)
{
    try
    {
        VelcoreTool tool;
        try
        {
            tool.init(argc, argv);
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
