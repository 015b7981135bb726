#pragma once
#include <VelPlatformExport.h>

#include <map>
#include <mutex>
#include <string>

// Data of one ECU: open state and named values ("CN" is its name to show).
// Thread-safe.
class VELPLATFORM_API C_ECUData
{
public:
    C_ECUData() = default;
    C_ECUData(const C_ECUData& other);
    C_ECUData& operator=(const C_ECUData& other);
    virtual ~C_ECUData() = default;

    // Non-zero when open.
    int isOpen() const;
    // The value of key, or an empty text.
    std::string getEcuData(const std::string& key) const;

    void setOpen(int open);
    void setEcuData(const std::string& key, const std::string& value);

private:
    mutable std::mutex m_mutex;
    int m_iOpen = 0;
    std::map<std::string, std::string> m_mData;
};
