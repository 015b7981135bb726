// SPDX-License-Identifier: BSL-1.0
#include "RoleRecords.h"
#include "TraceXml.h"

#include <velcore/C_RoleManager.h>

#include <VelCtxt/C_ApplicationData.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using velcore_test::RoleRecords;
using velcore_test::TraceXml;

// The role manager is one instance shared by the whole process, whereas app is new for each test.
// Members are destroyed in reverse order, so records goes last; its destructor empties the shared
// stacks for S1 and S2 and sets both path flags back to true. A test may therefore leave entries
// behind, but only under those two session names.
class RoleManagerTest : public ::testing::Test
{
protected:
    // Role_, RoleDescr_ and FunctionStatus_ of a session.
    std::vector<std::string> RoleKeys(const std::string& session) const
    {
        return {app.getAppData("Role_" + session), app.getAppData("RoleDescr_" + session),
                app.getAppData("FunctionStatus_" + session)};
    }
    std::vector<std::string> CategoryKeys(const std::string& session) const
    {
        return {app.getAppData("Category_" + session), app.getAppData("CategoryDescr_" + session)};
    }
    std::vector<std::string> PreviousCategoryKeys(const std::string& session) const
    {
        return {app.getAppData("PreviousCategory_" + session), app.getAppData("PreviousCategoryDescr_" + session)};
    }
    // FindLastRole gives the end iterator for a session without entries. Both iterators are
    // fetched anew on each call because stacking or unstacking can invalidate older ones.
    bool HasRoleEntry(const std::string& session) { return roles.FindLastRole(session) != RoleRecords::EndOfRoles(); }

    RoleRecords records;
    C_RoleManager& roles = C_RoleManager::GetInstance();
    C_ApplicationData app;
};

// Checks one role record: its trace envelope and its XML.
void ExpectRoleRecord(const S_TraceRecord& record, const std::string& session, const std::string& value,
                      const char* part, const std::string& partField, const std::string& partValue)
{
    // The first four checks cover the envelope that travels beside the XML. The session is in both
    // places and must agree.
    EXPECT_EQ(record.m_sCategory, "Content.Role");
    EXPECT_EQ(record.m_eLevel, E_TRACE_LEVEL_1);
    EXPECT_EQ(record.m_sSession, session);
    EXPECT_TRUE(record.m_bFlag);
    const TraceXml xml(record.m_sContent);
    // A failed ASSERT leaves this helper only, so the calling test goes on to its next record.
    ASSERT_TRUE(xml.WellFormed()) << record.m_sContent;
    EXPECT_EQ(xml.RootName(), "Role");
    EXPECT_EQ(xml.Text("Session"), session);
    EXPECT_EQ(xml.Text("Value"), value);
    const std::optional<std::string> time = xml.Text("Time");
    ASSERT_TRUE(time.has_value());
    // Checked separately because the digit search below also finds nothing in an empty string.
    EXPECT_FALSE(time->empty());
    EXPECT_EQ(time->find_first_not_of("0123456789"), std::string::npos) << *time;
    // Builds a path such as "RoleStart/Description". An absent element gives nullopt, which
    // differs from an empty partValue, so an expected "" still demands that the element exists.
    EXPECT_EQ(xml.Text(std::string(part) + "/" + partField), partValue) << record.m_sContent;
    // A record describes either a start or an end, so the opposite element must be absent
    // altogether.
    const char* other = std::string(part) == "RoleStart" ? "RoleEnd" : "RoleStart";
    EXPECT_EQ(xml.Text(other), std::nullopt);
}

TEST_F(RoleManagerTest, StackRolePublishesPathsAndWritesStartRecords)
{
    // This is write 1 of the status key; the count of 2 below is this one plus the emptying done
    // by StackRole.
    app.setAppData("FunctionStatus_S1", "stale", "S1");

    roles.StackRole("S1", app, "Diag", "d1");
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"Diag", "d1", ""}));
    EXPECT_EQ(app.GetAppDataSession("Role_S1"), "S1");
    EXPECT_EQ(app.GetWriteCount("FunctionStatus_S1"), 2u) << "a differing status is emptied";

    // The path is the previous role, a backslash and the new role, while the description is
    // replaced rather than joined: "Diag" and "Test" give "Diag\Test" with just "d2".
    roles.StackRole("S1", app, "Test", "d2");
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"Diag\\Test", "d2", ""}));
    EXPECT_EQ(app.GetWriteCount("FunctionStatus_S1"), 2u) << "an empty status is not written again";

    // With the flag off the new role stands alone, although two entries of the session still lie
    // beneath it.
    roles.SetShowPreviousRoles(false);
    roles.StackRole("S1", app, "Solo", "d2");
    EXPECT_EQ(app.getAppData("Role_S1"), "Solo");
    // The two writes are "d1" and "d2"; the third StackRole brings "d2" again and adds none.
    EXPECT_EQ(app.GetWriteCount("RoleDescr_S1"), 2u) << "an unchanged description is not written";

    const std::vector<S_TraceRecord> written = records.Records();
    ASSERT_EQ(written.size(), 3u);
    ExpectRoleRecord(written[0], "S1", "Diag", "RoleStart", "Description", "d1");
    ExpectRoleRecord(written[1], "S1", "Diag\\Test", "RoleStart", "Description", "d2");
    ExpectRoleRecord(written[2], "S1", "Solo", "RoleStart", "Description", "d2");
}

TEST_F(RoleManagerTest, StartRecordWithoutDescriptionHasNone)
{
    roles.StackRole("S1", app, "Diag", "");
    ASSERT_EQ(records.Records().size(), 1u);
    const TraceXml xml(records.Records()[0].m_sContent);
    ASSERT_TRUE(xml.WellFormed());
    EXPECT_TRUE(xml.Text("RoleStart").has_value());
    // nullopt means that the element is left out, not written empty. The end record treats an
    // empty status differently and keeps its element.
    EXPECT_EQ(xml.Text("RoleStart/Description"), std::nullopt);
}

TEST_F(RoleManagerTest, UnstackRoleWritesEndRecordAndRestoresTheSessionsKeys)
{
    roles.StackRole("S1", app, "Diag", "d1");
    roles.SetFunctionStatus("S1", app, "OK");
    roles.StackRole("S1", app, "Test", "d2");
    roles.SetFunctionStatus("S1", app, "FAILED");
    // The status belongs to the newest published entry, so "FAILED" goes to "Test" and leaves the
    // "OK" stored with "Diag" for the restore below.
    EXPECT_EQ(roles.FindNonEmptyRole("S1")->m_sFunctionStatus, "FAILED");

    roles.UnstackRole("S1", app);
    // All three keys come back from the entry that is now on top, including the status it was
    // given before "Test" was stacked.
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"Diag", "d1", "OK"}));

    // The last entry of the whole stack: the keys keep the ended role's values.
    roles.UnstackRole("S1", app);
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"Diag", "d1", "OK"}));
    EXPECT_FALSE(HasRoleEntry("S1"));

    const std::vector<S_TraceRecord> written = records.Records();
    ASSERT_EQ(written.size(), 4u);
    // The end record carries the full path and the status of the role being removed, not the
    // values restored afterwards.
    ExpectRoleRecord(written[2], "S1", "Diag\\Test", "RoleEnd", "Status", "FAILED");
    ExpectRoleRecord(written[3], "S1", "Diag", "RoleEnd", "Status", "OK");

    roles.UnstackRole("S1", app);
    EXPECT_EQ(records.Records().size(), 4u) << "no entry left: nothing happens";
}

TEST_F(RoleManagerTest, EndRecordAlwaysCarriesTheStatus)
{
    roles.StackRole("S1", app, "Diag", "d1");
    roles.UnstackRole("S1", app);
    ASSERT_EQ(records.Records().size(), 2u);
    // The expected "" requires a Status element that is present and empty; a missing one would
    // fail.
    ExpectRoleRecord(records.Records()[1], "S1", "Diag", "RoleEnd", "Status", "");
}

TEST_F(RoleManagerTest, OtherSessionsEntriesMakeTheLastUnstackEmptyTheKeys)
{
    // S2 has entries below and above the one of S1. Removing the S1 entry therefore takes it out
    // of the middle of the shared stack and leaves the stack non-empty.
    roles.StackRole("S2", app, "Other", "o");
    roles.StackRole("S1", app, "Diag", "d1");
    roles.SetFunctionStatus("S1", app, "OK");
    roles.StackRole("S2", app, "Deeper", "o2");

    roles.UnstackRole("S1", app);
    // The keys are emptied because other entries remain on the stack. When the removed entry was
    // the last one of all sessions, the keys keep their values instead.
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(RoleKeys("S2"), (std::vector<std::string>{"Other\\Deeper", "o2", ""}));
    EXPECT_TRUE(HasRoleEntry("S2"));

    // Role_S1 is already "" here. The role stacked next has an empty name and writes no key, and
    // its removal finds nothing to empty, so the count must stay the same.
    const std::size_t writes = app.GetWriteCount("Role_S1");
    roles.StackRole("S1", app, "", "x");
    roles.UnstackRole("S1", app);
    EXPECT_EQ(app.GetWriteCount("Role_S1"), writes) << "an empty key is not emptied again";
}

TEST_F(RoleManagerTest, UnpublishedRoleWritesNothingButIsRestoredFrom)
{
    roles.StackRole("S1", app, "Diag", "d1");
    roles.SetFunctionStatus("S1", app, "OK");
    const std::size_t roleWrites = app.GetWriteCount("Role_S1");
    const std::size_t descrWrites = app.GetWriteCount("RoleDescr_S1");

    // An empty role name makes the entry unpublished: it is stacked with its description, but
    // writes no keys and no start record.
    roles.StackRole("S1", app, "", "hidden");
    EXPECT_EQ(app.GetWriteCount("Role_S1"), roleWrites);
    EXPECT_EQ(app.GetWriteCount("RoleDescr_S1"), descrWrites);
    EXPECT_EQ(records.Records().size(), 1u);
    // FindLastRole sees the hidden entry, while FindNonEmptyRole skips it and gives the published
    // one below.
    EXPECT_EQ((*roles.FindLastRole("S1"))->m_sDescription, "hidden");
    EXPECT_FALSE((*roles.FindLastRole("S1"))->m_bPublished);
    EXPECT_EQ(roles.FindNonEmptyRole("S1")->m_sRole, "Diag");

    // A published role over the hidden one extends the published path.
    roles.StackRole("S1", app, "Test", "d2");
    EXPECT_EQ(app.getAppData("Role_S1"), "Diag\\Test");

    // Its removal publishes the newest remaining entry, the hidden one.
    roles.UnstackRole("S1", app);
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"", "hidden", ""}));

    // The hidden entry ends without a record and hands the keys back.
    roles.UnstackRole("S1", app);
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"Diag", "d1", "OK"}));
    // Four entries began or ended around the hidden role, but its own start and end add nothing.
    // "Diag" is still stacked and has no end record yet.
    EXPECT_EQ(records.Records().size(), 3u) << "start Diag, start Test, end Test";
}

TEST_F(RoleManagerTest, FunctionStatusNeedsAPublishedRoleOfTheSession)
{
    // Tried first with no entry at all, then with a hidden entry of S1 under a published one of
    // S2. In neither case may the status be stored, nor may it land on the role of S2.
    roles.SetFunctionStatus("S1", app, "OK");
    roles.StackRole("S1", app, "", "hidden");
    roles.StackRole("S2", app, "Other", "o");
    roles.SetFunctionStatus("S1", app, "OK");
    // Stricter than comparing with "": the key must not have been created at all.
    EXPECT_FALSE(app.HasAppData("FunctionStatus_S1"));
    EXPECT_EQ(roles.FindNonEmptyRole("S1"), nullptr);
    EXPECT_EQ(roles.FindNonEmptyRole("S2")->m_sFunctionStatus, "");

    roles.SetFunctionStatus("S2", app, "DONE");
    EXPECT_EQ(app.getAppData("FunctionStatus_S2"), "DONE");
    EXPECT_EQ(roles.FindNonEmptyRole("S2")->m_sFunctionStatus, "DONE");
    roles.SetFunctionStatus("S2", app, "DONE");
    // Stacking "Other" finds the status already empty and writes nothing, the first "DONE" is the
    // one write, and the second matches the stored value.
    EXPECT_EQ(app.GetWriteCount("FunctionStatus_S2"), 1u) << "neither the unchanged empty status nor the repeat";
}

TEST_F(RoleManagerTest, MarkupInValuesArrivesAsText)
{
    // The values hold the five characters that XML escapes. The parser undoes the escaping, so
    // equality with the raw strings shows that they were escaped exactly once.
    const std::string role = "R&D <\"main\">";
    const std::string description = "Tom's & Jerry's <b>";
    roles.StackRole("S1", app, role, description);
    roles.SetFunctionStatus("S1", app, "a<b & c>'d'");
    roles.UnstackRole("S1", app);
    const std::vector<S_TraceRecord> written = records.Records();
    ASSERT_EQ(written.size(), 2u);
    ExpectRoleRecord(written[0], "S1", role, "RoleStart", "Description", description);
    ExpectRoleRecord(written[1], "S1", role, "RoleEnd", "Status", "a<b & c>'d'");
}

TEST_F(RoleManagerTest, SerialisationFailurePrintsTheErrorAndTracesWhatWasBuilt)
{
    // Standard output is byte-oriented, as in any host that printed before.
    ASSERT_LT(std::fwide(stdout, -1), 0);
    // Capturing begins before the first StackRole, because the error is printed while the start
    // record is being built.
    testing::internal::CaptureStdout();
    roles.StackRole("S1", app, "Bad\x01role", "d1");
    roles.UnstackRole("S1", app);
    const std::string printed = testing::internal::GetCapturedStdout();

    // One line comes from the start record and one from the end record. The character U+0001 is
    // not allowed in XML 1.0, even as a character reference.
    EXPECT_EQ(printed, "Error - Invalid XML character U+0001 in Value\n"
                       "Error - Invalid XML character U+0001 in Value\n");
    const std::vector<S_TraceRecord> written = records.Records();
    ASSERT_EQ(written.size(), 2u);
    // The record is still delivered with its envelope, so the count stays at two; just the content
    // is empty.
    EXPECT_EQ(written[0].m_sContent, "");
    EXPECT_EQ(written[1].m_sContent, "");
    EXPECT_EQ(app.getAppData("Role_S1"), "Bad\x01role") << "the keys do not depend on the trace";
}

TEST_F(RoleManagerTest, DisabledRoleTraceSkipsTheRecordsOnly)
{
    // Undoes what the fixture's records member switched on. The next test's fixture enables the
    // category again.
    C_TraceManager::GetInstance().SetCategoryEnabled("Content.Role", false);
    roles.StackRole("S1", app, "Diag", "d1");
    // A direct call obeys the category switch too, not just the one made through StackRole.
    roles.TraceRoleStart("S1", app);
    roles.UnstackRole("S1", app);
    EXPECT_TRUE(records.Records().empty());
    // The keys are maintained without the trace: after the last entry of the stack has gone they
    // keep the ended role's values, as they do with tracing on.
    EXPECT_EQ(RoleKeys("S1"), (std::vector<std::string>{"Diag", "d1", ""}));
}

TEST_F(RoleManagerTest, StackTypeJoinsTypesAndExtendsThePath)
{
    // Types given in one call are joined with "$", and their descriptions likewise. A later call
    // extends the path with a backslash: "A$B" and then "C" give "A$B\C", while the description is
    // simply replaced.
    roles.StackType("S1", app, {"A", "B"}, {"x", "y"});
    EXPECT_EQ(CategoryKeys("S1"), (std::vector<std::string>{"A$B", "x$y"}));
    roles.StackType("S1", app, {"C"}, {"z"});
    EXPECT_EQ(CategoryKeys("S1"), (std::vector<std::string>{"A$B\\C", "z"}));
    // With the flag off "D$E" starts a new path. The empty description list empties the
    // description key.
    roles.SetShowPreviousCategories(false);
    roles.StackType("S1", app, {"D", "E"}, {});
    EXPECT_EQ(CategoryKeys("S1"), (std::vector<std::string>{"D$E", ""}));
    EXPECT_EQ(roles.GetLastCategory("S1")->m_sCategory, "D$E");

    const std::size_t writes = app.GetWriteCount("Category_S1");
    // An empty type list makes an unpublished entry, even though a description is given. The entry
    // keeps "ignored" for itself and the session's keys stay as they were.
    roles.StackType("S1", app, {}, {"ignored"});
    EXPECT_EQ(app.GetWriteCount("Category_S1"), writes);
    EXPECT_EQ(app.getAppData("CategoryDescr_S1"), "");
    EXPECT_FALSE(roles.GetLastCategory("S1")->m_bPublished);
    EXPECT_EQ(roles.GetLastCategory("S1")->m_sDescription, "ignored");
    EXPECT_TRUE(records.Records().empty()) << "categories write no trace record";
}

TEST_F(RoleManagerTest, UnstackTypeWritesThePreviousKeysAndRestores)
{
    roles.StackType("S1", app, {"A", "B"}, {"x", "y"});
    roles.StackType("S1", app, {"C"}, {"z"});

    roles.UnstackType("S1", app);
    // The "Previous" keys receive the full path of the entry just removed, and the current keys go
    // back to the entry below it.
    EXPECT_EQ(PreviousCategoryKeys("S1"), (std::vector<std::string>{"A$B\\C", "z"}));
    EXPECT_EQ(CategoryKeys("S1"), (std::vector<std::string>{"A$B", "x$y"}));

    // The last entry of the whole stack: the keys stay.
    roles.UnstackType("S1", app);
    EXPECT_EQ(PreviousCategoryKeys("S1"), (std::vector<std::string>{"A$B", "x$y"}));
    EXPECT_EQ(CategoryKeys("S1"), (std::vector<std::string>{"A$B", "x$y"}));
    EXPECT_EQ(roles.GetLastCategory("S1"), nullptr);

    // The same values again: the "Previous" keys are written anyway.
    roles.SetShowPreviousCategories(false);
    roles.StackType("S1", app, {"A", "B"}, {"x", "y"});
    roles.UnstackType("S1", app);
    // Three published entries have been unstacked so far, giving one write each. The third wrote
    // the same "A$B" as the second, so these keys are not compared before writing.
    EXPECT_EQ(app.GetWriteCount("PreviousCategory_S1"), 3u);
    EXPECT_EQ(app.GetWriteCount("PreviousCategoryDescr_S1"), 3u);

    // An unpublished entry writes neither.
    roles.StackType("S1", app, {}, {"d"});
    roles.UnstackType("S1", app);
    EXPECT_EQ(app.GetWriteCount("PreviousCategory_S1"), 3u);
}

TEST_F(RoleManagerTest, OtherSessionsCategoriesMakeTheLastUnstackEmptyTheKeys)
{
    // The entry of S2 keeps the shared stack non-empty, which is what makes the removal of the S1
    // entry empty its keys rather than keep them.
    roles.StackType("S2", app, {"Q"}, {"q"});
    roles.StackType("S1", app, {"A"}, {"x"});
    roles.UnstackType("S1", app);
    EXPECT_EQ(CategoryKeys("S1"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(PreviousCategoryKeys("S1"), (std::vector<std::string>{"A", "x"}));
    EXPECT_EQ(CategoryKeys("S2"), (std::vector<std::string>{"Q", "q"}));
    // S1 has no entry left, so this must not pop the topmost entry, which belongs to S2.
    roles.UnstackType("S1", app);
    EXPECT_EQ(roles.GetLastCategory("S2")->m_sCategory, "Q") << "no entry of S1: nothing happens";
}

TEST_F(RoleManagerTest, CopiesOwnTheirRecords)
{
    roles.StackRole("S1", app, "Diag", "d1");
    roles.StackType("S1", app, {"A"}, {"x"});
    {
        C_RoleManager copy(roles);
        // The copy gets its own data, so its unstacking cannot alter the keys in app.
        C_ApplicationData copyData;
        // Empties the copy while the original keeps its entries. The stacks hold pointers, so a
        // copy that shared them would drag the original along.
        copy.UnstackRole("S1", copyData);
        copy.UnstackType("S1", copyData);
        EXPECT_EQ(copy.FindNonEmptyRole("S1"), nullptr);
        EXPECT_EQ(copy.GetLastCategory("S1"), nullptr);

        C_RoleManager assigned(copy);
        // Assigns filled stacks over a manager whose stacks are empty.
        assigned = roles;
        EXPECT_EQ(assigned.FindNonEmptyRole("S1")->m_sRole, "Diag");
        // Compares addresses, not values: equal contents must lie in separate objects.
        EXPECT_NE(assigned.FindNonEmptyRole("S1"), roles.FindNonEmptyRole("S1"));
    }
    // Read after the block has ended, so the destruction of copy and assigned must have left these
    // entries intact.
    ASSERT_NE(roles.FindNonEmptyRole("S1"), nullptr);
    EXPECT_EQ(roles.FindNonEmptyRole("S1")->m_sRole, "Diag");
    EXPECT_EQ(roles.GetLastCategory("S1")->m_sCategory, "A");
}

} // namespace
