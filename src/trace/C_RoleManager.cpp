// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_RoleManager.h>

#include <velcore/ToWideString.h>

#include "core/XmlTraceText.h"
#include "trace/TraceErrorOutput.h"

#include <VelCtxt/C_ApplicationData.h>
#include <VelTraceMngr/C_TraceManager.h>
#include <XMLTraceGen/CRole.h>
#include <win32/win32.h>

#include <cstdint>
#include <memory>

namespace {

// Keeps two stacks, roles and categories, in which the records of different sessions are mixed and
// told apart by their session string. Stacking adds a record and publishes its text in the
// application data; unstacking removes the session's newest record and puts back the values of the
// one below it, if there is one. Role changes are also traced as XML, with values read back from
// the application data, so a start is traced after publishing and an end before restoring. The
// role operations hold a static mutex meanwhile.
const char* const kRoleCategory = "Content.Role";
// This and the keys below are prefixes to which the session is appended: session "7" has its role
// under "Role_7".
const char* const kRoleKey = "Role_";
const char* const kRoleDescrKey = "RoleDescr_";
const char* const kFunctionStatusKey = "FunctionStatus_";
const char* const kCategoryKey = "Category_";
const char* const kCategoryDescrKey = "CategoryDescr_";
const char* const kPreviousCategoryKey = "PreviousCategory_";
const char* const kPreviousCategoryDescrKey = "PreviousCategoryDescr_";

// Writes key only when its stored value differs.
void WriteIfChanged(C_ApplicationData& appData, const std::string& key, const std::string& value,
                    const std::string& session)
{
    if (appData.getAppData(key) != value)
        appData.setAppData(key, value, session);
}

// The separator stands only between parts: {"a", "b"} gives "a$b" and an empty vector gives an
// empty string. A '$' inside a part is not escaped.
std::string Join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i != 0)
            joined += '$';
        joined += parts[i];
    }
    return joined;
}

// The published path of the session's key extended by part, or part alone.
std::string ExtendPath(bool showPrevious, C_ApplicationData& appData, const std::string& key,
                       const std::string& part)
{
    if (!showPrevious)
        return part;
    // With "A" published, part "B" gives "A\B"; with nothing published it gives "B". The base
    // comes from the application data and not from the stack, so it is whatever the key holds at
    // this moment.
    std::string path = appData.getAppData(key);
    if (!path.empty())
        path += '\\';
    return path + part;
}

// Milliseconds since system start, widened: the high half is zero.
std::uint64_t TickTime()
{
    // The DWORD cast keeps large counts from being sign-extended when widened. The count wraps to
    // zero after about 49.7 days, so times from both sides of a wrap cannot be compared directly.
    return static_cast<std::uint64_t>(static_cast<DWORD>(GetTickCount()));
}

// Builds a role record of session with value and its start or end part
// (created first, filled by fillPart, linked by link), and traces its XML
// text. A failure of the XML trace runtime is printed, and the text as far
// as it was built (normally empty) is traced all the same.
template <class Part, class FillPart>
void WriteRoleRecord(const std::string& session, const std::string& value, FillPart fillPart,
                     void (XMLTraceGen::CRole::*link)(Part*))
{
    std::string xml;
    try
    {
        CSmartPtr<Part> part = Part::CreateInstance();
        CSmartPtr<XMLTraceGen::CRole> record = XMLTraceGen::CRole::CreateInstance();
        fillPart(*part);
        record->SetSession(ToWideString(session));
        record->SetTime(TickTime());
        record->SetValue(ToWideString(value));
        (record.get()->*link)(part);
        xml = velcore::XmlTraceText(*record);
        record.Release();
        part.Release();
    }
    catch (const LtXmlLib5::CLtException& e)
    {
        velcore::PrintTraceError(e.GetFullMessage());
    }
    C_TraceManager::GetInstance().Trace(kRoleCategory, E_TRACE_LEVEL_1, xml, session, true);
}

// The newest record of session in stack, or end().
template <class T>
typename std::vector<T*>::iterator NewestOfSession(std::vector<T*>& stack, const std::string& session)
{
    // Searches from the back, so the first match is the newest. The iterator steps down before it
    // is read, since end() must not be dereferenced, and it is a forward iterator so that callers
    // can pass it to erase.
    for (auto it = stack.end(); it != stack.begin();)
    {
        --it;
        if ((*it)->m_sSession == session)
            return it;
    }
    return stack.end();
}

template <class T>
std::vector<T*> Duplicate(const std::vector<T*>& records)
{
    std::vector<T*> copy;
    // With the space reserved, push_back cannot throw after new has succeeded, so no record is
    // lost between the two. If copying a record throws, the handler frees those already made.
    copy.reserve(records.size());
    try
    {
        for (const T* record : records)
            copy.push_back(new T(*record));
    }
    catch (...)
    {
        for (T* record : copy)
            delete record;
        throw;
    }
    return copy;
}

} // namespace

// One lock for all instances. Poco::Mutex is recursive, and that is needed: UnstackRole and
// SetFunctionStatus hold it while they call search methods that lock it again.
Poco::Mutex C_RoleManager::s_RoleManagerMutex;

C_RoleManager::C_RoleManager() : m_bShowPreviousRoles(true), m_bShowPreviousCategories(true) {}

C_RoleManager::C_RoleManager(const C_RoleManager& other)
    : m_bShowPreviousRoles(other.m_bShowPreviousRoles), m_bShowPreviousCategories(other.m_bShowPreviousCategories)
{
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    m_vRoles = Duplicate(other.m_vRoles);
    // The destructor does not run for an object whose constructor throws, so the roles already
    // copied must be freed here.
    try
    {
        m_vCategories = Duplicate(other.m_vCategories);
    }
    catch (...)
    {
        FreeRecords();
        throw;
    }
}

C_RoleManager& C_RoleManager::operator=(const C_RoleManager& other)
{
    if (this == &other)
        return *this;
    // The copy is made first, so a failure leaves this object unchanged. After the swaps it owns
    // the old records; being declared before the lock, it is destroyed after it, and the records
    // are freed once the mutex is released.
    C_RoleManager copy(other);
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    m_vRoles.swap(copy.m_vRoles);
    m_vCategories.swap(copy.m_vCategories);
    m_bShowPreviousRoles = copy.m_bShowPreviousRoles;
    m_bShowPreviousCategories = copy.m_bShowPreviousCategories;
    return *this;
}

C_RoleManager::~C_RoleManager()
{
    FreeRecords();
}

void C_RoleManager::FreeRecords()
{
    for (S_Role* role : m_vRoles)
        delete role;
    m_vRoles.clear();
    for (S_Category* category : m_vCategories)
        delete category;
    m_vCategories.clear();
}

C_RoleManager& C_RoleManager::GetInstance()
{
    static C_RoleManager instance;
    return instance;
}

// Affects only roles stacked later, because StackRole works out the path once and keeps it in the
// record.
void C_RoleManager::SetShowPreviousRoles(bool show)
{
    m_bShowPreviousRoles = show;
}

void C_RoleManager::SetShowPreviousCategories(bool show)
{
    m_bShowPreviousCategories = show;
}

void C_RoleManager::StackRole(const std::string& session, C_ApplicationData& appData, const std::string& role,
                              const std::string& description)
{
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    auto entry = std::make_unique<S_Role>();
    // An empty role still gets a record, which keeps calls to StackRole and UnstackRole paired,
    // but nothing is published or traced for it.
    if (!role.empty())
    {
        entry->m_bPublished = true;
        entry->m_sRole = ExtendPath(m_bShowPreviousRoles, appData, kRoleKey + session, role);
    }
    entry->m_sDescription = description;
    entry->m_sSession = session;
    // The record is released only after push_back: if the vector cannot grow, entry still owns it
    // and frees it.
    m_vRoles.push_back(entry.get());
    const S_Role* record = entry.release();
    if (!record->m_bPublished)
        return;
    // These writes come before TraceRoleStart, which reads the role and description back from the
    // same keys.
    WriteIfChanged(appData, kRoleKey + session, record->m_sRole, session);
    WriteIfChanged(appData, kRoleDescrKey + session, description, session);
    // A new role starts without a status. That of the role below stays in its own record and
    // returns when this one is unstacked.
    WriteIfChanged(appData, kFunctionStatusKey + session, std::string(), session);
    TraceRoleStart(session, appData);
}

void C_RoleManager::UnstackRole(const std::string& session, C_ApplicationData& appData)
{
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    if (m_vRoles.empty())
        return;
    auto last = FindLastRole(session);
    if (last == m_vRoles.end())
        return;
    // Must run while the keys still describe the ending role; after the restore below, the trace
    // would name the previous one.
    if ((*last)->m_bPublished)
        TraceRoleEnd(session, appData);
    delete *last;
    m_vRoles.erase(last);
    if (m_vRoles.empty())
        return;

    auto next = FindLastRole(session);
    if (next != m_vRoles.end())
    {
        WriteIfChanged(appData, kRoleKey + session, (*next)->m_sRole, session);
        WriteIfChanged(appData, kRoleDescrKey + session, (*next)->m_sDescription, session);
        WriteIfChanged(appData, kFunctionStatusKey + session, (*next)->m_sFunctionStatus, session);
    }
    else
    {
        // Other sessions still have records but this one has none left, so its keys are emptied.
        WriteIfChanged(appData, kRoleKey + session, std::string(), session);
        WriteIfChanged(appData, kRoleDescrKey + session, std::string(), session);
        WriteIfChanged(appData, kFunctionStatusKey + session, std::string(), session);
    }
}

void C_RoleManager::SetFunctionStatus(const std::string& session, C_ApplicationData& appData,
                                      const std::string& status)
{
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    if (m_vRoles.empty())
        return;
    // Records with an empty role are passed over: with "A" and then "" stacked, the status goes to
    // the record of "A".
    S_Role* role = FindNonEmptyRole(session);
    if (!role)
        return;
    // Kept in the record as well as published, so that UnstackRole can restore it when this role
    // is on top again.
    role->m_sFunctionStatus = status;
    WriteIfChanged(appData, kFunctionStatusKey + session, status, session);
}

void C_RoleManager::StackType(const std::string& session, C_ApplicationData& appData,
                              const std::vector<std::string>& types, const std::vector<std::string>& descriptions)
{
    auto entry = std::make_unique<S_Category>();
    if (!types.empty())
    {
        entry->m_bPublished = true;
        // With "p" published and paths extended, types {"x", "y"} give "p\x$y": '$' joins types of
        // one level, the backslash separates levels.
        entry->m_sCategory = ExtendPath(m_bShowPreviousCategories, appData, kCategoryKey + session, Join(types));
    }
    entry->m_sDescription = Join(descriptions);
    entry->m_sSession = session;
    m_vCategories.push_back(entry.get());
    const S_Category* record = entry.release();
    // Without types the descriptions stay in the record and are not published.
    if (!record->m_bPublished)
        return;
    WriteIfChanged(appData, kCategoryKey + session, record->m_sCategory, session);
    WriteIfChanged(appData, kCategoryDescrKey + session, record->m_sDescription, session);
}

void C_RoleManager::UnstackType(const std::string& session, C_ApplicationData& appData)
{
    if (m_vCategories.empty())
        return;
    auto last = FindLastCategory(session);
    if (last == m_vCategories.end())
        return;
    if ((*last)->m_bPublished)
    {
        // The ended category remains readable under the previous-category keys. This must happen
        // before the record is deleted, and it is written without comparing, even if the value is
        // the same as before.
        appData.setAppData(kPreviousCategoryKey + session, (*last)->m_sCategory, session);
        appData.setAppData(kPreviousCategoryDescrKey + session, (*last)->m_sDescription, session);
    }
    delete *last;
    m_vCategories.erase(last);
    if (m_vCategories.empty())
        return;

    // Null when the session has no category left, which empties both keys.
    S_Category* next = GetLastCategory(session);
    WriteIfChanged(appData, kCategoryKey + session, next ? next->m_sCategory : std::string(), session);
    WriteIfChanged(appData, kCategoryDescrKey + session, next ? next->m_sDescription : std::string(), session);
}

void C_RoleManager::TraceRoleStart(const std::string& session, C_ApplicationData& appData) const
{
    // Tested first, so that no XML is built for a disabled category.
    if (!C_TraceManager::GetInstance().IsEnabled(kRoleCategory, E_TRACE_LEVEL_1, session))
        return;
    const std::string role = appData.getAppData(kRoleKey + session);
    const std::string description = appData.getAppData(kRoleDescrKey + session);
    WriteRoleRecord<XMLTraceGen::CRoleStart>(
        session, role,
        [&](XMLTraceGen::CRoleStart& start) {
            // An empty description is left out of the record, whereas TraceRoleEnd sets the status
            // even when it is empty.
            if (!description.empty())
                start.SetDescription(ToWideString(description));
        },
        &XMLTraceGen::CRole::SetRoleStart);
}

void C_RoleManager::TraceRoleEnd(const std::string& session, C_ApplicationData& appData) const
{
    if (!C_TraceManager::GetInstance().IsEnabled(kRoleCategory, E_TRACE_LEVEL_1, session))
        return;
    const std::string role = appData.getAppData(kRoleKey + session);
    const std::string status = appData.getAppData(kFunctionStatusKey + session);
    WriteRoleRecord<XMLTraceGen::CRoleEnd>(
        session, role, [&](XMLTraceGen::CRoleEnd& end) { end.SetStatus(ToWideString(status)); },
        &XMLTraceGen::CRole::SetRoleEnd);
}

// The iterator outlives the lock taken here, so the caller must hold the mutex itself until it is
// done with it: adding or erasing a role can invalidate it.
std::vector<S_Role*>::iterator C_RoleManager::FindLastRole(const std::string& session)
{
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    return NewestOfSession(m_vRoles, session);
}

S_Role* C_RoleManager::FindNonEmptyRole(const std::string& session)
{
    Poco::Mutex::ScopedLock lock(s_RoleManagerMutex);
    for (auto it = m_vRoles.rbegin(); it != m_vRoles.rend(); ++it)
        if ((*it)->m_sSession == session && !(*it)->m_sRole.empty())
            return *it;
    return nullptr;
}

std::vector<S_Category*>::iterator C_RoleManager::FindLastCategory(const std::string& session)
{
    return NewestOfSession(m_vCategories, session);
}

// Turns the end iterator into null, which UnstackType can test without access to the vector.
S_Category* C_RoleManager::GetLastCategory(const std::string& session)
{
    auto it = FindLastCategory(session);
    return it == m_vCategories.end() ? nullptr : *it;
}
