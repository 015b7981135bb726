// SPDX-License-Identifier: BSL-1.0
#pragma once
// One technician's session at the workshop station, from the vehicle's
// identification to the quit confirmation, driving every subsystem of the
// library the way a host does.
#include "OutputFolder.h"
#include "TerminalDisplay.h"

#include <ostream>
#include <string>

namespace workshop {

struct S_Settings
{
    std::string m_sDataDir;  // bundled configuration, flowchart, answers
    OutputFolder m_oOutput;  // where the trace file goes
    std::string m_sToolPath; // the external program the session launches
};

// What a run leaves for its summary.
struct S_Summary
{
    std::string m_sTraceFile;
    std::string m_sLogFile;
    int m_iTraceRecords = 0;
    int m_iPopups = 0;
    int m_iWaits = 0;
    std::string m_sLastWait; // how the last wait ended, after how long
    unsigned int m_uiHistoryItems = 0;
    bool m_bQuitConfirmed = false;
};

class WorkshopSession
{
public:
    WorkshopSession(const S_Settings& settings, TerminalDisplay& display, std::ostream& out);
    // Runs the whole session; throws on a failure of the station (missing
    // file and the like), never on the technician's answers.
    S_Summary Run();

private:
    S_Settings m_oSettings;
    TerminalDisplay& m_rDisplay;
    std::ostream& m_rOut;
};

} // namespace workshop
