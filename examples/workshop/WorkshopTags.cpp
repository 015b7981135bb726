// SPDX-License-Identifier: BSL-1.0
#include "WorkshopTags.h"

#include "DisplayWords.h"

#include <velcore/C_BannerManager.h>
#include <velcore/C_NavigationHistory.h>
#include <velcore/C_RoleManager.h>
#include <velcore/Element.h>
#include <velcore/ElementString.h>
#include <velcore/ToWideString.h>

#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_PermanentSessionContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <XMLTraceGen/CCell.h>

#include <iostream>

namespace workshop {

namespace {

// The tags share this stream and file name because MakeTag has the fixed parameter list that Load
// expects, with no room for either. SetTagOutput sets both before a run. There is one pair for the
// whole program, so flowcharts cannot run side by side with different outputs.
std::ostream* g_pOut = &std::cout;
std::string g_sFile;

// An attribute of the element, or fallback.
std::string Attribute(const Element* element, const char* name, const std::string& fallback = std::string())
{
    // A null element or one without attributes ends in the fallback, so the constructors that call
    // this need no checks. RetrString returns 0 when it has found the value.
    const ElementString* attributes = element ? element->GetAttribut() : nullptr;
    std::string value;
    if (attributes && attributes->RetrString(name, value) == 0)
        return value;
    return fallback;
}

int IntAttribute(const Element* element, const char* name)
{
    const ElementString* attributes = element ? element->GetAttribut() : nullptr;
    int value = 0;
    if (attributes && attributes->RetrInt(name, value) == 0)
        return value;
    // An attribute that is missing or cannot be read counts as 0, so callers cannot tell it from a
    // written 0.
    return 0;
}

FlowchartTag* RootOf(C_Tag* tag)
{
    // Gives null when the father is another kind of tag, such as a screen around a nested screen,
    // or is itself null.
    return dynamic_cast<FlowchartTag*>(tag);
}

// A cell placed in the flowchart at a column and a line.
class PlacedCell : public C_TagCell
{
public:
    PlacedCell(const C_ExecutionEnvironment& env, const std::string& name, const Element* element)
        : C_TagCell(env, name), m_iId(IntAttribute(element, "id")), m_iColumn(IntAttribute(element, "col")),
          m_iLine(IntAttribute(element, "line"))
    {
    }

protected:
    void Trace()
    {
        // The file name is read at the time of the call, so the record carries whatever name was
        // set last.
        log(g_sFile, GetExecEnv().GetSessionContext().GetSessionName(), m_iId, m_iColumn, m_iLine);
    }
    // Runs every son, cells included, and keeps their codes.
    void ProcessSons()
    {
        for (C_Tag* son : *this)
        {
            son->Process(this);
            // The codes are merged bit by bit: sons returning 1 and 4 give 5. A son with a nonzero
            // code does not stop the ones after it.
            SetRetCode(GetRetCode() | son->GetRetCode());
        }
    }

    int m_iId;
    int m_iColumn;
    int m_iLine;
};

// A screen: recorded in the navigation history, shown in the banner's step
// buffer, written to the trace; then its own cells run.
class ScreenCell : public PlacedCell
{
public:
    ScreenCell(const C_ExecutionEnvironment& env, const Element* element)
        : PlacedCell(env, "Screen", element), m_sText(Attribute(element, "text")),
          m_sRequest(Attribute(element, "request")), m_sImage(Attribute(element, "image"))
    {
    }

    void Process(C_Tag* father) override
    {
        C_ExecutionEnvironment& env = GetExecEnv();
        // The entry is filled in completely before it is added. The pointer is used again below to
        // look up the position of this entry, so it must stay in the history until then.
        auto* item = new C_NavHistoryItem();
        item->TreeId = 1;
        item->NavText = m_sText;
        item->NavLabel = C_LabelContentData(m_sRequest, m_sImage);
        item->Label = C_LabelContentData(m_sRequest, m_sImage);
        item->SessionContext = env.GetSessionContext();
        env.GetNavigationHistory().AddItem(item);
        // Set before the update, so the banner is refreshed with this screen's text and not the
        // previous one.
        env.GetSessionContext().GetData().GetTextBuffer("Step").SetText(m_sText);
        C_BannerManager::getInstance().updateBannerData(env);
        C_NavigationHistory& history = env.GetNavigationHistory();
        // Numbered as the technician meets the screens; the cell's place
        // in the flowchart follows.
        *g_pOut << "  screen " << ScreenNumber(history, history.GetNavHistoryIndex(item)) << ": " << m_sText
                << " (cell " << m_iId << ", column " << m_iColumn << ", line " << m_iLine << ")   [history: "
                << history.GetItemCount() << " items]\n";
        Trace();
        // Only a screen directly under the flowchart counts: for a nested one the father is a
        // screen and RootOf gives null. After the run the root therefore holds its last top-level
        // screen.
        if (FlowchartTag* root = RootOf(father))
            root->SetLastCell(this);
        // The sons run after the screen's own trace call and before its roles end, so cells that
        // follow a role tag run inside that role.
        ProcessSons();
        EndRoles();
    }

    // Only declared here, because its body needs the complete RoleTag class, which comes further
    // down.
    void EndRoles();

protected:
    void FillCellTrace(CSmartPtr<XMLTraceGen::CCell>& cell) override
    {
        cell->AddParam(L"Screen", ToWideString(m_sText));
        cell->AddParam(L"Label", ToWideString(m_sRequest));
    }

private:
    std::string m_sText;
    std::string m_sRequest;
    std::string m_sImage;
};

// A measurement of the screen above it.
class MeasureCell : public PlacedCell
{
public:
    MeasureCell(const C_ExecutionEnvironment& env, const Element* element)
        : PlacedCell(env, "Measure", element), m_sName(Attribute(element, "name")),
          m_sValue(Attribute(element, "value")), m_sUnit(Attribute(element, "unit"))
    {
    }

    // Prints and traces the value only: it adds no history entry and runs no sons.
    void Process(C_Tag*) override
    {
        *g_pOut << "    measure " << m_sName << " = " << m_sValue << " " << m_sUnit << "\n";
        Trace();
    }

protected:
    void FillCellTrace(CSmartPtr<XMLTraceGen::CCell>& cell) override
    {
        cell->AddParam(L"Name", ToWideString(m_sName));
        cell->AddParam(L"Value", ToWideString(m_sValue));
        cell->AddParam(L"Unit", ToWideString(m_sUnit));
    }

private:
    std::string m_sName;
    std::string m_sValue;
    std::string m_sUnit;
};

// Stacks a role for the rest of its screen: the role manager publishes it
// and writes the role start record; the role ends with the screen.
class RoleTag : public C_Tag
{
public:
    RoleTag(const C_ExecutionEnvironment& env, const Element* element)
        : C_Tag(env, "Role"), m_sRole(Attribute(element, "name")), m_sDescription(Attribute(element, "description"))
    {
        SetTagType(static_cast<VELX_TAGTYPE>(1));
    }

    void Process(C_Tag*) override
    {
        C_ExecutionEnvironment& env = GetExecEnv();
        C_ApplicationData& data = env.GetGlobalContext().GetApplicationData();
        const std::string& session = env.GetSessionContext().GetSessionName();
        // Adds one level to the stack of the session, which End must take off again. The tag runs
        // no sons; the cells after it in the same screen are the ones that work under the role.
        C_RoleManager::GetInstance().StackRole(session, data, m_sRole, m_sDescription);
        *g_pOut << "    role " << data.getAppData("Role_" + session) << " (" << m_sDescription << ")\n";
        // The status is set straight away, since the role is later ended from the screen, which
        // knows nothing of its outcome.
        C_RoleManager::GetInstance().SetFunctionStatus(session, data, "OK");
    }

    // Ends the role: writes its end record and restores the enclosing role.
    void End()
    {
        C_ExecutionEnvironment& env = GetExecEnv();
        // Names no role, so the calls have to come in the reverse order of the stacking.
        C_RoleManager::GetInstance().UnstackRole(env.GetSessionContext().GetSessionName(),
                                                 env.GetGlobalContext().GetApplicationData());
    }

private:
    std::string m_sRole;
    std::string m_sDescription;
};

// Looks at direct sons only; a nested screen has already ended its own roles inside its Process.
// With roles A and then B, B is ended first.
void ScreenCell::EndRoles()
{
    // Roles stacked by this screen end with it, newest first.
    for (auto it = rbegin(); it != rend(); ++it)
        if (auto* role = dynamic_cast<RoleTag*>(*it))
            role->End();
}

} // namespace

FlowchartTag::FlowchartTag(const C_ExecutionEnvironment& env, const std::string& file) : C_Tag(env, "Flowchart")
{
    g_sFile = file;
}

// The father is not used, so the root can be started with null. Each son gets the root as its
// father, which is how a screen reports itself as the last cell.
void FlowchartTag::Process(C_Tag*)
{
    for (C_Tag* son : *this)
    {
        son->Process(this);
        SetRetCode(GetRetCode() | son->GetRetCode());
    }
}

// Keeps the address of the stream, so it must outlive the last tag that prints.
void SetTagOutput(std::ostream& out, const std::string& flowchartFile)
{
    g_pOut = &out;
    g_sFile = flowchartFile;
}

// The factory handed to Load. The tags read their attributes in their constructors and keep them
// as strings. An element whose markup is none of the three known names gives null, as does a null
// element.
C_Tag* MakeTag(const Element* element, C_GlobalContext& global, C_SessionContext& session,
               C_PermanentSessionContext& permanent, C_CellContext& cell, C_NavigationHistory& history,
               C_JumpToHandler& jumpTo)
{
    const C_ExecutionEnvironment env(global, session, permanent, cell, history, jumpTo);
    if (!element)
        return nullptr;
    if (element->IsMarkupEqual("Screen"))
        return new ScreenCell(env, element);
    if (element->IsMarkupEqual("Measure"))
        return new MeasureCell(env, element);
    if (element->IsMarkupEqual("Role"))
        return new RoleTag(env, element);
    return nullptr;
}

} // namespace workshop
