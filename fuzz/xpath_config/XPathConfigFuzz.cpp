// SPDX-License-Identifier: BSL-1.0
// Arbitrary XML documents and XPath texts through load and every read and
// set of C_FileConfig. Input: the XPath expression, a line feed, then the
// document.
#include <velcore/C_FileConfig.h>

#include "common/FuzzSupport.h"

#include <libxml/xmlerror.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Set once at start-up and reused: each input overwrites this file, because load takes a path and
// not a buffer.
std::string g_sPath;

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlSetGenericErrorFunc(nullptr, Silent);
    xmlSetStructuredErrorFunc(nullptr, SilentStructured);
    velcore_fuzz::SilenceLoggers();
    g_sPath = velcore_fuzz::ScratchFile("xpath_config", ".xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [xpath, document] = velcore_fuzz::SplitFirstLine(data, size);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load opens it.
    std::ofstream(g_sPath, std::ios::binary | std::ios::trunc) << document;

    C_FileConfig& config = C_FileConfig::GetInstance();
    if (!config.load(g_sPath))
        return 0;
    std::string text;
    int integer = 0;
    double number = 0;
    bool flag = false;
    std::vector<std::string> values;
    // Results are ignored from here on, since an expression may well be invalid or select nothing.
    config.GetData(xpath, text);
    config.GetANSIData(xpath, text);
    config.GetIntData(xpath, integer);
    config.GetDoubleData(xpath, number);
    config.GetBoolData(xpath, flag);
    config.GetStringVectorData(xpath, values);
    config.GetANSIStringVectorData(xpath, values);
    config.GetCount(xpath, integer);
    // Writes back whatever the two string reads left in text, or an empty string if they stored
    // nothing.
    config.SetData(xpath, text);
    // The lone byte E9 is not valid UTF-8, and & and < need escaping in XML.
    config.SetANSIData(xpath, "caf\xE9 & <x>");
    // Reads once more, now from the document after both sets.
    config.GetStringVectorData(xpath, values);
    return 0;
}
