// SPDX-License-Identifier: BSL-1.0
// SetData with arbitrary values on arbitrary nodes of C_FileConfigXML, then
// Dump and load again. Input: the node path, a line feed, the value, a line
// feed, then the XML text. Whatever SetData takes, Dump writes a file that
// loads; the path reads back the value set (or, with a predicate that the
// value changes, what it read before the Dump); and a second Dump of the
// reloaded text writes the same bytes. A path Poco cannot parse raises
// Poco::SyntaxException, as the class documents.
#include <velcore/C_FileConfigXML.h>

#include "common/FuzzSupport.h"

#include <Poco/Exception.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

std::string g_sFirst;
std::string g_sSecond;

using velcore_fuzz::Finding;
using velcore_fuzz::ReadFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velcore_fuzz::SilenceLoggers();
    g_sFirst = velcore_fuzz::ScratchFile("dom_set_dump", ".first.xml");
    g_sSecond = velcore_fuzz::ScratchFile("dom_set_dump", ".second.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<velcore_fuzz::Fields> fields = velcore_fuzz::SplitFields(data, size);
    if (!fields)
        return 0;
    const std::string& path = fields->first;
    const std::string& value = fields->second;

    // Only documents that can be written as they were loaded.
    C_FileConfigXML& config = C_FileConfigXML::GetInstance();
    if (!config.load(fields->rest) || !config.Dump(g_sFirst))
        return 0;
    try
    {
        if (!config.SetData(path, value))
            return 0;
    }
    catch (const Poco::SyntaxException&)
    {
        return 0;
    }
    // A path with a predicate may select another node once the value is
    // set; then what it reads in memory must read back from the file.
    std::string inMemory;
    const bool foundInMemory = config.GetData(path, inMemory);
    if (path.find('[') == std::string::npos && (!foundInMemory || inMemory != value))
        Finding("the path does not read the value set");
    if (!config.Dump(g_sFirst))
        Finding("Dump refused what SetData took");
    if (!config.load(ReadFile(g_sFirst)))
        Finding("the dumped file does not load");
    std::string read;
    if (config.GetData(path, read) != foundInMemory || read != inMemory)
        Finding("the path does not read back from the file what it read in memory");
    if (!config.Dump(g_sSecond))
        Finding("the reloaded document cannot be dumped");
    if (ReadFile(g_sFirst) != ReadFile(g_sSecond))
        Finding("a second dump differs from the first");
    return 0;
}
