// SPDX-License-Identifier: BSL-1.0
#pragma once
// The demo interpreter's tags: the root of a flowchart, screen cells that
// the technician walks through, measurement cells, and role tags. Every
// executed cell writes its record to the diagnostic trace.
#include <velcore/C_Tag.h>
#include <velcore/C_TagCell.h>

#include <ostream>
#include <string>

class Element;

namespace workshop {

// The host's tag factory: a new tag of the class the element names, or
// null for an unknown element.
C_Tag* MakeTag(const Element* element, C_GlobalContext& global, C_SessionContext& session,
               C_PermanentSessionContext& permanent, C_CellContext& cell, C_NavigationHistory& history,
               C_JumpToHandler& jumpTo);

// Where the tags print what they do; set once before a flowchart runs.
void SetTagOutput(std::ostream& out, const std::string& flowchartFile);

// The root tag: runs its sons in order, cells included.
class FlowchartTag : public C_Tag
{
public:
    FlowchartTag(const C_ExecutionEnvironment& env, const std::string& file);
    void Process(C_Tag* father) override;
    // The last screen cell that ran, or null.
    C_TagCell* LastCell() const { return m_pLastCell; }
    void SetLastCell(C_TagCell* cell) { m_pLastCell = cell; }

private:
    C_TagCell* m_pLastCell = nullptr;
};

} // namespace workshop
