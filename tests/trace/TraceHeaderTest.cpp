// SPDX-License-Identifier: BSL-1.0
#include "TraceXml.h"

#include "support/CapturingChannel.h"
#include "support/TestApplication.h"

#include <velcore/C_TraceHeader.h>

#include <VelCtxt/C_GlobalContext.h>
#include <VelTraceMngr/C_TraceManager.h>

#include <Poco/File.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using velcore_test::TraceXml;

// These four fields appear in the header whatever the setting and even when no other data is
// filled in.
const std::vector<std::string> kDateFields = {"DateAndTime", "StartDateAndTime", "EndDateAndTime", "TimeZone"};

// Every test starts from the dates and the setting given in SetUp, because the trace manager is
// one shared instance and keeps values from earlier tests. The context and the header builder are
// new for each test.
class TraceHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        velcore_test::TestApplication::Get();
        m_pLog = velcore_test::CapturingChannel::Install();
        trace.SetCompleteHeader(0);
        trace.SetTraceStartDate("2026-03-01T08:00:00Z");
        trace.SetTraceFixedStartDate("2026-03-01T07:59:00Z");
        trace.SetTraceFixedEndDate("2026-03-01T09:30:00Z");
        trace.SetTimeZone("+01:00");
        // The directory carries the name of the running test, so tests of this fixture do not see
        // each other's files.
        m_sDir = std::string(VELCORE_TEST_BINARY_DIR) + "/trace_header_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Poco::File(m_sDir).createDirectories();
    }
    void TearDown() override
    {
        // Clears the language configuration, which belongs to the shared application and would
        // otherwise reach the next test.
        velcore_test::TestApplication::Get().Clear();
        trace.SetCompleteHeader(0);
        trace.SetTraceFixedStartDate("");
        trace.SetTraceFixedEndDate("");
        // The argument true removes the directory together with its contents.
        Poco::File(m_sDir).remove(true);
    }

    // A file of the test's own directory holding text.
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_sDir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // An empty argument leaves its key unset rather than set to "", which lets the tests cover a
    // missing key. It does not remove a value set earlier.
    void ConfigureLanguage(const std::string& file, const std::string& location)
    {
        if (!file.empty())
            velcore_test::TestApplication::Get().Set("COMMON_DATA.DATA_LANGUAGE_FILE", file);
        if (!location.empty())
            velcore_test::TestApplication::Get().Set("COMMON_DATA.DATA_LANGUAGE_LOCATION", location);
    }
    TraceXml Deactivation()
    {
        std::string text;
        header.buildForDeactivation(global, text);
        TraceXml xml(text);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one.
        EXPECT_TRUE(xml.WellFormed()) << text;
        EXPECT_EQ(xml.RootName(), "Header");
        return xml;
    }

    C_TraceManager& trace = C_TraceManager::GetInstance();
    C_GlobalContext global;
    C_TraceHeader header;
    velcore_test::CapturingChannel::Ptr m_pLog;
    std::string m_sDir;
};

TEST_F(TraceHeaderTest, EmptyDataFollowsTheCompleteSetting)
{
    // The order counts, since the list is compared with the child elements in sequence.
    // VCIFwVersion and Language are not among the 21 names: they are absent without data even from
    // a complete header.
    const std::vector<std::string> complete = {
        "DateAndTime", "StartDateAndTime", "EndDateAndTime", "TimeZone", "HwSerialNb", "SwVersion", "UserGroupId",
        "UserId", "VCISerialNb", "VCIType", "VehBrand", "VehModel", "VehIntName", "VIN", "VehRegNb", "CustomerName",
        "CustomerAddress", "VehKm", "GeographicalZone", "WorkshopType", "Misc"};
    std::vector<std::string> partial = kDateFields;
    partial.push_back("SwVersion");

    // Just the value 1 asks for the complete header; 2 and -1 behave like 0.
    const struct
    {
        int setting;
        const std::vector<std::string>& fields;
    } cases[] = {{1, complete}, {0, partial}, {2, partial}, {-1, partial}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        trace.SetCompleteHeader(c.setting);
        const TraceXml xml = Deactivation();
        EXPECT_EQ(xml.ChildNames(), c.fields);
        // SwVersion is written even when empty, which makes the partial header five fields: the
        // four date fields and this one.
        EXPECT_EQ(xml.Text("SwVersion"), "");
        if (c.setting == 1)
        {
            // Without a serial number the complete header shows the number 0, while the partial
            // one leaves the field out.
            EXPECT_EQ(xml.Text("HwSerialNb"), "0");
            for (const char* field : {"UserGroupId", "UserId", "VIN", "GeographicalZone", "WorkshopType", "Misc"})
                EXPECT_EQ(xml.Text(field), "") << field;
        }
    }
    // A language that is not configured is an ordinary case and logs nothing.
    EXPECT_TRUE(m_pLog->Texts().empty());
}

TEST_F(TraceHeaderTest, OnlyActivationRestartsTheStartDateAndItLeavesTheEndEmpty)
{
    // DateAndTime follows this date, while the start and end fields take the fixed dates from
    // SetUp. The distinct values reveal any mix-up.
    trace.SetTraceStartDate("2000-01-01T00:00:00Z");
    TraceXml closing = Deactivation();
    EXPECT_EQ(closing.Text("DateAndTime"), "2000-01-01T00:00:00Z");
    EXPECT_EQ(closing.Text("StartDateAndTime"), "2026-03-01T07:59:00Z");
    EXPECT_EQ(closing.Text("EndDateAndTime"), "2026-03-01T09:30:00Z");
    EXPECT_EQ(closing.Text("TimeZone"), "+01:00");
    std::string date;
    trace.GetTraceStartDate(date);
    // Building the closing header must leave the manager's start date alone.
    EXPECT_EQ(date, "2000-01-01T00:00:00Z");

    std::string text;
    header.buildForActivation(global, text);
    const TraceXml opening(text);
    ASSERT_TRUE(opening.WellFormed()) << text;
    trace.GetTraceStartDate(date);
    // Activation has replaced the date by a new one. Its value is not known in advance, so the
    // header is compared with what the manager now holds.
    EXPECT_NE(date, "2000-01-01T00:00:00Z");
    EXPECT_EQ(opening.Text("DateAndTime"), date);
    EXPECT_EQ(opening.Text("StartDateAndTime"), "2026-03-01T07:59:00Z");
    // A fixed end date is set in SetUp, so the empty field shows that activation ignores it. An
    // absent element would fail, being nullopt.
    EXPECT_EQ(opening.Text("EndDateAndTime"), "") << "set, and empty";
}

TEST_F(TraceHeaderTest, FilledDataReachesItsFieldsAsText)
{
    C_ApplicationData& app = global.GetApplicationData();
    app.setAppData("VERSION", "5.2.1", "");
    app.setAppData("VCI_SERIAL", "VCI-0042", "");
    app.setAppData("VCI_TYPE", "USB", "");
    app.setAppData("VCI_FW_VERSION", "3.1", "");
    C_VehicleData& vehicle = global.GetVehicleData();
    const std::vector<std::pair<std::string, std::string>> vehicleData = {
        {"BrandName", "Brand"},
        {"CommercialName", "Model <X>"},
        {"InternalName", "ZR20"},
        {"VIN", "XK9TEST"},
        {"LicensePlate", "AB-123-CD"},
        {"CustomerName", "Dupont & \"Fils\" <SARL>"},
        {"CustomerAddress", "1 rue de l'Arc, <b>&amp;</b>"},
        {"KM", "120000"}};
    for (const auto& entry : vehicleData)
        vehicle.setVehData(entry.first, entry.second);
    global.SetHwSerialNb(1234);
    // WriteFile runs first, as an argument, so the file exists by the time its path is configured.
    ConfigureLanguage(WriteFile("lang.ini", "[LANG]\nCODE = fr_FR\n"), "LANG.CODE");

    // Fields that have data must read the same in a partial and in a complete header.
    for (int setting : {0, 1})
    {
        SCOPED_TRACE(setting);
        trace.SetCompleteHeader(setting);
        const TraceXml xml = Deactivation();
        EXPECT_EQ(xml.Text("HwSerialNb"), "1234");
        EXPECT_EQ(xml.Text("SwVersion"), "5.2.1");
        EXPECT_EQ(xml.Text("VCISerialNb"), "VCI-0042");
        EXPECT_EQ(xml.Text("VCIType"), "USB");
        EXPECT_EQ(xml.Text("VCIFwVersion"), "3.1");
        EXPECT_EQ(xml.Text("VehBrand"), "Brand");
        EXPECT_EQ(xml.Text("VehModel"), "Model <X>");
        EXPECT_EQ(xml.Text("VehIntName"), "ZR20");
        EXPECT_EQ(xml.Text("VIN"), "XK9TEST");
        EXPECT_EQ(xml.Text("VehRegNb"), "AB-123-CD");
        EXPECT_EQ(xml.Text("CustomerName"), "Dupont & \"Fils\" <SARL>");
        // The source text itself contains "&amp;", which must come back as those five characters.
        // Escaping that skipped it would give a bare "&" after parsing.
        EXPECT_EQ(xml.Text("CustomerAddress"), "1 rue de l'Arc, <b>&amp;</b>");
        EXPECT_EQ(xml.Text("VehKm"), "120000");
        EXPECT_EQ(xml.Text("Language"), "fr_FR");
        // The 23 are the 21 fields of an empty complete header plus VCIFwVersion and Language. The
        // partial header lacks the five without data: UserGroupId, UserId, GeographicalZone,
        // WorkshopType and Misc, so 23 - 5 = 18.
        EXPECT_EQ(xml.ChildNames().size(), setting == 1 ? 23u : 18u);
    }
}

// The vehicle lacks some keys, and the context library leaves the string
// of a missing key as it was: no value is carried over to the next field.
TEST_F(TraceHeaderTest, AMissingVehicleKeyTakesNoValueFromTheKeyBefore)
{
    C_VehicleData& vehicle = global.GetVehicleData();
    // The two keys that are set have missing ones after them in the header: a leftover "Brand"
    // would show up in VehModel, and a leftover "XK9TEST" in VehRegNb.
    vehicle.setVehData("BrandName", "Brand");
    vehicle.setVehData("VIN", "XK9TEST");
    for (int setting : {0, 1})
    {
        SCOPED_TRACE(setting);
        trace.SetCompleteHeader(setting);
        const TraceXml xml = Deactivation();
        EXPECT_EQ(xml.Text("VehBrand"), "Brand");
        EXPECT_EQ(xml.Text("VIN"), "XK9TEST");
        for (const char* field : {"VehModel", "VehIntName", "VehRegNb", "CustomerName", "CustomerAddress", "VehKm"})
        {
            // A missing key gives an empty element in the complete header and no element in the
            // partial one.
            if (setting == 1)
            {
                EXPECT_EQ(xml.Text(field), "") << field;
            }
            else
            {
                EXPECT_FALSE(xml.Text(field).has_value()) << field;
            }
        }
    }
}

TEST_F(TraceHeaderTest, HardwareSerialNumberIsPlainDecimal)
{
    // The two limits cover the full 32-bit range; the magnitude of the lowest value does not fit
    // in a positive int32_t. No grouping or padding may appear. For 0 the expected nullopt means
    // no element, as SetUp chose the partial header.
    const struct
    {
        std::int32_t serial;
        std::optional<std::string> text;
    } cases[] = {{1234, "1234"},
                 {-42, "-42"},
                 {7, "7"},
                 {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
                 {std::numeric_limits<std::int32_t>::max(), "2147483647"},
                 {0, std::nullopt}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.serial);
        global.SetHwSerialNb(c.serial);
        EXPECT_EQ(Deactivation().Text("HwSerialNb"), c.text);
    }
}

TEST_F(TraceHeaderTest, LanguageComesFromTheConfiguredIniFile)
{
    // CODE occurs in two sections, so the section part of the configured location decides between
    // "de_DE" and "xx".
    const std::string good = WriteFile("good.ini", "; comment\n[LANG]\nCODE = de_DE\n[OTHER]\nCODE=xx\n");
    // The explicit length is needed because the text begins with a zero byte, at which a plain C
    // string would end.
    const std::string garbage = WriteFile("garbage.ini", std::string("\0\xff\xfe[LANG\nCODE\n", 13));
    const std::string missing = m_sDir + "/missing.ini";
    const std::string directory = m_sDir + "/a_directory.ini";
    // A path that exists but is no readable file, as opposed to the missing one above.
    Poco::File(directory).createDirectory();

    // A language of nullopt means no Language element, and an empty logged text means no log
    // entry. A key that is absent, a file without usable content and an incomplete configuration
    // stay silent; a file that cannot be opened is logged.
    const struct
    {
        std::string file;
        std::string location;
        std::optional<std::string> language;
        std::string logged;
    } cases[] = {
        {good, "LANG.CODE", "de_DE", ""},
        {good, "OTHER.CODE", "xx", ""},
        {good, "LANG.NONE", std::nullopt, ""},
        {garbage, "LANG.CODE", std::nullopt, ""},
        {good, "", std::nullopt, ""},
        {"", "LANG.CODE", std::nullopt, ""},
        {missing, "LANG.CODE", std::nullopt, "C_TraceHeader::readLanguage failure: File not found: " + missing},
        // Poco words the failure to open a directory as a file by system.
#if defined(_WIN32)
        {directory, "LANG.CODE", std::nullopt, "C_TraceHeader::readLanguage failure: Access to file denied: " + directory},
#else
        {directory, "LANG.CODE", std::nullopt, "C_TraceHeader::readLanguage failure: Cannot read file: " + directory},
#endif
        // A key that refers to itself cannot be expanded: no exception leaves
        // the build.
        {good, "${COMMON_DATA.DATA_LANGUAGE_LOCATION}", std::nullopt,
         "C_TraceHeader::readLanguage failure: Circular reference: Too many property references encountered"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file + " " + c.location);
        // Needed before each case because ConfigureLanguage skips empty arguments: the case with
        // an empty location would otherwise still see "LANG.CODE" from the case before.
        velcore_test::TestApplication::Get().Clear();
        // The log is cleared as well, so that the comparison below sees the messages of this case
        // alone.
        m_pLog->Clear();
        ConfigureLanguage(c.file, c.location);
        const TraceXml xml = Deactivation();
        EXPECT_EQ(xml.Text("Language"), c.language);
        // Compares the whole list, so a failure must be logged exactly once and with this wording.
        EXPECT_EQ(m_pLog->Texts(), c.logged.empty() ? std::vector<std::string>() : std::vector<std::string>{c.logged});
        EXPECT_EQ(xml.Text("SwVersion"), "") << "the header is built either way";
    }
}

TEST_F(TraceHeaderTest, SerialisationFailureLeavesTheCallersTextUnchanged)
{
    // One control character in one field is enough to make the whole header fail.
    global.GetVehicleData().setVehData("CustomerName", "Bad\x01name");
    // Standard output is byte-oriented, as in any host that printed before.
    ASSERT_LT(std::fwide(stdout, -1), 0);
    // A non-empty start value tells "left unchanged" apart from "emptied".
    std::string text = "earlier header";
    testing::internal::CaptureStdout();
    // Both builders are run, and the expected output holds one error line for each.
    header.buildForActivation(global, text);
    header.buildForDeactivation(global, text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error - Invalid XML character U+0001 in CustomerName\n"
                                                      "Error - Invalid XML character U+0001 in CustomerName\n");
    // A failed build does not hand out partial text. Role records differ here: after such a
    // failure they are still traced, with empty content.
    EXPECT_EQ(text, "earlier header");
}

} // namespace
