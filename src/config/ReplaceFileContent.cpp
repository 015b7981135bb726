#include "config/ReplaceFileContent.h"

#include <Poco/Process.h>

#include <atomic>

namespace velcore {

std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned long> s_ulCounter{0};
    return path + "." + std::to_string(Poco::Process::id()) + "." + std::to_string(++s_ulCounter) + ".tmp";
}

} // namespace velcore
