// SPDX-License-Identifier: BSL-1.0
// Builds trace headers whose language comes from arbitrary INI files and
// keys. Checks: the call returns normally; the header is well-formed XML
// with the root Header, or the caller's text stays as it was (a value that
// XML cannot hold); the Language field is there exactly when the INI file
// gives the key a value (read here with Poco's INI configuration, as the
// host would, after the expansion of the key the host configures), and a
// value of printable ASCII arrives unchanged.
//
// Input: the key (section.key) up to the first line feed, then the INI text.
// The file is an in-memory file named through /proc/self/fd.
#include <velcore/C_TraceHeader.h>

#include <VelCtxt/C_GlobalContext.h>

#include "common/FuzzSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Util/Application.h>
#include <Poco/Util/IniFileConfiguration.h>
#include <Poco/Util/MapConfiguration.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The host application whose configuration names the language file.
class HostApplication : public Poco::Util::Application
{
public:
    HostApplication() : m_pSettings(new Poco::Util::MapConfiguration()) { config().add(m_pSettings, 0, true); }
    Poco::Util::MapConfiguration& Settings() { return *m_pSettings; }

protected:
    int main(const std::vector<std::string>&) override { return EXIT_OK; }

private:
    Poco::AutoPtr<Poco::Util::MapConfiguration> m_pSettings;
};

HostApplication* g_pApplication = nullptr;
C_GlobalContext* g_pGlobal = nullptr;
int g_iFile = -1;
std::string g_sFileName;

// What the INI text gives the key that the host's configuration names (its
// value expanded, as the library reads it), as Poco's INI configuration
// reads it; empty when there is no key, it gives nothing, or either cannot
// be read.
std::string Expected(const std::string& text)
{
    try
    {
        const std::string key = g_pApplication->config().getString("COMMON_DATA.DATA_LANGUAGE_LOCATION", "");
        if (key.empty())
            return std::string();
        std::istringstream stream(text);
        Poco::AutoPtr<Poco::Util::IniFileConfiguration> ini(new Poco::Util::IniFileConfiguration());
        ini->load(stream);
        return ini->getString(key, "");
    }
    catch (const Poco::Exception&)
    {
        return std::string();
    }
}

bool IsPrintableAscii(const std::string& text)
{
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

struct XmlFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

void NoXmlMessages(void*, const char*, ...) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velcore_fuzz::SilenceLoggers();
    xmlSetGenericErrorFunc(nullptr, &NoXmlMessages);
    g_pApplication = new HostApplication();
    g_pGlobal = new C_GlobalContext();
    g_iFile = memfd_create("language.ini", MFD_CLOEXEC);
    Check(g_iFile >= 0);
    g_sFileName = "/proc/self/fd/" + std::to_string(g_iFile);
    g_pApplication->Settings().setString("COMMON_DATA.DATA_LANGUAGE_FILE", g_sFileName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [key, text] = velcore_fuzz::SplitFirstLine(data, size);
    Check(ftruncate(g_iFile, 0) == 0);
    Check(pwrite(g_iFile, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    g_pApplication->Settings().setString("COMMON_DATA.DATA_LANGUAGE_LOCATION", key);

    C_TraceHeader header;
    const std::string untouched = "untouched";
    std::string xml = untouched;
    header.buildForDeactivation(*g_pGlobal, xml);
    if (xml == untouched)
        return 0; // a value that XML cannot hold: the caller's text stays

    std::unique_ptr<xmlDoc, XmlFree> document(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "header.xml", nullptr, XML_PARSE_NONET));
    Check(document != nullptr);
    const xmlNode* root = xmlDocGetRootElement(document.get());
    Check(root && std::string(reinterpret_cast<const char*>(root->name)) == "Header");
    const xmlNode* language = nullptr;
    for (const xmlNode* node = root->children; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == "Language")
            language = node;

    const std::string expected = Expected(text);
    Check((language != nullptr) == !expected.empty());
    if (language && IsPrintableAscii(expected))
    {
        xmlChar* content = xmlNodeGetContent(language);
        Check(content && expected == reinterpret_cast<const char*>(content));
        xmlFree(content);
    }
    return 0;
}
