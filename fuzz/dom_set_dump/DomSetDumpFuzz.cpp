// SetData with arbitrary values on arbitrary nodes of C_FileConfigXML, then
// Dump and load again. Input: the node path, a line feed, the value, a line
// feed, then the XML text. Whatever SetData takes, Dump writes a file that
// loads; the path reads back the value set (or, with a predicate that the
// value changes, what it read before the Dump); and a second Dump of the
// reloaded text writes the same bytes. A path Poco cannot parse raises
// Poco::SyntaxException, as the class documents.
#include <velcore/C_FileConfigXML.h>

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/NullChannel.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_sFirst;
std::string g_sSecond;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Poco::AutoPtr<Poco::NullChannel> channel(new Poco::NullChannel());
    Poco::Logger::root().setChannel(channel);
    Poco::Logger::setChannel("", channel);
    const std::string directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string stem = directory + "/dom_set_dump_fuzz." + std::to_string(getpid());
    g_sFirst = stem + ".first.xml";
    g_sSecond = stem + ".second.xml";
    std::atexit([] {
        std::remove(g_sFirst.c_str());
        std::remove(g_sSecond.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\n');
    if (first == std::string::npos)
        return 0;
    const std::size_t second = input.find('\n', first + 1);
    if (second == std::string::npos)
        return 0;
    const std::string path = input.substr(0, first);
    const std::string value = input.substr(first + 1, second - first - 1);

    // Only documents that can be written as they were loaded.
    C_FileConfigXML& config = C_FileConfigXML::GetInstance();
    if (!config.load(input.substr(second + 1)) || !config.Dump(g_sFirst))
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
