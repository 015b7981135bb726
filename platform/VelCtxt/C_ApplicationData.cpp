// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_ApplicationData.h>

// Stores application values and banner records in maps guarded by a single mutex. Every method
// locks it for its whole body and hands results out as copies, so no caller holds a reference into
// the maps. Because the mutex is not recursive, a method here must not call another locking one
// while it holds the lock.
std::string C_ApplicationData::getAppData(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mValues.find(key);
    return it == m_mValues.end() ? std::string() : it->second;
}

// Value, session and write count change under one lock, so the three maps hold the same keys. A
// new key starts at count 0 and stands at 1 after its first write; writing the same value again
// still counts.
void C_ApplicationData::setAppData(const std::string& key, const std::string& value, const std::string& sessionName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mValues[key] = value;
    m_mSessions[key] = sessionName;
    ++m_mWriteCounts[key];
}

bool C_ApplicationData::UpdateBannerData(const std::string& key, const std::string& name, const std::string& value,
                                         const C_ViewData& view, const std::string& sessionName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The view name comes first in the pair, so the same entry key may exist once in each view.
    m_mBanner[{view.getName(), key}] = S_BannerRecord{name, value, sessionName};
    return true;
}

bool C_ApplicationData::DeleteBannerData(const std::string& key, const C_ViewData& view)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mBanner.erase({view.getName(), key}) != 0;
}

bool C_ApplicationData::HasAppData(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tells a key stored with an empty text from one never written; getAppData returns an empty
    // text for both.
    return m_mValues.count(key) != 0;
}

std::string C_ApplicationData::GetAppDataSession(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mSessions.find(key);
    return it == m_mSessions.end() ? std::string() : it->second;
}

std::size_t C_ApplicationData::GetWriteCount(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mWriteCounts.find(key);
    return it == m_mWriteCounts.end() ? 0 : it->second;
}

bool C_ApplicationData::GetBannerData(const std::string& viewName, const std::string& key,
                                      S_BannerRecord& record) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mBanner.find({viewName, key});
    if (it == m_mBanner.end())
        return false;
    record = it->second;
    return true;
}

std::vector<std::string> C_ApplicationData::GetBannerKeys(const std::string& viewName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> keys;
    // The map sorts by view name, then by entry key, so the matches come out in key order although
    // the records of all views are walked.
    for (const auto& entry : m_mBanner)
        if (entry.first.first == viewName)
            keys.push_back(entry.first.second);
    return keys;
}

std::size_t C_ApplicationData::GetBannerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mBanner.size();
}
