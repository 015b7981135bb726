#include "WorkshopApp.h"

#include "AnswerSource.h"
#include "TerminalDisplay.h"
#include "WorkshopSession.h"

#include <velcore/Version.h>

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/FileChannel.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/Util/HelpFormatter.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionSet.h>

#include <iostream>

#ifndef WORKSHOP_DATA_DIR
#define WORKSHOP_DATA_DIR "data"
#endif
#ifndef WORKSHOP_TOOL_PATH
#define WORKSHOP_TOOL_PATH "workshop-tool"
#endif

namespace workshop {

WorkshopApp::WorkshopApp()
    : m_sDataDir(WORKSHOP_DATA_DIR), m_sOutputDir(Poco::Path::temp() + "velcore-demo"), m_sToolPath(WORKSHOP_TOOL_PATH)
{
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
    options.addOption(Option("output", "o", "folder for the trace file and the log").argument("dir"));
    options.addOption(Option("tool", "t", "the external program the session launches").argument("path"));
}

void WorkshopApp::handleOption(const std::string& name, const std::string& value)
{
    Poco::Util::Application::handleOption(name, value);
    if (name == "help")
    {
        m_bHelp = true;
        stopOptionsProcessing();
    }
    else if (name == "version")
    {
        m_bVersion = true;
        stopOptionsProcessing();
    }
    else if (name == "interactive")
        m_bInteractive = true;
    else if (name == "answers")
        m_sAnswers = value;
    else if (name == "data")
        m_sDataDir = value;
    else if (name == "output")
        m_sOutputDir = value;
    else if (name == "tool")
        m_sToolPath = value;
}

void WorkshopApp::initialize(Poco::Util::Application& self)
{
    if (m_bHelp || m_bVersion)
        return;
    // The station's configuration: banner entries and language keys. The
    // language file is named relative to the data folder.
    const Poco::Path data = Poco::Path(m_sDataDir + "/").absolute();
    loadConfiguration(Poco::Path(data, "workshop.properties").toString());
    const std::string language = config().getString("COMMON_DATA.DATA_LANGUAGE_FILE", "");
    if (!language.empty() && Poco::Path(language).isRelative())
        config().setString("COMMON_DATA.DATA_LANGUAGE_FILE", Poco::Path(data, language).toString());
    Poco::Util::Application::initialize(self);
}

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
    try
    {
        Poco::File(m_sOutputDir).createDirectories();
        // The library's log lines go to a file, so the terminal shows the
        // session.
        const std::string logFile = Poco::Path(Poco::Path(m_sOutputDir + "/"), "velcore.log").toString();
        Poco::AutoPtr<Poco::FileChannel> log(new Poco::FileChannel(logFile));
        Poco::Logger::setChannel("", log);

        AnswerSource answers =
            m_bInteractive
                ? AnswerSource::FromTerminal(std::cin, std::cout)
                : AnswerSource::FromScript(m_sAnswers.empty()
                                               ? Poco::Path(Poco::Path(m_sDataDir + "/"), "answers.txt").toString()
                                               : m_sAnswers);
        TerminalDisplay display(answers, std::cout);
        std::cout << "velcore workshop demo" << (m_bInteractive ? " (interactive)" : " (answers from the script)")
                  << std::endl;
        WorkshopSession session(S_Settings{m_sDataDir, m_sOutputDir, m_sToolPath}, display, std::cout);
        S_Summary summary = session.Run();
        summary.m_sLogFile = logFile;

        std::cout << "\n== Summary ==\n"
                  << "  trace file:    " << summary.m_sTraceFile << " (" << summary.m_iTraceRecords << " records)\n"
                  << "  library log:   " << summary.m_sLogFile << "\n"
                  << "  pop-ups:       " << summary.m_iPopups << " (" << summary.m_iWaits << " wait, released after "
                  << summary.m_lWaitMs << " ms)\n"
                  << "  history:       " << summary.m_uiHistoryItems << " items at the end\n"
                  << "  quit:          " << (summary.m_bQuitConfirmed ? "confirmed" : "not confirmed") << std::endl;
        return EXIT_OK;
    }
    catch (const Poco::Exception& error)
    {
        std::cerr << "velcore-demo: " << error.displayText() << std::endl;
    }
    catch (const std::exception& error)
    {
        std::cerr << "velcore-demo: " << error.what() << std::endl;
    }
    return EXIT_SOFTWARE;
}

} // namespace workshop
