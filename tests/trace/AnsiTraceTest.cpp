// SPDX-License-Identifier: BSL-1.0
// Role records and trace headers built from Windows-1252 text, parsed back
// with libxml2, under the "C" and a UTF-8 locale.
#include "RoleRecords.h"
#include "TraceXml.h"

#include "support/TestApplication.h"

#include <velcore/C_RoleManager.h>
#include <velcore/C_TraceHeader.h>

#include <VelCtxt/C_GlobalContext.h>

#include <gtest/gtest.h>

namespace {

using velcore_test::RoleRecords;
using velcore_test::TraceXml;

// "Müller €" and "Prüfung", as the host holds them and as UTF-8.
const std::string kNameAnsi = "M\xFCller \x80";
// The euro sign is the single byte 0x80 in Windows-1252 but three bytes in UTF-8, so a plain byte
// copy could not satisfy the comparisons below.
const std::string kNameUtf8 = "M\xC3\xBCller \xE2\x82\xAC";
// The literal is split because a hex escape takes as many hex digits as follow: joined up, \xFC
// would also swallow the "f" of "fung".
const std::string kCheckAnsi = "Pr\xFC" "fung";
const std::string kCheckUtf8 = "Pr\xC3\xBC" "fung";

TEST(AnsiTrace, RoleRecordsKeepTheCharacters)
{
    // Must exist before the first StackRole, since its constructor enables the trace category and
    // installs the sink that collects the records.
    RoleRecords records;
    C_RoleManager& roles = C_RoleManager::GetInstance();
    C_ApplicationData app;
    roles.StackRole("S1", app, kNameAnsi, kCheckAnsi);
    roles.SetFunctionStatus("S1", app, kCheckAnsi);
    roles.UnstackRole("S1", app);
    const std::vector<S_TraceRecord> written = records.Records();
    // Stops the test here if a record is missing, because the lines below index entries 0 (start)
    // and 1 (end).
    ASSERT_EQ(written.size(), 2u);
    const TraceXml start(written[0].m_sContent);
    ASSERT_TRUE(start.WellFormed()) << written[0].m_sContent;
    EXPECT_EQ(start.Text("Value"), kNameUtf8);
    EXPECT_EQ(start.Text("RoleStart/Description"), kCheckUtf8);
    const TraceXml end(written[1].m_sContent);
    ASSERT_TRUE(end.WellFormed()) << written[1].m_sContent;
    EXPECT_EQ(end.Text("Value"), kNameUtf8);
    EXPECT_EQ(end.Text("RoleEnd/Status"), kCheckUtf8);
}

TEST(AnsiTrace, TraceHeaderKeepsTheCharacters)
{
    velcore_test::TestApplication::Get();
    C_GlobalContext global;
    // The version goes through the application data and the customer fields through the vehicle
    // data, so both sources are checked for conversion.
    global.GetApplicationData().setAppData("VERSION", "5.2 \x80", "");
    global.GetVehicleData().setVehData("CustomerName", kNameAnsi);
    global.GetVehicleData().setVehData("CustomerAddress", kCheckAnsi);
    std::string text;
    C_TraceHeader().buildForDeactivation(global, text);
    const TraceXml xml(text);
    ASSERT_TRUE(xml.WellFormed()) << text;
    EXPECT_EQ(xml.Text("SwVersion"), "5.2 \xE2\x82\xAC");
    EXPECT_EQ(xml.Text("CustomerName"), kNameUtf8);
    EXPECT_EQ(xml.Text("CustomerAddress"), kCheckUtf8);
}

} // namespace
