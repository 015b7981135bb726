// SPDX-License-Identifier: BSL-1.0
// Arbitrary XML texts and node paths through load and every read and set
// of C_FileConfigXML. Input: the node path, a line feed, then the XML text.
// A path that Poco cannot parse raises Poco::SyntaxException, as the class
// documents; anything else escaping is a finding.
#include <velcore/C_FileConfigXML.h>

#include "common/FuzzSupport.h"

#include <Poco/Exception.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velcore_fuzz::SilenceLoggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [path, text] = velcore_fuzz::SplitFirstLine(data, size);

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
