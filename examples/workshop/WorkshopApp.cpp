// SPDX-License-Identifier: BSL-1.0
#include "WorkshopApp.h"

#include "AnswerSource.h"
#include "InputEnded.h"
#include "LogChannel.h"
#include "OutputFolder.h"
#include "TerminalDisplay.h"
#include "Thesaurus.h"
#include "WorkshopSession.h"

#include <velcore/Version.h>

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>
#include <Poco/Path.h>
#include <Poco/Util/HelpFormatter.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionSet.h>

#include <iostream>
#include <memory>
#include <stdexcept>

#ifndef WORKSHOP_DATA_DIR
// A build that defines WORKSHOP_DATA_DIR itself keeps its own value. This fallback is a relative
// path, so it is looked up from the folder the program is started in.
#define WORKSHOP_DATA_DIR "data"
#endif
#ifndef WORKSHOP_TOOL_PATH
#define WORKSHOP_TOOL_PATH "workshop-tool"
#endif

namespace workshop {

// The two compiled-in paths are only starting values: handleOption overwrites them when --data or
// --tool is given, and it runs before initialize and main read them.
WorkshopApp::WorkshopApp()
    : m_sDataDir(WORKSHOP_DATA_DIR), m_sToolPath(WORKSHOP_TOOL_PATH)
{
    // Poco defaults to slash options on Windows; this asks for the -h and --help forms on every
    // platform.
    setUnixOptions(true);
}

void WorkshopApp::defineOptions(Poco::Util::OptionSet& options)
{
    using Poco::Util::Option;
    Poco::Util::Application::defineOptions(options);
    options.addOption(Option("help", "h", "show this help"));
    options.addOption(Option("version", "V", "show the version of the demo and of the library"));
    options.addOption(Option("interactive", "i", "answer the pop-ups on the terminal instead of the answer script"));
    options.addOption(Option("answers", "a", "answer script (default: answers.txt of the data folder)").argument("file"));
    options.addOption(Option("data", "d", "folder of the bundled configuration and flowchart").argument("dir"));
    options.addOption(
        Option("output", "o", "folder for the trace file and the log (default: a new private folder)").argument("dir"));
    options.addOption(Option("raw", "r", "show the phrase references and markup as the library hands them over"));
    options.addOption(Option("verbose", "v", "also log the process manager's line for every process it looks at"));
    options.addOption(Option("tool", "t", "the external program the session launches").argument("path"));
}

// Poco passes the full option name even when the short form was typed, so only the long names are
// compared. A repeated option overwrites the earlier value.
void WorkshopApp::handleOption(const std::string& name, const std::string& value)
{
    Poco::Util::Application::handleOption(name, value);
    if (name == "help")
    {
        m_bHelp = true;
        // Arguments after this one are no longer parsed, so of --help and --version only the first
        // one given takes effect.
        stopOptionsProcessing();
    }
    else if (name == "version")
    {
        m_bVersion = true;
        stopOptionsProcessing();
    }
    else if (name == "interactive")
        m_bInteractive = true;
    else if (name == "raw")
        m_bRaw = true;
    else if (name == "verbose")
        m_bVerbose = true;
    else if (name == "answers")
        m_sAnswers = value;
    else if (name == "data")
        m_sDataDir = value;
    else if (name == "output")
        m_sOutputDir = value;
    else if (name == "tool")
        m_sToolPath = value;
}

// Poco runs this after the options are handled and before main, so m_sDataDir is final here. An
// exception from this method does not reach the handlers in main.
void WorkshopApp::initialize(Poco::Util::Application& self)
{
    // Help and version need no station data, so they work even when the data folder does not
    // exist.
    if (m_bHelp || m_bVersion)
        return;
    // The station's configuration: banner entries and language keys. The
    // language file is named relative to the data folder.
    const Poco::Path data = Poco::Path(m_sDataDir + "/").absolute();
    // The slash added above makes Poco read the last part of the path as a folder. With "-d demo"
    // started in /work, this loads /work/demo/workshop.properties.
    loadConfiguration(Poco::Path(data, "workshop.properties").toString());
    const std::string language = config().getString("COMMON_DATA.DATA_LANGUAGE_FILE", "");
    // An absent key reads as empty and is left alone, and an absolute path is kept. A relative
    // name such as lang.ini becomes /work/demo/lang.ini in the same example.
    if (!language.empty() && Poco::Path(language).isRelative())
        config().setString("COMMON_DATA.DATA_LANGUAGE_FILE", Poco::Path(data, language).toString());
    // Called last, so that subsystems started by the base class find the completed language path.
    Poco::Util::Application::initialize(self);
}

// Sets up the log, the answers and the display, runs one session and prints its summary. It
// returns EXIT_OK on success, 1 when the input ended early and EXIT_SOFTWARE after any other
// caught exception.
int WorkshopApp::main(const std::vector<std::string>&)
{
    if (m_bVersion)
    {
        std::cout << "velcore-demo " << VELCORE_VERSION_STRING << " (library " << GetVelcoreVersion() << ")"
                  << std::endl;
        return EXIT_OK;
    }
    if (m_bHelp)
    {
        Poco::Util::HelpFormatter help(options());
        help.setCommand(commandName());
        help.setUsage("[OPTIONS]");
        help.setHeader("A workshop host in miniature: one technician session over the velcore library.");
        help.format(std::cout);
        return EXIT_OK;
    }
    // The library's log lines go to a file of the run, so the terminal
    // shows the session. The file outlives every logger that writes to it.
    std::unique_ptr<std::ostream> logStream;
    // logStream is declared before this block so that it still exists in the handlers, where the
    // loggers are taken off it.
    try
    {
        const OutputFolder output =
            m_sOutputDir.empty() ? OutputFolder::CreatePrivate() : OutputFolder::Use(m_sOutputDir);
        const std::string logFile = output.FilePath("velcore.log");
        logStream = output.NewFile("velcore.log");
        // The empty name addresses the root logger and the loggers below it. The AutoPtr takes
        // over the reference that the new channel is born with.
        Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new LogChannel(*logStream, m_bVerbose)));
        const Thesaurus thesaurus =
            Thesaurus::Load(Poco::Path(Poco::Path(m_sDataDir + "/"), "thesaurus.ini").toString(), m_bRaw);

        // --interactive wins over --answers: the script name is then not looked at.
        AnswerSource answers =
            m_bInteractive
                ? AnswerSource::FromTerminal(std::cin, std::cout)
                : AnswerSource::FromScript(m_sAnswers.empty()
                                               ? Poco::Path(Poco::Path(m_sDataDir + "/"), "answers.txt").toString()
                                               : m_sAnswers);
        TerminalDisplay display(answers, thesaurus, std::cout);
        std::cout << "velcore workshop demo" << (m_bInteractive ? " (interactive)" : " (answers from the script)")
                  << "\n  writing into " << output.Path() << std::endl;
        WorkshopSession session(S_Settings{m_sDataDir, output, m_sToolPath}, display, std::cout);
        S_Summary summary = session.Run();
        // The session knows nothing of the log and returns this field empty.
        summary.m_sLogFile = logFile;

        // The waits read "no wait" for 0, "1 wait, ..." for 1 and "3 waits, the last ..." for 3.
        std::cout << "\n== Summary ==\n"
                  << "  trace file:    " << summary.m_sTraceFile << " (" << summary.m_iTraceRecords << " records)\n"
                  << "  library log:   " << summary.m_sLogFile << "\n"
                  << "  pop-ups:       " << summary.m_iPopups << " ("
                  << (summary.m_iWaits == 0   ? std::string("no wait")
                      : summary.m_iWaits == 1 ? "1 wait, " + summary.m_sLastWait
                                              : std::to_string(summary.m_iWaits) + " waits, the last " +
                                                    summary.m_sLastWait)
                  << ")\n"
                  << "  history:       " << summary.m_uiHistoryItems << " items at the end\n"
                  << "  quit:          " << (summary.m_bQuitConfirmed ? "confirmed" : "not confirmed") << std::endl;
        // The loggers let go of the file before the flush, so no line can follow it and none can
        // reach the stream once it is destroyed.
        Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel()));
        // A stream keeps its error state, so this also catches a write that failed earlier in the
        // run.
        if (!logStream->flush())
            throw std::runtime_error("cannot write the log " + logFile);
        return EXIT_OK;
    }
    catch (const InputEnded& end)
    {
        // The prompt's line is still open: end it, then say why the session
        // stops. Status 1: the session did not run to its end.
        std::cout << std::endl;
        std::cerr << "velcore-demo: " << end.what() << std::endl;
        Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel()));
        return 1;
    }
    catch (const Poco::Exception& error)
    {
        // Poco::Exception derives from std::exception, so this handler has to stand before the
        // next one for displayText to be used.
        std::cerr << "velcore-demo: " << error.displayText() << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "velcore-demo: " << error.what() << std::endl;
    }
    // Both handlers above fall through to here; the loggers must drop the stream before the return
    // destroys it.
    Poco::Logger::setChannel("", Poco::AutoPtr<Poco::Channel>(new Poco::NullChannel()));
    return EXIT_SOFTWARE;
}

} // namespace workshop
