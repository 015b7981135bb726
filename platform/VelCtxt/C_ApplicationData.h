// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <VelCtxt/C_ViewData.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

/// Application-wide data read by the display layer: a key/value store of
/// texts, and banner records keyed by (view name, entry key). Thread-safe.
/// The role manager and the banner manager write here.
/// \ingroup platform
class VELPLATFORM_API C_ApplicationData
{
public:
    /// One banner record as the display layer reads it.
    struct S_BannerRecord
    {
        std::string m_sName;    ///< the entry's name, such as "VehiculeTypeItem"
        std::string m_sValue;   ///< the text to show
        std::string m_sSession; ///< the session that published it
    };

    /// No value, no banner record.
    C_ApplicationData() = default;
    virtual ~C_ApplicationData() = default;
    C_ApplicationData(const C_ApplicationData&) = delete;
    C_ApplicationData& operator=(const C_ApplicationData&) = delete;

    /// A copy of the value of key; empty when the key was never written.
    std::string getAppData(const std::string& key) const;
    /// Stores value under key, written in the name of session sessionName.
    void setAppData(const std::string& key, const std::string& value, const std::string& sessionName);

    /// Creates or replaces the banner record (view, key); returns true.
    bool UpdateBannerData(const std::string& key, const std::string& name, const std::string& value,
                          const C_ViewData& view, const std::string& sessionName);
    /// Removes the banner record (view, key); true when a record went.
    bool DeleteBannerData(const std::string& key, const C_ViewData& view);

    /// Queries for hosts and tests. Whether key was ever written.
    bool HasAppData(const std::string& key) const;
    /// The session name passed with the last write of key.
    std::string GetAppDataSession(const std::string& key) const;
    /// How many times setAppData wrote key.
    std::size_t GetWriteCount(const std::string& key) const;
    /// The banner record of view viewName under key into record; false,
    /// record unchanged, when there is none.
    bool GetBannerData(const std::string& viewName, const std::string& key, S_BannerRecord& record) const;
    /// The entry keys of a view's records, in key order.
    std::vector<std::string> GetBannerKeys(const std::string& viewName) const;
    /// The number of banner records of all views.
    std::size_t GetBannerCount() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_mValues;
    std::map<std::string, std::string> m_mSessions;
    std::map<std::string, std::size_t> m_mWriteCounts;
    std::map<std::pair<std::string, std::string>, S_BannerRecord> m_mBanner;
};
