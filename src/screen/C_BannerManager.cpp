// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_BannerManager.h>

#include <velcore/C_ExecutionEnvironment.h>

#include <DebugStream/DebugStream.h>
#include <VelCtxt/C_CommChannelSwitcher.h>
#include <VelCtxt/C_GlobalContext.h>
#include <VelCtxt/C_PermanentSessionContext.h>
#include <VelCtxt/C_SessionContext.h>
#include <win32/win32.h>

#include <Poco/Exception.h>
#include <Poco/Util/Application.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the ordered list of banner entries, filled from the configuration on first use of the
// singleton, and turns entries into name and value pairs published in the application data. An
// entry's type picks the producer of its texts, and its source names a text buffer or gives a
// fallback text. Reads by position or id go through Produce and then UpdateApplicationData, while
// reads by type call the type dispatcher directly. An entry is published under its id or, without
// one, under its current position, so removals change the keys of later entries. One recursive
// mutex guards the list, which lets methods holding it call each other.
const char* const kVehicleName = "VEHICLE_NAME";
const char* const kVehicleSerial = "VEHICLE_SERIAL";
const char* const kEcuName = "ECU_NAME";
const char* const kPackageName = "PACKAGE_NAME";
const char* const kGlobalTextBuffer = "GLOBAL_TEXTBUFFER";
const char* const kTextBuffer = "TEXTBUFFER";

// Appends the whole text of buffer to value.
void ReceiveText(C_TextBufferModel& buffer, std::string& value)
{
    buffer.SetPosition(-1);
    buffer.SetLongueur(0);
    buffer.AddToString(value);
}

// format must hold exactly one integer placeholder: with n = 3, the type format gives
// MMI_BANNER.BANNER_3_TYPE.
std::string ConfigKey(const char* format, int n)
{
    char key[512];
    _snprintf(key, sizeof key, format, n);
    // _snprintf writes no terminator when the text fills the buffer, so the last byte is set by
    // hand and an overlong key is merely cut.
    key[sizeof key - 1] = '\0';
    return key;
}

std::string Decimal(int number)
{
    return std::to_string(number);
}

// More configured entries than a banner line can show are a mistake in the
// configuration, and a huge count would exhaust the memory.
const int kMaxConfiguredEntries = 1000;

// The number of configured entries to read: MMI_BANNER.BANNER_ITEM_COUNT, 0
// when it is missing. A count that is not a number is logged and gives 0, so
// that the banner still starts; one above the bound is logged and gives the
// bound: the entries after it are left out.
int ConfiguredCount(const Poco::Util::AbstractConfiguration& config)
{
    const char* const key = "MMI_BANNER.BANNER_ITEM_COUNT";
    int count = 0;
    try
    {
        // A missing key gives the default 0 without an exception; only a value that cannot be read
        // as a number gets to the handler.
        count = config.getInt(key, 0);
    }
    catch (const Poco::Exception&)
    {
        // The raw string is logged because reading the value as a number is what has just failed.
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::Initialize] Error : BANNER_ITEM_COUNT["
                                      << config.getRawString(key, "") << "] is not a number" << dbgstrm_endl;
        return 0;
    }
    if (count > kMaxConfiguredEntries)
    {
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::Initialize] Error : BANNER_ITEM_COUNT[" << count
                                      << "] is above " << kMaxConfiguredEntries << " : items after "
                                      << kMaxConfiguredEntries << " not configured" << dbgstrm_endl;
        return kMaxConfiguredEntries;
    }
    // A negative count is passed on as it is; the loop in Initialize starts at 1 and then adds
    // nothing.
    return count;
}

// Whether id reads as the key of an entry without id: a position written in
// decimal, without leading zeros.
bool IsPositionKey(const std::string& id)
{
    // "0" is a position but "07" is not, because Decimal, which writes the published keys, never
    // puts a zero in front.
    if (id.empty() || (id[0] == '0' && id.size() > 1))
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether an entry with this id would share its published record with an
// entry without id: one at the position the id names, or after it, since
// removals of entries before it move it down to that position. Entries are
// only appended, so none before the position ever moves up to it.
bool CollidesWithPositionKey(const std::string& id, const std::vector<S_BannerItem>& items)
{
    // An id longer than the list's size in decimal names no position in it,
    // and the shorter ones fit the number type.
    if (!IsPositionKey(id) || id.size() > std::to_string(items.size()).size())
        return false;
    // With id "1" and four entries, positions 1 to 3 are checked. An entry without id at position
    // 3 collides, since two removals before it would bring it down to 1. An id at or past the end
    // of the list skips the loop and collides with nothing.
    for (std::size_t i = std::stoul(id); i < items.size(); ++i)
    {
        if (items[i].m_sId.empty())
            return true;
    }
    return false;
}

} // namespace

C_BannerManager::C_BannerManager() : m_bIsInitialized(false) {}

C_BannerManager::~C_BannerManager()
{
    Poco::Mutex::ScopedLock lock(m_oMutex);
    m_vItems.clear();
}

C_BannerManager& C_BannerManager::getInstance()
{
    static C_BannerManager instance;
    if (!instance.IsInitialized())
        instance.Initialize();
    return instance;
}

bool C_BannerManager::IsInitialized()
{
    Poco::Mutex::ScopedLock lock(m_oMutex);
    return m_bIsInitialized;
}

// Reads the configuration of the running Poco application, so that application object must exist
// before getInstance is first called.
void C_BannerManager::Initialize()
{
    const Poco::Util::AbstractConfiguration& config = Poco::Util::Application::instance().config();
    const int count = ConfiguredCount(config);

    Poco::Mutex::ScopedLock lock(m_oMutex);
    // The configuration counts from 1 and the list from 0: BANNER_1 becomes the entry at position
    // 0. Configured entries get no id, so they are published by position.
    for (int n = 1; n <= count; ++n)
    {
        S_BannerItem item;
        item.m_sType = config.getString(ConfigKey("MMI_BANNER.BANNER_%d_TYPE", n), "");
        item.m_sSource = config.getString(ConfigKey("MMI_BANNER.BANNER_%d_SRC", n), "");
        m_vItems.push_back(item);
    }
    m_bIsInitialized = true;
}

// Ids stay unique in the list, which lets the searches by id stop at the first match. The empty id
// is compared like any other, so it is refused as soon as the list holds an entry without id.
bool C_BannerManager::AddItemById(const std::string& id, const std::string& type, const std::string& source)
{
    Poco::Mutex::ScopedLock lock(m_oMutex);
    if (CollidesWithPositionKey(id, m_vItems))
    {
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::AddItem] Error : Item[" << id
                                      << "] is the key of the entry at that position" << dbgstrm_endl;
        return false;
    }
    for (const S_BannerItem& item : m_vItems)
    {
        if (item.m_sId == id)
        {
            DebugStream::acqFlux(nullptr) << "[C_BannerManager::AddItem] Error : Item[" << id << "] already exists"
                                          << dbgstrm_endl;
            return false;
        }
    }
    m_vItems.push_back(S_BannerItem{type, source, id});
    return true;
}

// Returns true only when the entry was found and its published record was deleted as well. The
// outcome is kept in two flags so that logging happens after the mutex is released.
bool C_BannerManager::RemoveItemById(const std::string& id, C_ExecutionEnvironment& env)
{
    bool found = false;
    bool deleted = false;
    {
        Poco::Mutex::ScopedLock lock(m_oMutex);
        for (auto it = m_vItems.begin(); it != m_vItems.end(); ++it)
        {
            if (it->m_sId == id)
            {
                found = true;
                deleted = env.GetGlobalContext().GetApplicationData().DeleteBannerData(
                    id, env.GetPermanentSessionContext().GetViewData());
                // The entry leaves the list even when deleting its published record failed; that
                // failure shows only in the log and the return value.
                m_vItems.erase(it);
                break;
            }
        }
    }
    if (!found)
    {
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::RemoveItemById] Error while removing item[" << id
                                      << "]  : Not Found" << dbgstrm_endl;
        return false;
    }
    if (!deleted)
    {
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::RemoveItemById] Error while removing item[" << id
                                      << "] from sharedContext" << dbgstrm_endl;
        return false;
    }
    return true;
}

// A non-empty id decides alone and index is then ignored; index counts only for entries without
// id.
bool C_BannerManager::RemoveItem(const std::string& id, int index, C_ExecutionEnvironment& env)
{
    if (!id.empty())
        return RemoveItemById(id, env);

    Poco::Mutex::ScopedLock lock(m_oMutex);
    if (index < 0 || index >= static_cast<int>(m_vItems.size()))
    {
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::RemoveItem] Error while removing item at index[" << index
                                      << "]  : index out of bound" << dbgstrm_endl;
        // An index out of range is logged but still reported as success, unlike an unknown id,
        // which gives false.
        return true;
    }
    // The record is deleted under the position the entry has now, so this must come before the
    // erase. A failure here is only logged: the entry is removed and true is returned all the
    // same.
    if (!env.GetGlobalContext().GetApplicationData().DeleteBannerData(
            Decimal(index), env.GetPermanentSessionContext().GetViewData()))
    {
        DebugStream::acqFlux(nullptr) << "[C_BannerManager::RemoveItem] Error while removing item at index[" << index
                                      << "] from sharedContext" << dbgstrm_endl;
    }
    // Entries behind this one move down by one, and those without id change key with it: once
    // position 1 is removed, the entry from position 2 is published as "1".
    m_vItems.erase(m_vItems.begin() + index);
    return true;
}

bool C_BannerManager::ClearAll(C_ExecutionEnvironment& env)
{
    Poco::Mutex::ScopedLock lock(m_oMutex);
    bool result = true;
    // Goes from the last entry to the first, so that an erase never shifts an entry still to be
    // visited and each index stays the published key of its entry.
    for (int index = static_cast<int>(m_vItems.size()) - 1; index >= 0; --index)
    {
        // A copy: the removal erases the entry.
        const std::string id = m_vItems[static_cast<std::size_t>(index)].m_sId;
        // RemoveItem stands left of && so that it runs for every entry, even after an earlier one
        // has failed.
        result = RemoveItem(id, index, env) && result;
    }
    m_vItems.clear();
    return result;
}

// Also publishes the count as BANNER_ITEM_COUNT. The mutex covers only the reading of the size and
// is released before the application data is used.
int C_BannerManager::GetItemCount(C_ExecutionEnvironment& env)
{
    int count;
    {
        Poco::Mutex::ScopedLock lock(m_oMutex);
        count = static_cast<int>(m_vItems.size());
    }
    const std::string text = Decimal(count);
    C_ApplicationData& appData = env.GetGlobalContext().GetApplicationData();
    // Written only when the text differs, so repeated calls with an unchanged list set nothing.
    if (appData.getAppData("BANNER_ITEM_COUNT") != text)
        appData.setAppData("BANNER_ITEM_COUNT", text, env.GetSessionContext().GetSessionName());
    return count;
}

void C_BannerManager::GetItemAt(int index, std::string& name, std::string& value, C_ExecutionEnvironment& env)
{
    Poco::Mutex::ScopedLock lock(m_oMutex);
    // Also reached with -1 from GetItemById when the id is unknown: both texts come back empty and
    // nothing is published.
    if (index < 0 || index >= static_cast<int>(m_vItems.size()))
    {
        name.clear();
        value.clear();
        return;
    }
    Produce(index, name, value, env);
    UpdateApplicationData(index, name, value, env);
}

void C_BannerManager::GetItemById(const std::string& id, std::string& name, std::string& value,
                                  C_ExecutionEnvironment& env)
{
    // One hold of the (recursive) mutex over the search and the read, so
    // that a concurrent removal cannot move another entry to the position.
    Poco::Mutex::ScopedLock lock(m_oMutex);
    int index = -1;
    for (std::size_t i = 0; i < m_vItems.size(); ++i)
    {
        if (m_vItems[i].m_sId == id)
        {
            index = static_cast<int>(i);
            break;
        }
    }
    GetItemAt(index, name, value, env);
}

// Produces and publishes each entry of the type, so name and value end up holding the texts of the
// last match. Without a match they keep what the caller passed in and the result is false.
bool C_BannerManager::GetItemByType(const std::string& type, std::string& name, std::string& value,
                                    C_ExecutionEnvironment& env)
{
    bool matched = false;
    for (std::size_t i = 0;; ++i)
    {
        // The mutex is taken anew for each entry, and the size is checked again under it because
        // the list may have changed in between.
        Poco::Mutex::ScopedLock lock(m_oMutex);
        if (i >= m_vItems.size())
            break;
        if (m_vItems[i].m_sType != type)
            continue;
        matched = true;
        // Copies: the producer runs on the entry's texts, not on the list.
        const S_BannerItem item = m_vItems[i];
        GetItemByTypeAndSrc(item.m_sType, item.m_sSource, name, value, env);
        UpdateApplicationData(static_cast<int>(i), name, value, env);
    }
    return matched;
}

// A type not listed here leaves name and value untouched. The two text buffer types are among
// these, since they need the entry's position and id, which Produce has and this method does not.
void C_BannerManager::GetItemByTypeAndSrc(const std::string& type, const std::string& source, std::string& name,
                                          std::string& value, C_ExecutionEnvironment& env)
{
    if (type == kVehicleName)
        GetVehicleName(source, name, value, env);
    else if (type == kVehicleSerial)
        GetVehicleSerial(source, name, value, env);
    else if (type == kEcuName)
        GetEcuName(source, name, value, env);
    else if (type == kPackageName)
        GetPackageName(source, name, value, env);
}

// Refreshes the published record of every entry in one hold of the mutex, so positions cannot
// shift between producing a text and publishing it.
void C_BannerManager::updateBannerData(C_ExecutionEnvironment& env)
{
    Poco::Mutex::ScopedLock lock(m_oMutex);
    for (std::size_t i = 0; i < m_vItems.size(); ++i)
    {
        // Fresh strings for each entry, because a type without a producer would otherwise be
        // published with the texts of the entry before it.
        std::string name;
        std::string value;
        Produce(static_cast<int>(i), name, value, env);
        UpdateApplicationData(static_cast<int>(i), name, value, env);
    }
}

// Does not check index: the callers hold the mutex and have made sure that it lies within the
// list.
void C_BannerManager::Produce(int index, std::string& name, std::string& value, C_ExecutionEnvironment& env)
{
    const S_BannerItem item = m_vItems[static_cast<std::size_t>(index)];
    if (item.m_sType == kGlobalTextBuffer)
        GetTextBuffer(item.m_sSource, true, index, item.m_sId, name, value, env);
    else if (item.m_sType == kTextBuffer)
        GetTextBuffer(item.m_sSource, false, index, item.m_sId, name, value, env);
    else
        GetItemByTypeAndSrc(item.m_sType, item.m_sSource, name, value, env);
}

// Publishes under the entry's id, or under its position in decimal: an entry without id at
// position 2 gets the key "2". The mutex must be held so that index still means the entry the
// texts were produced from.
void C_BannerManager::UpdateApplicationData(int index, const std::string& name, const std::string& value,
                                            C_ExecutionEnvironment& env)
{
    const std::string& id = m_vItems[static_cast<std::size_t>(index)].m_sId;
    env.GetGlobalContext().GetApplicationData().UpdateBannerData(
        id.empty() ? Decimal(index) : id, name, value, env.GetPermanentSessionContext().GetViewData(),
        env.GetSessionContext().GetSessionName());
}

// An open vehicle gives its commercial name, even an empty one. Otherwise the first non-empty text
// wins, in the order VehModel, VehIntName, then the buffer named by source.
void C_BannerManager::GetVehicleName(const std::string& source, std::string& name, std::string& value,
                                     C_ExecutionEnvironment& env)
{
    name = "VehiculeTypeItem";
    C_GlobalContext& global = env.GetGlobalContext();
    if (global.GetVehicleData().isOpen())
    {
        value = global.GetVehicleData().getCommercialName();
        return;
    }
    // Start from an empty value, so that the buffers' text never lands
    // behind whatever the caller passed in.
    value.clear();
    ReceiveText(global.GetData().GetTextBuffer("VehModel"), value);
    if (value.empty())
        ReceiveText(global.GetData().GetTextBuffer("VehIntName"), value);
    if (value.empty())
        ReceiveText(global.GetData().GetTextBuffer(source), value);
}

// Here source is the text to show, not the name of a buffer: it is the value when no vehicle is
// open or its VIN is empty.
void C_BannerManager::GetVehicleSerial(const std::string& source, std::string& name, std::string& value,
                                       C_ExecutionEnvironment& env)
{
    name = "VehiculeSerialItem";
    C_VehicleData& vehicle = env.GetGlobalContext().GetVehicleData();
    if (!vehicle.isOpen())
    {
        value = source;
        return;
    }
    std::string vin;
    vehicle.getVehData("VIN", vin);
    if (vin.empty())
    {
        value = source;
        return;
    }
    // Leading blanks and zeros are dropped, later ones kept: " 0012A0" gives "12A0". A VIN of
    // nothing else leaves only the fixed text in front, as substr would throw on npos.
    const std::size_t first = vin.find_first_not_of(" 0");
    value = "@P26-ENGINE@\\+@T" + (first == std::string::npos ? std::string() : vin.substr(first));
}

// The entry's source is not used. The value stays empty unless a vehicle is open, the current ECU
// has a name and that ECU's data is open; the checks run in this order because each step uses the
// result of the one before.
void C_BannerManager::GetEcuName(const std::string&, std::string& name, std::string& value,
                                 C_ExecutionEnvironment& env)
{
    name = "UCETypeItem";
    value.clear();
    C_GlobalContext& global = env.GetGlobalContext();
    C_VehicleData& vehicle = global.GetVehicleData();
    if (!vehicle.isOpen())
        return;
    const C_ECUId ecuId = C_CommChannelSwitcher::GetCurrentECUId(env.GetPermanentSessionContext(), global);
    if (ecuId.GetECUName().empty())
        return;
    C_ECUData& ecu = vehicle.getECUData(ecuId);
    if (ecu.isOpen())
        value = ecu.getEcuData("CN");
}

void C_BannerManager::GetPackageName(const std::string& source, std::string& name, std::string& value,
                                     C_ExecutionEnvironment& env)
{
    name = "PackageNameItem";
    C_GlobalContext& global = env.GetGlobalContext();
    // The application data comes first and the buffer named by source is only the fallback.
    // ReceiveText appends, which is right here because it runs only on an empty value.
    value = global.GetApplicationData().getAppData("Package");
    if (value.empty())
        ReceiveText(global.GetData().GetTextBuffer(source), value);
}

void C_BannerManager::GetTextBuffer(const std::string& source, bool global, int index, const std::string& id,
                                    std::string& name, std::string& value, C_ExecutionEnvironment& env)
{
    // Without an id the name is built from position and view: position 2 in a view named Main
    // gives BANNER_2_ITEM_Main.
    name = id.empty() ? "BANNER_" + Decimal(index) + "_ITEM_" + env.GetPermanentSessionContext().GetViewData().getName()
                      : id;
    value.clear();
    // The flag only chooses where the buffer is looked up, in the global data or in that of the
    // session, so the same source can give different texts for the two types.
    C_GenericData& data = global ? env.GetGlobalContext().GetData() : env.GetSessionContext().GetData();
    ReceiveText(data.GetTextBuffer(source), value);
}
