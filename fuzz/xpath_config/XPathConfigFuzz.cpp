// Arbitrary XML documents and XPath texts through load and every read and
// set of C_FileConfig. Input: the XPath expression, a line feed, then the
// document.
#include <velcore/C_FileConfig.h>

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <libxml/xmlerror.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_sPath;

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlSetGenericErrorFunc(nullptr, Silent);
    xmlSetStructuredErrorFunc(nullptr, SilentStructured);
    // The messages are still formatted; they only go nowhere.
    Poco::AutoPtr<Poco::NullChannel> channel(new Poco::NullChannel());
    Poco::Logger::root().setChannel(channel);
    Poco::Logger::setChannel("", channel);
    // In memory where the system offers it: the file is rewritten for every input.
    const std::string directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_sPath = directory + "/xpath_config_fuzz." + std::to_string(getpid()) + ".xml";
    std::atexit([] { std::remove(g_sPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string xpath = input.substr(0, split);
    const std::string document = split == std::string::npos ? std::string() : input.substr(split + 1);
    std::ofstream(g_sPath, std::ios::binary | std::ios::trunc) << document;

    C_FileConfig& config = C_FileConfig::GetInstance();
    if (!config.load(g_sPath))
        return 0;
    std::string text;
    int integer = 0;
    double number = 0;
    bool flag = false;
    std::vector<std::string> values;
    config.GetData(xpath, text);
    config.GetANSIData(xpath, text);
    config.GetIntData(xpath, integer);
    config.GetDoubleData(xpath, number);
    config.GetBoolData(xpath, flag);
    config.GetStringVectorData(xpath, values);
    config.GetANSIStringVectorData(xpath, values);
    config.GetCount(xpath, integer);
    config.SetData(xpath, text);
    config.SetANSIData(xpath, "caf\xE9 & <x>");
    config.GetStringVectorData(xpath, values);
    return 0;
}
