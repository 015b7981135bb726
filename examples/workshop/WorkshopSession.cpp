// SPDX-License-Identifier: BSL-1.0
#include "WorkshopSession.h"

#include "DemoMenuService.h"
#include "DisplayWords.h"
#include "FlowchartReader.h"
#include "TraceFile.h"
#include "WorkshopTags.h"

#include <velcore/C_ApplicationWatcher.h>
#include <velcore/C_BannerManager.h>
#include <velcore/C_CheckManager.h>
#include <velcore/C_CryptTool.h>
#include <velcore/C_ExecutionEnvironment.h>
#include <velcore/C_FileConfig.h>
#include <velcore/C_JumpToHandler.h>
#include <velcore/C_JumpToItem.h>
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_NewThreadHistoryItem.h>
#include <velcore/C_ProcessManager.h>
#include <velcore/C_RoleManager.h>
#include <velcore/C_TraceHeader.h>
#include <velcore/XMLElement.h>

#include <OSP/ServiceRegistry.h>
#include <VelCtxt/C_CellContext.h>
#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_PermanentSessionContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <VelSssPrx/C_SessionManagerMediator.h>
#include <VelTraceMngr/C_TraceManager.h>

#include <Poco/DateTimeFormatter.h>
#include <Poco/Path.h>
#include <Poco/Timestamp.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace workshop {

namespace {

using Clock = std::chrono::steady_clock;

// Stops the application watcher's ticks when the session ends, however it
// ends (an answer script can stop it with an exception): the ticks read the
// global context, which dies with the session.
class WatcherStop
{
public:
    explicit WatcherStop(C_ApplicationWatcher& watcher) : m_rWatcher(watcher) {}
    // On a normal run the watcher has already been finalized by Run, and this call repeats it; on
    // an exception this is the call that stops the ticks.
    ~WatcherStop() { m_rWatcher.Finalize(); }
    // A copy would finalize the watcher as soon as it went out of scope, while the session was
    // still using it.
    WatcherStop(const WatcherStop&) = delete;
    WatcherStop& operator=(const WatcherStop&) = delete;

private:
    C_ApplicationWatcher& m_rWatcher;
};

// Takes the trace file off the trace manager when the session ends, however
// it ends: the trace manager outlives the file.
class TraceSinkRelease
{
public:
    explicit TraceSinkRelease(C_TraceManager& manager) : m_rManager(manager) {}
    // Run clears the sink itself before it closes the file; this call matters when an exception
    // skips that step.
    ~TraceSinkRelease() { m_rManager.SetTraceSink(nullptr); }
    TraceSinkRelease(const TraceSinkRelease&) = delete;
    TraceSinkRelease& operator=(const TraceSinkRelease&) = delete;

private:
    C_TraceManager& m_rManager;
};

void Heading(std::ostream& out, const std::string& text)
{
    out << "\n== " << text << " ==\n";
}

// Turns a missing mandatory entry into an exception that names its XPath, so callers can use the
// result without a check of their own.
std::string Required(C_FileConfig& config, const std::string& xpath)
{
    std::string value;
    if (!config.GetData(xpath, value))
        throw std::runtime_error("the station configuration has no " + xpath);
    return value;
}

// The operation check of the station: every operation but a brake bleed
// without the vehicle on the lift may run.
int StationAllowsOperation(C_ExecutionEnvironment& env, const std::string& operation)
{
    // Returns 0 only for BleedBrakes while "Lift" holds anything but "UP", which includes a value
    // that was not set. Any other operation gives 1 without the lift being read.
    return operation == "BleedBrakes" && env.GetGlobalContext().GetApplicationData().getAppData("Lift") != "UP" ? 0
                                                                                                               : 1;
}

} // namespace

// The settings are copied, but the display and the stream are kept as references and must outlive
// the session.
WorkshopSession::WorkshopSession(const S_Settings& settings, TerminalDisplay& display, std::ostream& out)
    : m_oSettings(settings), m_rDisplay(display), m_rOut(out)
{
}

// Plays the session as a fixed sequence over one set of context objects. The order matters: the
// configuration fills the contexts, the trace header and the banner are built from them, the
// flowchart fills the history, and the jump and Back steps work on what the flowchart left behind.
// The summary is filled at the end, so a step that throws yields none.
S_Summary WorkshopSession::Run()
{
    S_Summary summary;
    const Poco::Path data(m_oSettings.m_sDataDir + "/");
    summary.m_sTraceFile = m_oSettings.m_oOutput.FilePath("workshop-trace.xml");

    // The host-owned objects of the technician's execution.
    C_GlobalContext global;
    // "S1" is the name under which roles, application data and trace headers of this session are
    // addressed below; "MAIN" does the same for the banner and the jump-to menu.
    C_SessionContext session("S1");
    C_PermanentSessionContext permanent("MAIN");
    C_CellContext cell;
    C_NavigationHistory history;
    C_JumpToHandler jumpTo;
    // Ties together the six objects above. It is declared after them, so it is destroyed before
    // any of them.
    C_ExecutionEnvironment env(global, session, permanent, cell, history, jumpTo);
    C_ApplicationData& appData = global.GetApplicationData();
    C_SessionManagerMediator& sessions = C_SessionManagerMediator::GetInstance();
    // The mediator is a singleton that outlives this method, which is why the sessions entered
    // here are cleared again before the return.
    sessions.SetSession("S1", 2, "Brake service", 0);

    // The diagnostic trace: cells and roles through the trace manager, the
    // headers written by the host.
    TraceFile trace(summary.m_sTraceFile, m_oSettings.m_oOutput.NewFile("workshop-trace.xml"));
    C_TraceManager& traceManager = C_TraceManager::GetInstance();
    traceManager.SetCategoryEnabled("Content.Cells", true);
    traceManager.SetCategoryEnabled("Content.Role", true);
    traceManager.SetCompleteHeader(1);
    trace.AttachTo(traceManager);
    // Declared after trace, so it is destroyed first: the manager loses its sink while the file
    // object still exists.
    const TraceSinkRelease traceSinkRelease(traceManager);

    Heading(m_rOut, "Station configuration (XPath)");
    C_FileConfig& config = C_FileConfig::GetInstance();
    const std::string configFile = Poco::Path(data, "workshop-config.xml").toString();
    if (!config.load(configFile))
        throw std::runtime_error("cannot load " + configFile);
    int serial = 0;
    config.GetIntData("/workshop/station/serial", serial);
    std::vector<std::string> ecus;
    // The names drive the loop over the ECUs further down; the count read next is only printed.
    config.GetStringVectorData("/workshop/ecus/ecu/@name", ecus);
    int ecuCount = 0;
    config.GetCount("/workshop/ecus/ecu", ecuCount);
    m_rOut << "  station " << Required(config, "/workshop/station/name") << ", serial " << serial << ", software "
           << Required(config, "/workshop/station/software/@version") << ", " << ecuCount << " ECUs\n";
    global.SetHwSerialNb(serial);
    appData.setAppData("VERSION", Required(config, "/workshop/station/software/@version"), "S1");
    appData.setAppData("VCI_SERIAL", Required(config, "/workshop/vci/serial"), "S1");
    appData.setAppData("VCI_TYPE", Required(config, "/workshop/vci/type"), "S1");
    appData.setAppData("VCI_FW_VERSION", Required(config, "/workshop/vci/firmware"), "S1");
    appData.setAppData("Package", "Brake service", "S1");

    C_VehicleData& vehicle = global.GetVehicleData();
    // Pairs a key of the vehicle data with the last step of its XPath. The row {"KM", "km"} stores
    // the text of /workshop/vehicle/km under "KM". Each row is mandatory, since it is read through
    // Required.
    const struct
    {
        const char* key;
        const char* xpath;
    } vehicleKeys[] = {{"BrandName", "brand"},         {"CommercialName", "model"}, {"InternalName", "internal"},
                       {"VIN", "vin"},                 {"LicensePlate", "plate"},   {"CustomerName", "customer"},
                       {"CustomerAddress", "address"}, {"KM", "km"}};
    for (const auto& key : vehicleKeys)
        vehicle.setVehData(key.key, Required(config, std::string("/workshop/vehicle/") + key.xpath));
    // Runs after the loop, so the joined name is the last one set: brand "Abc" and model "100"
    // give "Abc 100".
    vehicle.setCommercialName(Required(config, "/workshop/vehicle/brand") + " " +
                              Required(config, "/workshop/vehicle/model"));
    vehicle.setOpen(true);
    for (const std::string& name : ecus)
    {
        // Bound by reference, so the two settings below change the vehicle's own entry and not a
        // copy.
        C_ECUData& ecu = vehicle.getECUData(C_ECUId(name));
        ecu.setOpen(1);
        // For an ECU named ABS the path is /workshop/ecus/ecu[@name='ABS']/@label, which picks the
        // label of that one element.
        ecu.setEcuData("CN", Required(config, "/workshop/ecus/ecu[@name='" + name + "']/@label"));
    }
    // The first configured ECU becomes the current one. Calling front() on an empty vector is
    // undefined, so an empty list gives an id made from an empty string instead.
    env.SetCurrentECUId(C_ECUId(ecus.empty() ? std::string() : ecus.front()), "diagnosis");
    m_rOut << "  vehicle " << vehicle.getCommercialName() << ", customer "
           << Required(config, "/workshop/vehicle/customer") << "\n";

    Heading(m_rOut, "Trace activation");
    // The station fixes the trace's start date when the trace opens; the
    // trace manager takes its own start date at activation.
    std::string now;
    traceManager.GetTraceStartDate(now);
    traceManager.SetTraceFixedStartDate(now);
    C_TraceHeader header;
    std::string headerText;
    // The header is built from the global context, so the station and vehicle data have to be in
    // place by now. The same header object serves again for the deactivation.
    header.buildForActivation(global, headerText);
    trace.Write("Header", "S1", headerText);
    m_rOut << "  header of " << headerText.size() << " bytes written to " << trace.Path() << "\n";

    Heading(m_rOut, "Banner");
    C_BannerManager& banner = C_BannerManager::getInstance();
    // The step text is set before the update, so that the banner can pick it up; each screen of
    // the flowchart later does the same with its own text.
    session.GetData().GetTextBuffer("Step").SetText("Start");
    banner.updateBannerData(env);
    m_rOut << "  " << banner.GetItemCount(env) << " entries:";
    for (const std::string& key : appData.GetBannerKeys("MAIN"))
    {
        C_ApplicationData::S_BannerRecord record;
        appData.GetBannerData("MAIN", key, record);
        m_rOut << "  [" << record.m_sName << ": " << m_rDisplay.Render(record.m_sValue) << "]";
    }
    m_rOut << "\n";

    Heading(m_rOut, "Flowchart");
    const std::string flowchart = Poco::Path(data, "flowchart.xml").toString();
    // Declared before root, so the element tree stays alive for as long as the tags built from it.
    std::unique_ptr<XMLElement> tree(ReadFlowchart(flowchart));
    // The tags print through state shared by their whole source file, so the stream has to be set
    // before the first of them runs.
    SetTagOutput(m_rOut, "brake_service.xml");
    FlowchartTag root(env, "brake_service.xml");
    // Load calls MakeTag to turn elements into tags and returns 0 on success. Its code is tested
    // together with the flag from PreProcess, before any cell runs.
    const int loaded = root.Load(tree.get(), &MakeTag);
    bool ok = true;
    root.PreProcess(ok);
    if (loaded != 0 || !ok)
        throw std::runtime_error("the flowchart did not load (code " + std::to_string(loaded) + ")");
    C_RoleManager& roles = C_RoleManager::GetInstance();
    // Stacked before the flowchart runs, so the roles of the screens nest inside this one. The
    // matching UnstackRole comes after the quit step.
    roles.StackRole("S1", appData, "Brakes", "Brake service");
    // The root ignores its father argument, so null is fine here. The run fills the navigation
    // history and sets the last cell that the jump-to step needs.
    root.Process(nullptr);
    m_rOut << "  banner step now: ";
    {
        C_ApplicationData::S_BannerRecord record;
        appData.GetBannerData("MAIN", "4", record);
        m_rOut << record.m_sValue << "\n";
    }

    Heading(m_rOut, "Operation checks");
    C_CheckManager& checks = C_CheckManager::GetInstance();
    // Both checks below go through this callback. Nothing in this session has set "Lift" before
    // the first one, so the callback answers 0; after the lift is set to "UP" it answers 1.
    checks.SetIsOpAllowedCallback(&StationAllowsOperation);
    m_rOut << "  BleedBrakes with the lift down: " << (checks.IsOpAllowed(env, "BleedBrakes") ? "allowed" : "refused");
    appData.setAppData("Lift", "UP", "S1");
    m_rOut << "; lift up: " << (checks.IsOpAllowed(env, "BleedBrakes") ? "allowed" : "refused") << "\n";

    Heading(m_rOut, "Jump-to menu");
    // The Ptr takes over the first reference of the new service, so there is no delete here.
    Poco::OSP::ServiceRegistry::defaultRegistry().registerService(
        MenuService::C_MenuService::SERVICE_NAME, Poco::OSP::Service::Ptr(new DemoMenuService(m_rOut)));
    C_JumpToItem toAbs(1, "ABS fault memory", 1, 2, "JT_ABS", "brake_service.xml", false);
    C_JumpToItem toAlignment(2, "Wheel alignment", "alignment.xml", "JT_ALIGN", true);
    jumpTo.addItems("MAIN", 0, {&toAbs, &toAlignment});
    C_JumpToHandler::ItemGroup group;
    jumpTo.getItems("MAIN", group);
    std::vector<std::string> keys, labels;
    // Fills two lists in step, so that the number chosen from the labels is also the index of the
    // key: choice 1 means keys[1].
    for (const auto& entry : group)
    {
        keys.push_back(entry.first);
        labels.push_back(entry.second->getItemLabel());
    }
    const int choice = m_rDisplay.ChooseFromList("jump-to menu", "Jump to", labels);
    // A number outside the list, or a flowchart in which no top-level screen ran, leaves the menu
    // without a move.
    if (choice >= 0 && choice < static_cast<int>(keys.size()) && root.LastCell())
    {
        jumpTo.Proceed("MAIN", keys[static_cast<std::size_t>(choice)], *root.LastCell());
        // Read after Proceed, which was given this same cell to work on.
        const C_NextMove& move = root.LastCell()->GetNextMove();
        m_rOut << "  chose '" << jumpTo.GetLabelOfProceedItem("MAIN") << "': the next move is "
               << NextMoveInWords(move) << ", offered on " << HistoryItemInWords(history, move.GetHistoryItem())
               << "\n";
    }

    Heading(m_rOut, "A second session, and Back");
    {
        // The lambda lets seconds be const although GetIntData needs a variable to write to; that
        // variable starts at 3.
        const int seconds = [&] {
            int value = 3;
            config.GetIntData("/workshop/sessions/second/@seconds", value);
            return value;
        }();
        auto* opened = new C_NewThreadHistoryItem("S2");
        opened->TreeId = 1;
        // The marker is now the newest history entry, above the last screen. The deletes after
        // Back rely on this order.
        history.AddItem(opened);
        sessions.SetSession("S2", 2, Required(config, "/workshop/sessions/second/@label"), 1);
        m_rOut << "  session S2 opened from S1; it runs " << seconds << " s\n";
        // Changes the state of S2 from another thread while this one is inside onBack_try. The
        // seconds are captured by value; the mediator is a singleton, so the reference stays
        // valid.
        std::thread secondSession([&sessions, seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            sessions.SetSessionState("S2", 3);
        });
        const auto start = Clock::now();
        // The time around the call shows how long Back was held up by the second session.
        const bool back = env.onBack_try();
        const auto backMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // A std::thread that is still joinable when destroyed ends the program, so this join is
        // needed. If Back returned early, it waits out the remaining seconds.
        secondSession.join();
        m_rDisplay.ForgetPendingReleases();
        m_rOut << "  Back " << (back ? "goes ahead" : "is refused") << " after " << backMs << " ms\n";
        if (back)
        {
            // Newest first: with 4 entries, the marker goes and then the screen below it, and 2
            // remain. A refused Back leaves the history as it was.
            history.DeleteLastItem(global); // the marker of S2
            history.DeleteLastItem(global); // the screen left
        }
        m_rOut << "  history: " << history.GetItemCount() << " items, " << history.GetVisibleItemCount()
               << " visible\n";
    }

    Heading(m_rOut, "Back-jump");
    {
        int index = -1;
        // The call writes its target into index, which is used only when the result is true.
        const bool jump = env.onBackJump_try(index, false);
        m_rOut << "  back-jump "
               << (jump ? "to " + ScreenInWords(history, index) + " (history index " + std::to_string(index) + ")"
                        : std::string("not taken"))
               << "\n";
    }

    Heading(m_rOut, "Categories");
    // The two lists run in parallel: "Brakes" goes with "Brake system", "ABS" with "Anti-lock".
    roles.StackType("S1", appData, {"Brakes", "ABS"}, {"Brake system", "Anti-lock"});
    m_rOut << "  category " << appData.getAppData("Category_S1") << " (" << appData.getAppData("CategoryDescr_S1")
           << ")\n";
    roles.UnstackType("S1", appData);
    m_rOut << "  previous category " << appData.getAppData("PreviousCategory_S1") << "\n";

    Heading(m_rOut, "External tool");
    C_ApplicationWatcher& watcher = C_ApplicationWatcher::GetInstance();
    watcher.Initialize(global);
    // Created right after the watcher starts and destroyed before global, so a throw in the steps
    // below cannot leave ticks reading a dead context.
    const WatcherStop watcherStop(watcher);
    C_Application tool;
    tool.m_sName = "workshop-tool";
    tool.m_sPath = m_oSettings.m_sToolPath;
    global.GetSoftwareData().AddApplication(tool);
    int toolSeconds = 2;
    config.GetIntData("/workshop/tool/@seconds", toolSeconds);
    int exitCode = 0;
    C_ProcessManager processes;
    // The quotes keep a path with spaces in one piece: /opt/my tools/run with 2 seconds becomes
    // "/opt/my tools/run" 2.
    const std::string commandLine = "\"" + m_oSettings.m_sToolPath + "\" " + std::to_string(toolSeconds);
    processes.LaunchApplication(commandLine.c_str(), tool, 0, exitCode);
    // Here -1 stands for a tool that did not start, so it is tested before the process id is used.
    if (exitCode == -1)
        throw std::runtime_error("cannot launch " + m_oSettings.m_sToolPath);
    watcher.RegisterLaunchedApplication(tool.m_sName, static_cast<int>(tool.m_uiProcessId));
    m_rOut << "  launched " << tool.m_sName << " as process " << tool.m_uiProcessId << "; the watcher follows it\n";

    Heading(m_rOut, "Quit");
    C_SessionData& sessionData = permanent.GetSessionData();
    // Both settings have to be in place before the first onQuit_confirm, which is asked on purpose
    // while the tool may still be running.
    sessionData.setLockQuitOnRunningApp(true);
    sessionData.setConfirmOnQuit(true);
    bool quit = env.onQuit_confirm();
    m_rOut << "  quit while the tool runs: " << (quit ? "confirmed" : "refused") << "\n";
    // Limits the wait: a tool of 2 seconds gets at most 12. The steady clock is not moved by
    // changes of the system time.
    const auto deadline = Clock::now() + std::chrono::seconds(toolSeconds + 10);
    while (watcher.IsRunningApplication(tool.m_sName) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_rOut << "  the watcher saw the tool end: " << (watcher.IsRunningApplication(tool.m_sName) ? "no" : "yes")
           << "\n";
    // Asked a second time only after a refusal, now that the tool has ended or the deadline has
    // passed.
    if (!quit)
        quit = env.onQuit_confirm();
    if (quit)
        env.onQuit_startProcess();
    summary.m_bQuitConfirmed = quit;
    watcher.Finalize();
    // The status is set while the role is still on the stack; unstacking ends the role that was
    // opened before the flowchart.
    roles.SetFunctionStatus("S1", appData, quit ? "DONE" : "ABORTED");
    roles.UnstackRole("S1", appData);
    const bool quitting = sessionData.getDynData_QuitFlag();
    m_rOut << "  session marked to quit: " << (quitting ? "yes" : "no") << " (quit flag " << quitting << ")\n";

    Heading(m_rOut, "Fixed-key crypt tool");
    {
        C_CryptTool crypt;
        const std::string vci = Required(config, "/workshop/vci/serial");
        char sealed[32] = {0};
        // Filled with zeros and larger than the 16 bytes opened into it, so the text printed below
        // is terminated.
        char opened[33] = {0};
        crypt.Encrypt(vci.c_str(), 16, sealed);
        crypt.Decrypt(reinterpret_cast<const unsigned char*>(sealed), 16, opened, sizeof opened);
        m_rOut << "  VCI serial sealed into 16 bytes and opened again: '" << opened << "'\n";
    }

    Heading(m_rOut, "Trace deactivation");
    // Poco formats a Timestamp in UTC by default, which is what the literal Z at the end states.
    traceManager.SetTraceFixedEndDate(Poco::DateTimeFormatter::format(Poco::Timestamp(), "%Y-%m-%dT%H:%M:%SZ"));
    header.buildForDeactivation(global, headerText);
    trace.Write("Header", "S1", headerText);
    // The sink goes before the file is closed, so the trace manager cannot write to a closed file.
    traceManager.SetTraceSink(nullptr);
    if (!trace.Close())
        throw std::runtime_error("cannot write the trace file " + trace.Path());

    // The counters are read last, after the final header and the last pop-up, so they cover the
    // whole run.
    summary.m_iTraceRecords = trace.RecordCount();
    summary.m_iPopups = m_rDisplay.PopupCount();
    summary.m_iWaits = m_rDisplay.WaitCount();
    summary.m_sLastWait = m_rDisplay.LastWait();
    summary.m_uiHistoryItems = history.GetItemCount();
    sessions.Clear();
    return summary;
}

} // namespace workshop
