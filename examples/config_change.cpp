// SPDX-License-Identifier: BSL-1.0
// Reads a workshop station's configuration by XPath and changes one value
// safely: the new value is checked before anything is set, the file is
// replaced only once the new one is written whole (C_FileConfig::Dump), and
// the change is read back from disk.
//
//   velcore-example-config FILE [NEW_VCI_SERIAL]
#include <velcore/C_FileConfig.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A VCI serial is "VCI-" and four digits; anything else is refused before
// the configuration is touched.
bool IsVciSerial(const std::string& text)
{
    if (text.size() != 8 || text.compare(0, 4, "VCI-") != 0)
        return false;
    for (std::size_t i = 4; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "config example: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: %s FILE [NEW_VCI_SERIAL]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    C_FileConfig& config = C_FileConfig::GetInstance();
    if (!config.load(file))
        return Fail("cannot load " + file);

    // A text, a number, a list and a count; each read says whether it found
    // what it was asked for.
    std::string station;
    std::string vci;
    int serial = 0;
    int ecuCount = 0;
    std::vector<std::string> ecus;
    if (!config.GetData("/workshop/station/name", station) || !config.GetIntData("/workshop/station/serial", serial) ||
        !config.GetData("/workshop/vci/serial", vci) ||
        !config.GetStringVectorData("/workshop/ecus/ecu/@name", ecus) || !config.GetCount("/workshop/ecus/ecu", ecuCount))
        return Fail(file + " lacks a station, a VCI or the ECU list");
    std::printf("station '%s' (serial %d), VCI %s, %d ECUs:", station.c_str(), serial, vci.c_str(), ecuCount);
    for (const std::string& ecu : ecus)
        std::printf(" %s", ecu.c_str());
    std::printf("\n");
    if (argc == 2)
        return 0;

    const std::string newSerial = argv[2];
    if (!IsVciSerial(newSerial))
        return Fail("refused: '" + newSerial + "' is not a VCI serial (VCI-nnnn); " + file + " is unchanged");
    // SetData changes the one node selected, in memory only.
    if (!config.SetData("/workshop/vci/serial", newSerial))
        return Fail("the VCI serial is not one node of " + file);
    // Dump writes a temporary file beside the old one and renames it over
    // it: a failed write leaves the old file whole.
    if (!config.Dump(file))
        return Fail("cannot write " + file + "; it is unchanged");

    std::string written;
    if (!config.load(file) || !config.GetData("/workshop/vci/serial", written) || written != newSerial)
        return Fail(file + " does not read back as written");
    std::printf("VCI serial changed from %s to %s\n", vci.c_str(), written.c_str());
    return 0;
}
