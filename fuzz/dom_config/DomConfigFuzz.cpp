// Arbitrary XML texts and node paths through load and every read and set
// of C_FileConfigXML. Input: the node path, a line feed, then the XML text.
// A path that Poco cannot parse raises Poco::SyntaxException, as the class
// documents; anything else escaping is a finding.
#include <velcore/C_FileConfigXML.h>

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Poco::AutoPtr<Poco::NullChannel> channel(new Poco::NullChannel());
    Poco::Logger::root().setChannel(channel);
    Poco::Logger::setChannel("", channel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string path = input.substr(0, split);
    const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);

    C_FileConfigXML& config = C_FileConfigXML::GetInstance();
    if (!config.load(text))
        return 0;
    std::string value;
    int integer = 0;
    double number = 0;
    bool flag = false;
    std::vector<std::string> values;
    try
    {
        config.GetData(path, value);
        config.GetANSIData(path, value);
        config.GetIntData(path, integer);
        config.GetDoubleData(path, number);
        config.GetBoolData(path, flag);
        config.GetStringVectorData(path, values);
        config.GetANSIStringVectorData(path, values);
        config.GetCount(path, integer);
        config.SetData(path, value);
        config.SetANSIData(path, "caf\xE9 & <x>");
        config.GetStringVectorData(path, values);
    }
    catch (const Poco::SyntaxException&)
    {
    }
    return 0;
}
