// SPDX-License-Identifier: BSL-1.0
#include "BannerFixture.h"

#include <velcore/C_BannerManager.h>

#include <VelCtxt/C_CommChannelSwitcher.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using velcore_test::BannerTest;
using velcore_test::Contexts;
using Keys = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Drives the process-wide banner through the fixture's contexts and checks three results: the
// texts it returns, the records it publishes in the application data and the lines it logs.
// Entries come either from an INI file through Configure, without an id, or from AddItemById. A
// record's key is the entry's id or, without one, its position counted from 0, and many
// expectations rest on this. Texts are computed when an entry is read, so a test fills the
// contexts, reads, then looks at Record or GetBannerKeys. The banner outlives each test and each
// loop pass, so tables of cases empty it between rows.
TEST_F(BannerTest, ConfiguredEntriesArePublishedUnderTheirPositions)
{
    // The three entries are a computed type, a text buffer and a type the banner does not know.
    Configure({{"VEHICLE_NAME", ""}, {"TEXTBUFFER", "Buf"}, {"CLOCK", "whatever"}});
    EXPECT_TRUE(banner.IsInitialized());
    // The vehicle is not open here, so its name comes from this global buffer, whereas a
    // TEXTBUFFER entry reads the session's buffer.
    ctx.global.GetData().GetTextBuffer("VehModel").SetText("Roadster");
    ctx.session.GetData().GetTextBuffer("Buf").SetText("hello");

    banner.updateBannerData(ctx.env);
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"0", "1", "2"}));
    EXPECT_EQ(Record("0").m_sName, "VehiculeTypeItem");
    EXPECT_EQ(Record("0").m_sValue, "Roadster");
    EXPECT_EQ(Record("0").m_sSession, "S1");
    // The generated name counts from 0, unlike the INI keys: the entry configured as BANNER_2_TYPE
    // is at position 1.
    EXPECT_EQ(Record("1").m_sName, "BANNER_1_ITEM_MAIN");
    EXPECT_EQ(Record("1").m_sValue, "hello");
    EXPECT_EQ(Record("2").m_sName, "") << "an unknown type is published empty";
    EXPECT_EQ(Record("2").m_sValue, "");
    EXPECT_TRUE(m_pLog->Texts().empty());
}

// GetItemCount also stores the count as an application datum. Two calls at 2 entries make one
// write, and the call at 3 entries brings the writes to 2, so repeated polling does not rewrite an
// unchanged text.
TEST_F(BannerTest, ItemCountIsStoredOnlyWhenItsTextChanges)
{
    Configure({{"VEHICLE_NAME", ""}, {"TEXTBUFFER", "Buf"}});
    EXPECT_EQ(banner.GetItemCount(ctx.env), 2);
    EXPECT_EQ(app().getAppData("BANNER_ITEM_COUNT"), "2");
    EXPECT_EQ(app().GetAppDataSession("BANNER_ITEM_COUNT"), "S1");
    EXPECT_EQ(banner.GetItemCount(ctx.env), 2);
    EXPECT_EQ(app().GetWriteCount("BANNER_ITEM_COUNT"), 1u);

    ASSERT_TRUE(banner.AddItemById("extra", "ECU_NAME", ""));
    EXPECT_EQ(banner.GetItemCount(ctx.env), 3);
    EXPECT_EQ(app().getAppData("BANNER_ITEM_COUNT"), "3");
    EXPECT_EQ(app().GetWriteCount("BANNER_ITEM_COUNT"), 2u);
}

// One row of the producer table: setup fills fresh contexts, type, source and id describe the
// single entry added, and name and value are the texts expected from it. An empty id puts the
// record under key "0".
struct ProducerCase
{
    const char* label;
    std::function<void(Contexts&)> setup;
    std::string type;
    std::string source;
    std::string id;
    std::string name;
    std::string value;
};

// Fresh contexts have a closed vehicle, so the rows that need an open one call this first or use
// it as their whole setup.
void OpenVehicle(Contexts& c)
{
    c.global.GetVehicleData().setOpen(true);
}

// Makes ABS the current ECU of an open vehicle. The "CN" text is set whether or not the ECU data
// is open, so an empty result for closed data comes from the flag and not from a missing text.
void CurrentEcu(Contexts& c, bool ecuOpen)
{
    OpenVehicle(c);
    const C_ECUId abs("ABS");
    C_CommChannelSwitcher::SetCurrentECUId(c.permanent, c.global, abs, "");
    c.global.GetVehicleData().getECUData(abs).setOpen(ecuOpen ? 1 : 0);
    c.global.GetVehicleData().getECUData(abs).setEcuData("CN", "ABS 9.1");
}

// Expected before a serial taken from the VIN, and absent where the entry's source is given
// instead. The escaped pair in the literal is one backslash in the text.
const std::string kSerialPrefix = "@P26-ENGINE@\\+@T";

// The rows for one type follow its order of preference. A vehicle name, for instance, is the
// commercial name of an open vehicle, else the text of VehModel, then VehIntName, then the buffer
// named by the source, else empty. Texts reading "unused" are planted in places that must lose to
// a better one.
TEST_F(BannerTest, ProducersComputeNameAndValueFromTheContexts)
{
    const ProducerCase cases[] = {
        {"open vehicle: commercial name",
         [](Contexts& c) {
             OpenVehicle(c);
             c.global.GetVehicleData().setCommercialName("Tourer");
             c.global.GetData().GetTextBuffer("VehModel").SetText("unused");
         },
         "VEHICLE_NAME", "", "", "VehiculeTypeItem", "Tourer"},
        {"closed vehicle: model buffer",
         [](Contexts& c) {
             // Two texts must lose here: the commercial name, because the vehicle is closed, and
             // VehIntName, because VehModel has a text.
             c.global.GetVehicleData().setCommercialName("unused");
             c.global.GetData().GetTextBuffer("VehModel").SetText("Roadster");
             c.global.GetData().GetTextBuffer("VehIntName").SetText("unused");
         },
         "VEHICLE_NAME", "", "", "VehiculeTypeItem", "Roadster"},
        {"closed vehicle: internal name buffer",
         [](Contexts& c) { c.global.GetData().GetTextBuffer("VehIntName").SetText("X98"); }, "VEHICLE_NAME", "Alt",
         "", "VehiculeTypeItem", "X98"},
        {"closed vehicle: the source's buffer",
         [](Contexts& c) { c.global.GetData().GetTextBuffer("Alt").SetText("Alternative"); }, "VEHICLE_NAME", "Alt",
         "", "VehiculeTypeItem", "Alternative"},
        {"closed vehicle, no buffer text", [](Contexts&) {}, "VEHICLE_NAME", "Alt", "", "VehiculeTypeItem", ""},
        {"serial: leading spaces and zeros go",
         [](Contexts& c) {
             OpenVehicle(c);
             c.global.GetVehicleData().setVehData("VIN", "  00012AB");
         },
         "VEHICLE_SERIAL", "n/a", "", "VehiculeSerialItem", kSerialPrefix + "12AB"},
        {"serial: mixed spaces and zeros",
         [](Contexts& c) {
             OpenVehicle(c);
             // Stripping takes leading spaces and zeros in any mix and stops at the first other
             // character: "0 0 70 0" loses "0 0 " and keeps "70 0", with its later space and zero.
             c.global.GetVehicleData().setVehData("VIN", "0 0 70 0");
         },
         "VEHICLE_SERIAL", "n/a", "", "VehiculeSerialItem", kSerialPrefix + "70 0"},
        {"serial: nothing but zeros",
         [](Contexts& c) {
             OpenVehicle(c);
             // A VIN of zeros alone is still a VIN: it strips to nothing and leaves the bare
             // prefix, whereas the empty VIN of the next row gives the source.
             c.global.GetVehicleData().setVehData("VIN", "000");
         },
         "VEHICLE_SERIAL", "n/a", "", "VehiculeSerialItem", kSerialPrefix},
        {"serial: empty VIN gives the source",
         [](Contexts& c) {
             OpenVehicle(c);
             c.global.GetVehicleData().setVehData("VIN", "");
         },
         "VEHICLE_SERIAL", "n/a", "", "VehiculeSerialItem", "n/a"},
        {"serial: no VIN gives the source", OpenVehicle, "VEHICLE_SERIAL", "n/a", "", "VehiculeSerialItem", "n/a"},
        {"serial: closed vehicle gives the source",
         [](Contexts& c) { c.global.GetVehicleData().setVehData("VIN", "XK9"); }, "VEHICLE_SERIAL", "n/a", "",
         "VehiculeSerialItem", "n/a"},
        {"ECU: open vehicle, current ECU, open ECU data", [](Contexts& c) { CurrentEcu(c, true); }, "ECU_NAME", "",
         "", "UCETypeItem", "ABS 9.1"},
        {"ECU: closed ECU data", [](Contexts& c) { CurrentEcu(c, false); }, "ECU_NAME", "", "", "UCETypeItem", ""},
        {"ECU: closed vehicle",
         [](Contexts& c) {
             // The order matters, since CurrentEcu opens the vehicle. The ECU data stays open, so
             // the closed vehicle alone empties the value.
             CurrentEcu(c, true);
             c.global.GetVehicleData().setOpen(false);
         },
         "ECU_NAME", "", "", "UCETypeItem", ""},
        {"ECU: no current ECU", OpenVehicle, "ECU_NAME", "", "", "UCETypeItem", ""},
        {"package: application datum",
         [](Contexts& c) {
             c.global.GetApplicationData().setAppData("Package", "PKG 1.2", "");
             c.global.GetData().GetTextBuffer("PkgBuf").SetText("unused");
         },
         "PACKAGE_NAME", "PkgBuf", "", "PackageNameItem", "PKG 1.2"},
        {"package: the source's buffer",
         [](Contexts& c) { c.global.GetData().GetTextBuffer("PkgBuf").SetText("PKG from buffer"); }, "PACKAGE_NAME",
         "PkgBuf", "", "PackageNameItem", "PKG from buffer"},
        {"global buffer without id",
         [](Contexts& c) {
             // Both contexts hold a buffer of the same name, so the entry's type alone decides
             // which text is read. Without an id the name is built from position 0.
             c.global.GetData().GetTextBuffer("Shared").SetText("global text");
             c.session.GetData().GetTextBuffer("Shared").SetText("session text");
         },
         "GLOBAL_TEXTBUFFER", "Shared", "", "BANNER_0_ITEM_MAIN", "global text"},
        {"session buffer with id",
         [](Contexts& c) {
             // The same two buffers, now read through the session type; the id given also becomes
             // the published name.
             c.global.GetData().GetTextBuffer("Shared").SetText("global text");
             c.session.GetData().GetTextBuffer("Shared").SetText("session text");
         },
         "TEXTBUFFER", "Shared", "mine", "mine", "session text"},
        {"empty session buffer", [](Contexts&) {}, "TEXTBUFFER", "Missing", "", "BANNER_0_ITEM_MAIN", ""},
    };
    for (const ProducerCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        Contexts contexts;
        // The contexts are new for each row but the banner is shared. An entry left over would
        // push the new one away from position 0, where the checks below look for it.
        ASSERT_TRUE(banner.ClearAll(contexts.env));
        ASSERT_TRUE(banner.AddItemById(c.id, c.type, c.source));
        // Run after the entry is added, which shows that texts are taken from the contexts at the
        // read and not at the adding.
        c.setup(contexts);

        // Filled beforehand so that a producer which leaves a string untouched, rather than
        // emptying it, is noticed.
        std::string name = "stale name";
        std::string value = "stale value";
        banner.GetItemAt(0, name, value, contexts.env);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
        C_ApplicationData::S_BannerRecord record;
        ASSERT_TRUE(contexts.global.GetApplicationData().GetBannerData("MAIN", c.id.empty() ? "0" : c.id, record));
        EXPECT_EQ(record.m_sName, c.name);
        EXPECT_EQ(record.m_sValue, c.value);

        // The same texts without publishing, for the four types that have
        // them; the text-buffer types leave name and value alone.
        const bool buffer = c.type.find("TEXTBUFFER") != std::string::npos;
        name = "kept";
        value = "kept";
        banner.GetItemByTypeAndSrc(c.type, c.source, name, value, contexts.env);
        EXPECT_EQ(name, buffer ? "kept" : c.name);
        EXPECT_EQ(value, buffer ? "kept" : c.value);
        // Still the one record that GetItemAt published: the lookup by type and source has added
        // none.
        EXPECT_EQ(contexts.global.GetApplicationData().GetBannerCount(), 1u);
        banner.ClearAll(contexts.env);
    }
}

// With two entries, 2 is the first index past the end, and the extreme values cover comparisons or
// arithmetic that could overflow. Each must empty both strings. An unknown type at a valid index
// behaves differently, as the second half shows.
TEST_F(BannerTest, GetItemAtOutsideTheListEmptiesAndPublishesNothing)
{
    Configure({{"VEHICLE_NAME", ""}, {"CLOCK", ""}});
    for (int index : {-1, 2, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(index);
        std::string name = "n";
        std::string value = "v";
        banner.GetItemAt(index, name, value, ctx.env);
        EXPECT_EQ(name, "");
        EXPECT_EQ(value, "");
    }
    EXPECT_EQ(app().GetBannerCount(), 0u);

    // An unknown type keeps what the caller passed, and publishes it.
    std::string name = "keep";
    std::string value = "this";
    // updateBannerData publishes this type with empty texts, as the first test shows; here the
    // caller's own strings go into the record.
    banner.GetItemAt(1, name, value, ctx.env);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(value, "this");
    EXPECT_EQ(Record("1").m_sName, "keep");
    EXPECT_EQ(Record("1").m_sValue, "this");
}

// A lookup by id publishes the record under that id. A miss empties both strings and leaves the
// published keys as they were.
TEST_F(BannerTest, GetItemByIdFindsTheEntryOrEmpties)
{
    app().setAppData("Package", "P1", "");
    ASSERT_TRUE(banner.AddItemById("pkg", "PACKAGE_NAME", ""));
    std::string name;
    std::string value;
    banner.GetItemById("pkg", name, value, ctx.env);
    EXPECT_EQ(name, "PackageNameItem");
    EXPECT_EQ(value, "P1");
    EXPECT_EQ(Record("pkg").m_sValue, "P1");

    // Filled again, so that the emptying on a miss can be seen.
    name = "x";
    value = "y";
    banner.GetItemById("nope", name, value, ctx.env);
    EXPECT_EQ(name, "");
    EXPECT_EQ(value, "");
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"pkg"}));
}

// Reads all entries of one type, publishes each under its own key and returns whether there was
// one. With several matches the caller's strings hold a single pair of texts, while each match has
// its record.
TEST_F(BannerTest, GetItemByTypePublishesEveryMatch)
{
    Configure({{"TEXTBUFFER", "Buf"}, {"VEHICLE_SERIAL", "none"}, {"TEXTBUFFER", "Buf2"}});
    // This lookup does not read text buffers, so the text must not turn up: both matching entries
    // publish what the caller passed in.
    ctx.session.GetData().GetTextBuffer("Buf").SetText("never read here");

    std::string name = "caller name";
    std::string value = "caller value";
    EXPECT_TRUE(banner.GetItemByType("TEXTBUFFER", name, value, ctx.env));
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"0", "2"}));
    for (const char* key : {"0", "2"})
    {
        EXPECT_EQ(Record(key).m_sName, "caller name") << key;
        EXPECT_EQ(Record(key).m_sValue, "caller value") << key;
    }

    // There is no VIN, so the serial is the entry's source, "none", and it replaces the caller's
    // texts.
    EXPECT_TRUE(banner.GetItemByType("VEHICLE_SERIAL", name, value, ctx.env));
    EXPECT_EQ(name, "VehiculeSerialItem");
    EXPECT_EQ(value, "none");
    EXPECT_EQ(Record("1").m_sValue, "none");

    // No entry has this type, so nothing is added to the three records "0", "1" and "2" from the
    // calls above.
    EXPECT_FALSE(banner.GetItemByType("PACKAGE_NAME", name, value, ctx.env));
    EXPECT_EQ(app().GetBannerCount(), 3u);
}

// The empty id counts as an id here: it can be added once, and is refused as soon as an entry
// without id exists.
TEST_F(BannerTest, AddItemByIdRefusesAnIdInUse)
{
    EXPECT_TRUE(banner.AddItemById("vin", "VEHICLE_SERIAL", "none"));
    EXPECT_FALSE(banner.AddItemById("vin", "ECU_NAME", ""));
    EXPECT_TRUE(banner.AddItemById("", "ECU_NAME", "")) << "no entry has the empty id yet";
    // Configuring appends to the list and is not held to the duplicate check, so a second entry
    // without id gets in. With "vin" and the one added before, that makes the 3 entries counted
    // below.
    Configure({{"VEHICLE_NAME", ""}});
    EXPECT_FALSE(banner.AddItemById("", "ECU_NAME", ""));
    EXPECT_EQ(banner.GetItemCount(ctx.env), 3);
    EXPECT_EQ(m_pLog->TextsFrom(""), (Lines{"[C_BannerManager::AddItem] Error : Item[vin] already exists",
                                           "[C_BannerManager::AddItem] Error : Item[] already exists"}));
    EXPECT_EQ(app().GetBannerCount(), 0u) << "adding publishes nothing";
}

// An id that reads as a position ("0", "12") would share its published
// record with an entry without id at that position, and removing one would
// delete the other's record. Entries are only appended, so an entry without
// id comes to a position by removals before it, from a later one: the id is
// refused where such an entry sits at its position or after it. Any other id
// is an id, digits or not.
TEST_F(BannerTest, AnIdIsRefusedOnlyWhereAnEntryWithoutIdHasOrMayTakeItsKey)
{
    // Each row builds a list, then tries the refused ids before the accepted ones, because an
    // accepted id appends an entry. After one configured entry only "0" is refused: "00", "-1" and
    // "0x" are not how a position is written, and "1" lies beyond the last entry without id. The
    // twenty nines of the first row exceed a 64-bit integer and must still pass as a plain id.
    const struct
    {
        const char* label;
        std::function<void()> build;
        Lines refused;
        Lines accepted;
    } cases[] = {
        {"an empty list", [] {}, {}, {"7", "42", "2024", "0", "99999999999999999999"}},
        {"one configured entry", [&] { Configure({{"VEHICLE_SERIAL", ""}}); }, {"0"},
         {"1", "12", "00", "-1", "0x", "v0"}},
        // [lead, configured]: the configured entry takes key 0 once lead goes.
        {"an entry with an id, then a configured one",
         [&] {
             ASSERT_TRUE(banner.AddItemById("lead", "VEHICLE_SERIAL", ""));
             Configure({{"VEHICLE_SERIAL", ""}});
         },
         {"0", "1"}, {"2", "3"}},
        // [configured, a, configured]: the second takes key 1 once a goes.
        {"configured entries around an entry with an id",
         [&] {
             // The list gets entries without id at positions 0 and 2. The last of them can move
             // down to any position before it, so 0, 1 and 2 are refused and 3 is free.
             Configure({{"VEHICLE_SERIAL", ""}});
             ASSERT_TRUE(banner.AddItemById("a", "VEHICLE_SERIAL", ""));
             Configure({{"VEHICLE_SERIAL", ""}});
         },
         {"0", "1", "2"}, {"3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        Empty();
        c.build();
        // Emptying a list whose entries have no records logs a line for each, so the log is
        // cleared after the list is built.
        m_pLog->Clear();
        Lines logged;
        for (const std::string& id : c.refused)
        {
            EXPECT_FALSE(banner.AddItemById(id, "VEHICLE_SERIAL", "added")) << id;
            logged.push_back("[C_BannerManager::AddItem] Error : Item[" + id +
                             "] is the key of the entry at that position");
        }
        for (const std::string& id : c.accepted)
            EXPECT_TRUE(banner.AddItemById(id, "VEHICLE_SERIAL", "added")) << id;
        EXPECT_EQ(m_pLog->TextsFrom(""), logged);
    }

    // An accepted id keeps its own record, apart from the position keys.
    Empty();
    Configure({{"VEHICLE_SERIAL", "configured"}});
    // The new entry also lands at position 1, which does no harm: its key comes from its id, and
    // only entries without id use their position.
    ASSERT_TRUE(banner.AddItemById("1", "VEHICLE_SERIAL", "added"));
    banner.updateBannerData(ctx.env);
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"0", "1"}));
    EXPECT_EQ(Record("0").m_sValue, "configured");
    EXPECT_EQ(Record("1").m_sValue, "added");
    EXPECT_TRUE(banner.RemoveItemById("1", ctx.env));
    EXPECT_EQ(Record("0").m_sValue, "configured") << "the configured entry keeps its record";
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"0"}));
}

// A count that is not a number neither throws nor adds an entry: it is
// logged.
TEST_F(BannerTest, ACountThatIsNotANumberAddsNothing)
{
    // The second text is all digits but exceeds the 2147483647 of a 32-bit int, so it is treated
    // like a word. Contrast the next test, where 2147483647 itself is read as a number and only
    // cut to the bound.
    for (const char* count : {"two", "99999999999"})
    {
        SCOPED_TRACE(count);
        m_pLog->Clear();
        // Built directly because Configure takes no count. The file does hold one complete entry,
        // so an item count of 0 shows that the unreadable count keeps it out.
        velcore_test::BannerConfiguration configuration({{"VEHICLE_NAME", ""}}, count);
        EXPECT_NO_THROW(banner.Initialize());
        EXPECT_TRUE(banner.IsInitialized());
        EXPECT_EQ(banner.GetItemCount(ctx.env), 0);
        EXPECT_EQ(m_pLog->TextsFrom(""),
                  Lines{"[C_BannerManager::Initialize] Error : BANNER_ITEM_COUNT[" + std::string(count) +
                        "] is not a number"});
    }
}

// A count above the bound would exhaust the memory: the entries up to the
// bound are configured, and the rest is logged as left out.
TEST_F(BannerTest, ACountAboveTheBoundConfiguresTheEntriesUpToIt)
{
    // One entry more than the bound, so that stopping at 1000 is due to the bound and not to
    // missing keys in the file.
    velcore_test::BannerEntries entries;
    for (int n = 1; n <= 1001; ++n)
        entries.emplace_back("VEHICLE_SERIAL", "entry " + std::to_string(n));
    // The bound itself, which logs nothing, the first count above it and the largest 32-bit int.
    for (const char* count : {"1000", "1001", "2147483647"})
    {
        SCOPED_TRACE(count);
        Empty();
        m_pLog->Clear();
        velcore_test::BannerConfiguration configuration(entries, count);
        EXPECT_NO_THROW(banner.Initialize());
        EXPECT_TRUE(banner.IsInitialized());
        ASSERT_EQ(banner.GetItemCount(ctx.env), 1000);
        // The first and last entries show that none was skipped at either end: index 999 holds
        // "entry 1000". Without a VIN a serial gives its source, which makes the entries
        // distinguishable.
        for (int index : {0, 999})
        {
            std::string name;
            std::string value;
            banner.GetItemAt(index, name, value, ctx.env);
            EXPECT_EQ(value, "entry " + std::to_string(index + 1));
        }
        const Lines logged = std::string(count) == "1000"
                                 ? Lines{}
                                 : Lines{"[C_BannerManager::Initialize] Error : BANNER_ITEM_COUNT[" +
                                         std::string(count) + "] is above 1000 : items after 1000 not configured"};
        EXPECT_EQ(m_pLog->TextsFrom(""), logged);
    }
}

// The result tells whether a published record was deleted, not whether the entry went. An entry
// that was never published leaves the list all the same, yet returns false and logs a line.
TEST_F(BannerTest, RemoveItemByIdOutcomes)
{
    ASSERT_TRUE(banner.AddItemById("shown", "VEHICLE_SERIAL", "none"));
    ASSERT_TRUE(banner.AddItemById("unshown", "ECU_NAME", ""));
    std::string name;
    std::string value;
    // This read publishes the record of "shown"; "unshown" is not read and so has none to delete.
    banner.GetItemById("shown", name, value, ctx.env);

    EXPECT_FALSE(banner.RemoveItemById("ghost", ctx.env));
    EXPECT_FALSE(banner.RemoveItemById("unshown", ctx.env)) << "no record to delete";
    EXPECT_EQ(banner.GetItemCount(ctx.env), 1) << "the entry goes anyway";
    EXPECT_TRUE(banner.RemoveItemById("shown", ctx.env));
    EXPECT_EQ(banner.GetItemCount(ctx.env), 0);
    EXPECT_EQ(app().GetBannerCount(), 0u);
    EXPECT_EQ(m_pLog->TextsFrom(""),
              (Lines{"[C_BannerManager::RemoveItemById] Error while removing item[ghost]  : Not Found",
                     "[C_BannerManager::RemoveItemById] Error while removing item[unshown] from sharedContext"}));
}

// A missing record makes ClearAll return false only for an entry with an id; for an entry without
// one it is logged and the result stays true. The list ends up empty either way.
TEST_F(BannerTest, ClearAllOutcomes)
{
    const char* indexLine = "[C_BannerManager::RemoveItem] Error while removing item at index[%d] from sharedContext";
    auto unpublishedAt = [&](int index) {
        // The filled line stays below 100 characters, and snprintf would cut a longer one at the
        // buffer's end.
        char line[160];
        std::snprintf(line, sizeof line, indexLine, index);
        return std::string(line);
    };
    // The logged lines also fix the order of removal: entries with ids first, then the others from
    // the last position to the first, 2, 1, 0. Going backwards, a removal does not shift the
    // positions of the entries still to go, whose records are keyed by them.
    const struct
    {
        const char* label;
        bool publish;
        std::vector<std::string> ids;
        bool result;
        Lines logged;
    } cases[] = {
        {"configured entries without records", false, {}, true, {unpublishedAt(2), unpublishedAt(1), unpublishedAt(0)}},
        {"configured entries with records", true, {}, true, {}},
        {"entries with ids and records", true, {"a", "b"}, true, {}},
        {"an entry with an id and no record", false, {"a"}, false,
         {"[C_BannerManager::RemoveItemById] Error while removing item[a] from sharedContext", unpublishedAt(2),
          unpublishedAt(1), unpublishedAt(0)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // New contexts hold no records, so whether ClearAll finds any depends on the row's publish
        // flag alone.
        Contexts contexts;
        ASSERT_TRUE(banner.ClearAll(contexts.env));
        Configure({{"VEHICLE_NAME", ""}, {"CLOCK", ""}, {"ECU_NAME", ""}});
        // Added after the three configured entries, which therefore keep positions 0 to 2 as the
        // expected lines assume.
        for (const std::string& id : c.ids)
            ASSERT_TRUE(banner.AddItemById(id, "PACKAGE_NAME", ""));
        if (c.publish)
            banner.updateBannerData(contexts.env);
        // Leaves only the lines of the ClearAll call under test for the comparison.
        m_pLog->Clear();

        EXPECT_EQ(banner.ClearAll(contexts.env), c.result);
        EXPECT_EQ(m_pLog->TextsFrom(""), c.logged);
        EXPECT_EQ(banner.GetItemCount(contexts.env), 0);
        EXPECT_EQ(contexts.global.GetApplicationData().GetBannerCount(), 0u);
    }
}

// Records do not move along with entries. In [lead, configured] the second entry is published as
// "1"; once lead is removed it sits at position 0, and the next update writes it under "0" while
// "1" remains.
TEST_F(BannerTest, PublishedRecordsKeepTheirKeysWhenEntriesMove)
{
    ASSERT_TRUE(banner.AddItemById("lead", "VEHICLE_SERIAL", "lead"));
    Configure({{"VEHICLE_SERIAL", "configured"}});
    banner.updateBannerData(ctx.env);
    // There is no "0", since the entry at that position has an id and is published under it.
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"1", "lead"}));

    ASSERT_TRUE(banner.RemoveItemById("lead", ctx.env));
    banner.updateBannerData(ctx.env);
    EXPECT_EQ(app().GetBannerKeys("MAIN"), (Keys{"0", "1"}));
    EXPECT_EQ(Record("0").m_sValue, "configured");
    EXPECT_EQ(Record("1").m_sValue, "configured") << "the old record stays until removed";
}

} // namespace
