// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <velcore/S_BannerItem.h>

#include <Poco/Mutex.h>

#include <string>
#include <vector>

class C_ExecutionEnvironment;

/// The banner: the information line over the screens. Keeps the list of
/// entries, computes each entry's name and value from the contexts and
/// publishes them as banner records of the global context's application data,
/// keyed by the entry's id or, for an entry without one, by its position.
///
/// One instance per process. A recursive mutex guards the list and the
/// initialized flag; GetItemAt and updateBannerData call the context library
/// while holding it. getInstance() is not guarded: its first call must
/// complete before other threads call it.
/// \ingroup screen
class VELCORE_API C_BannerManager
{
public:
    /// The instance; runs Initialize() whenever it is not initialized yet.
    static C_BannerManager& getInstance();
    /// Empties the list under the mutex.
    virtual ~C_BannerManager();
    C_BannerManager(const C_BannerManager&) = delete;
    C_BannerManager& operator=(const C_BannerManager&) = delete;

    /// Whether Initialize() has run; getInstance() runs it until it has.
    bool IsInitialized();
    /// Appends the entries configured under MMI_BANNER.BANNER_ITEM_COUNT and
    /// MMI_BANNER.BANNER_<n>_TYPE / _SRC (n from 1) of the host application's
    /// configuration, then sets the initialized flag. The list is not emptied
    /// first: a second call appends the configured entries again. A count
    /// that is not a number is logged and adds nothing; one above 1000 is
    /// logged and adds the first 1000 entries.
    void Initialize();

    /// Appends {type, source, id}; false (and a log line) when an entry with
    /// that id exists, or when the id is a position written in decimal ("0",
    /// "12") and an entry without id sits at that position or after it: that
    /// entry's record is, or once entries before it go becomes, the id's.
    /// Nothing is published until the entry is read.
    bool AddItemById(const std::string& id, const std::string& type, const std::string& source);
    /// Removes the first entry with that id and its published record; false
    /// when no entry has the id or no record went.
    bool RemoveItemById(const std::string& id, C_ExecutionEnvironment& env);
    /// Removes every entry, the last first, with its record; false when the
    /// removal of an entry with an id failed. Entries without an id never make
    /// it false.
    bool ClearAll(C_ExecutionEnvironment& env);
    /// The number of entries; also stored as application datum
    /// "BANNER_ITEM_COUNT" when the stored text differs.
    int GetItemCount(C_ExecutionEnvironment& env);

    /// Computes and publishes the entry at index. An index outside the list
    /// empties name and value and publishes nothing; an entry of an unknown
    /// type is published with name and value as the caller passed them.
    void GetItemAt(int index, std::string& name, std::string& value, C_ExecutionEnvironment& env);
    /// GetItemAt for the first entry with that id, under one hold of the
    /// mutex; an unknown id empties name and value.
    void GetItemById(const std::string& id, std::string& name, std::string& value, C_ExecutionEnvironment& env);
    /// Computes and publishes every entry of that type (the two text-buffer
    /// types with name and value as they stand); name and value end with the
    /// last match's texts. True when an entry matched.
    bool GetItemByType(const std::string& type, std::string& name, std::string& value, C_ExecutionEnvironment& env);
    /// Computes the texts of VEHICLE_NAME, VEHICLE_SERIAL, ECU_NAME or
    /// PACKAGE_NAME for source without publishing; other types leave name and
    /// value untouched.
    void GetItemByTypeAndSrc(const std::string& type, const std::string& source, std::string& name,
                             std::string& value, C_ExecutionEnvironment& env);
    /// Computes and publishes every entry, in list order.
    void updateBannerData(C_ExecutionEnvironment& env);

private:
    C_BannerManager();

    bool RemoveItem(const std::string& id, int index, C_ExecutionEnvironment& env);
    /// The next two run under the mutex, with index inside the list.
    /// Publishes name and value under the key of the entry at index.
    void UpdateApplicationData(int index, const std::string& name, const std::string& value,
                               C_ExecutionEnvironment& env);
    /// Runs the producer of the entry at index's type; an unknown type leaves
    /// name and value untouched.
    void Produce(int index, std::string& name, std::string& value, C_ExecutionEnvironment& env);

    void GetVehicleName(const std::string& source, std::string& name, std::string& value, C_ExecutionEnvironment& env);
    void GetVehicleSerial(const std::string& source, std::string& name, std::string& value,
                          C_ExecutionEnvironment& env);
    void GetEcuName(const std::string& source, std::string& name, std::string& value, C_ExecutionEnvironment& env);
    void GetPackageName(const std::string& source, std::string& name, std::string& value, C_ExecutionEnvironment& env);
    void GetTextBuffer(const std::string& source, bool global, int index, const std::string& id, std::string& name,
                       std::string& value, C_ExecutionEnvironment& env);

    std::vector<S_BannerItem> m_vItems;
    bool m_bIsInitialized;
    Poco::Mutex m_oMutex;
};
