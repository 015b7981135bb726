// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <VelPlatformExport.h>

#include <map>
#include <mutex>
#include <string>

/// Data of one ECU: open state and named values ("CN" is its name to show).
/// Thread-safe.
/// \ingroup platform
class VELPLATFORM_API C_ECUData
{
public:
    /// A closed ECU without values.
    C_ECUData() = default;
    /// Copies the open state and the values.
    C_ECUData(const C_ECUData& other);
    /// Copies the open state and the values.
    C_ECUData& operator=(const C_ECUData& other);
    virtual ~C_ECUData() = default;

    /// Non-zero when open, that is, while the session talks to the ECU.
    int isOpen() const;
    /// The value of key, or an empty text.
    std::string getEcuData(const std::string& key) const;

    /// Opens (non-zero) or closes (0) the ECU.
    void setOpen(int open);
    /// Stores value under key.
    void setEcuData(const std::string& key, const std::string& value);

private:
    mutable std::mutex m_mutex;
    int m_iOpen = 0;
    std::map<std::string, std::string> m_mData;
};
