// SPDX-License-Identifier: BSL-1.0
#include "VelcoreTool.h"

#include "CommandLine.h"
#include "Commands.h"
#include "StandardStreams.h"
#include "TerminalText.h"
#include "ToolOptions.h"

#include <velcore/Version.h>

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <iostream>
#include <sstream>

namespace velcore_tool {

namespace {

// Runs one command line from its words to an exit status. RunTool drops the program's name and
// hands the rest to VelcoreTool::Run, which parses them, chooses the log channel and lets
// RunCommand answer --version and --help or start the command. Failures travel up as exceptions
// and become one line from PrintError and a status, 2 for usage errors and 1 for others. Standard
// output is finished before the status is returned, so a failed write can still change the result.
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

// The environment variables that the tool, or a library for it, reads.
const char* EnvironmentHelp()
{
    return "environment:\n"
           "  VELCORE_PASSPHRASE    cipher: the pass phrase (else the first line of standard\n"
           "                        input)\n"
#if !defined(_WIN32)
           "  DISPLAY, XAUTHORITY   windows list: the X display, and the file of its\n"
           "                        credentials (read by Xlib)\n"
#endif
           "  PATH                  proc launch: the folders searched for a program named\n"
           "                        without a folder\n"
#if defined(_WIN32)
           "  TMP, TEMP             the folder of the scratch files (standard input given\n"
           "                        as -, xpath dump --indent)\n"
#else
           "  TMPDIR                the folder of the scratch files (standard input given\n"
           "                        as -, xpath dump --indent); /tmp when not set\n"
#endif
           "  VELCORE_BLOWFISH_PORTABLE\n"
           "                        crypt: when set, the portable Blowfish code instead of\n"
           "                        the one for this processor (a switch for tests)\n"
           "  VELCORE_BLOWFISH_SCALAR\n"
           "                        crypt: when set, the scalar Blowfish rounds even where\n"
           "                        the processor has the vector ones (a switch for tests)\n"
#if !defined(_WIN32)
           "  VELWIN32_NO_PIDFD     proc: when set, processes are told apart without pidfds\n"
           "                        (a switch for tests)\n"
           "No LANG or LC_* variable is read: the tool's text is UTF-8 whatever the locale.\n"
#endif
        ;
}

} // namespace

// The order here is the order of the commands in the general help.
VelcoreTool::VelcoreTool()
{
    m_vCommands.push_back(MakeXPathCommand());
    m_vCommands.push_back(MakeCryptCommand());
    m_vCommands.push_back(MakeCipherCommand());
    m_vCommands.push_back(MakeConvertCommand());
    m_vCommands.push_back(MakeProcCommand());
    m_vCommands.push_back(MakeWindowsCommand());
}

std::string VelcoreTool::GeneralHelp() const
{
    std::ostringstream out;
    out << "usage: velcore COMMAND [ARGUMENTS] [OPTIONS]\n\n"
        << "The utilities of the velcore library from a shell.\n\ncommands:\n";
    // The padding is an unsigned difference, so a command's name may have at most 10 characters; a
    // longer one would wrap to a huge count. "windows" has 7 and gets 3 spaces.
    for (const auto& command : m_vCommands)
        out << "  " << command->Name() << std::string(10 - std::string(command->Name()).size(), ' ')
            << command->Summary() << "\n";
    out << "\n'velcore COMMAND --help' shows the help of a command.\n\n"
        << "options of every command:\n"
        << OptionsHelp(true) << "\n"
        << "options of some commands (the help of each names those it takes):\n"
        << OptionsHelp(false) << "\n"
        << "A FILE or OUT given as - is standard input or output. A word that begins with\n"
        << "- is an option where it names one that the command takes; elsewhere it is an\n"
        << "argument: velcore xpath set f.xml /n -1. An option's value is the next word,\n"
        << "whatever it begins with, or follows = (--size=32). -- ends the options:\n"
        << "velcore crypt decrypt -- -x\n\n"
        << "exit status:\n"
        << "  0  done\n"
        << "  1  failed, or nothing found (the command's help says which); the reason is\n"
        << "     one line on standard error, also when standard output could not be written\n"
        << "  2  the command line is wrong\n\n"
        << EnvironmentHelp();
    return out.str();
}

// The pointer stays owned by m_vCommands and is valid as long as this object; null means that no
// command has the name.
ToolCommand* VelcoreTool::Find(const std::string& name) const
{
    for (const auto& command : m_vCommands)
        if (name == command->Name())
            return command.get();
    return nullptr;
}

int VelcoreTool::RunCommand(ToolCommand* command, const std::vector<std::string>& args, const OptionValues& options)
{
    // The order of these checks sets the precedence: --version wins over --help and over any
    // command, and neither of them needs a command.
    if (options.count("version"))
    {
        std::cout << VersionText();
        return EXIT_OK;
    }
    if (!command)
    {
        if (options.count("help"))
        {
            std::cout << GeneralHelp();
            return EXIT_OK;
        }
        throw ToolError("missing command", true);
    }
    // Answered before Run, so that a command's checks for missing arguments do not stand in the
    // way of its help.
    if (options.count("help"))
    {
        std::cout << command->Help();
        return EXIT_OK;
    }
    return command->Run(args, options);
}

int VelcoreTool::Run(const std::vector<std::string>& words)
{
    // The parser looks commands up through this object, so it can apply the forms and options of
    // the command it finds.
    CommandLine line([this](const std::string& name) { return Find(name); });
    try
    {
        line.Parse(words);
    }
    catch (const ToolError& error)
    {
        // Whatever the parser rejects counts as a usage error, without asking IsUsage(). The
        // command may already be known by then, and the hint names it, as in "see 'velcore xpath
        // --help'".
        PrintError(error.what(), true, line.Command() ? line.Command()->Name() : std::string());
        return EXIT_BAD_USAGE;
    }
    // Empty when no command was given, which makes the hint of a usage error point to the general
    // help.
    const std::string commandName = line.Command() ? line.Command()->Name() : std::string();
    try
    {
        // The library's log lines only with --verbose: errors are the
        // tool's own one-line messages.
        if (line.Options().count("verbose"))
            Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::ConsoleChannel(std::cerr)));
        else
            Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel()));
        // The status is held back until the output is finished: if that throws, the handlers below
        // replace even a 0 with a failure.
        const int status = RunCommand(line.Command(), line.Arguments(), line.Options());
        // What the command printed must have arrived.
        FinishStandardOutput();
        return status;
    }
    catch (const ToolError& error)
    {
        // The same flag picks the hint and the status, so a line that points to --help goes with
        // status 2.
        PrintError(error.what(), error.IsUsage(), commandName);
        return error.IsUsage() ? EXIT_BAD_USAGE : EXIT_FAILED;
    }
    catch (const Poco::Exception& error)
    {
        // Poco::Exception derives from std::exception, so its handler must stand before the
        // general one; displayText() carries the message, where what() gives just the kind of
        // exception.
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
    // Done before any output, so that a reader that closes the pipe early leads to a failed write
    // and an error line instead of a silent end.
    KeepBrokenPipesFromEndingTheTool();
    try
    {
        VelcoreTool tool;
        // Without even a program name the range is empty, since begin() + 1 would lie past the
        // end. {"velcore", "xpath"} becomes {"xpath"}.
        return tool.Run(std::vector<std::string>(args.empty() ? args.end() : args.begin() + 1, args.end()));
    }
    catch (const std::exception& error)
    {
        // Reached by failures outside Run's own handlers, such as one while the commands are being
        // made; no command is known here.
        PrintError(error.what(), false, std::string());
        return VelcoreTool::EXIT_FAILED;
    }
}

} // namespace velcore_tool
