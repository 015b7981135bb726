// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_TagCell.h>

#include "support/ContextFixture.h"

#include <LtXmlLib5/LtXmlLib5.h>
#include <VelTraceMngr/C_TraceManager.h>
#include <XMLTraceGen/CCell.h>
#include <win32/win32.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Tests C_TagCell as a tag with sons, as a holder of notifications and as a source of trace
// records. ResultCell supplies the FillCellTrace override, which adds one parameter to the trace,
// so the tests can follow a cell's own data from log to the XML in the record. The ownership tests
// delete cells through each base and delete copies in either order, with CountedTag counting the
// destructions. CellTrace routes the records into a vector for as long as the fixture lives.
class ResultCell : public C_TagCell
{
public:
    ResultCell(const C_ExecutionEnvironment& env, const std::string& name, std::wstring result)
        : C_TagCell(env, name), m_sResult(std::move(result))
    {
    }
    void FillCellTrace(CSmartPtr<XMLTraceGen::CCell>& cell) override { cell->AddParam(L"Result", m_sResult); }

private:
    std::wstring m_sResult;
};

C_NextMove JumpTo(int column, int line)
{
    C_NextMove move;
    move.SetNextMove(E_TAGCELL_NEXTMOVE_JUMPTO);
    move.SetDestColumn(column);
    move.SetDestLine(line);
    move.SetFileName("chart.xml", "REPO");
    return move;
}

TEST(TagCell, IsACellWithANextMoveAndNotifications)
{
    velcore_test::Contexts contexts;
    ResultCell cell(contexts.env, "CELL", L"ok");
    EXPECT_EQ(cell.GetTagType(), VELX_TAGTYPE_CELL);
    EXPECT_EQ(cell.GetNextMove().GetNextMove(), E_TAGCELL_NEXTMOVE_NONE);
    EXPECT_TRUE(cell.getNotifs().empty());
    for (bool flag : {false, true})
    {
        bool held = flag;
        // The flag is passed as a variable and checked for both starting values, because the call
        // must return false without changing it.
        EXPECT_FALSE(cell.MustOverwriteNode(held));
        EXPECT_EQ(held, flag);
    }

    cell.SetNextMove(JumpTo(4, 9));
    // Feeding the cell its own move must change nothing; the checks below still expect column 4
    // and the file name.
    cell.SetNextMove(cell.GetNextMove());
    EXPECT_EQ(cell.GetNextMove().GetDestColumn(), 4);
    EXPECT_EQ(cell.GetNextMove().GetFileName(), "chart.xml");
    cell.getNotifs().emplace_back("n", "v");
    // A null notification must be tolerated and add no entry: the copy made below still has
    // exactly one.
    cell.HandleNotification(nullptr);

    ResultCell copy(cell);
    EXPECT_EQ(copy.GetTagName(), "CELL");
    EXPECT_EQ(copy.GetTagType(), VELX_TAGTYPE_CELL);
    EXPECT_EQ(copy.GetNextMove().GetDestLine(), 9);
    ASSERT_EQ(copy.getNotifs().size(), 1u);
    EXPECT_EQ(copy.getNotifs()[0].GetValue(), "v");
    // The copy must refer to the very same session object, so addresses are compared and not
    // contents.
    EXPECT_EQ(&copy.GetExecEnv().GetSessionContext(), &contexts.session);
}

TEST(TagCell, EitherBaseDeletesTheWholeCell)
{
    velcore_test::Contexts contexts;
    // The sons and the notification vector must go with the cell whichever
    // base the pointer has (the sanitizer run reports a leak or a bad free).
    auto* viaTag = new ResultCell(contexts.env, "A", L"x");
    // The cell takes over the son, so the test never deletes it itself.
    viaTag->push_back(new ResultCell(contexts.env, "SON", L"y"));
    C_Tag* tag = viaTag;
    delete tag;

    auto* viaNotifiable = new ResultCell(contexts.env, "B", L"x");
    // A name of 100 characters is too long for the usual in-place string buffers and needs heap
    // memory, so skipping the vector's destructor would show up as a leak.
    viaNotifiable->getNotifs().emplace_back(std::string(100, 'n'), "v");
    viaNotifiable->push_back(new ResultCell(contexts.env, "SON", L"y"));
    C_TagNotifiable* notifiable = viaNotifiable;
    // The pointer to this base may differ from the address of the whole cell, so the delete is
    // right only through a virtual destructor.
    delete notifiable;
}

// A tag that counts its deaths.
class CountedTag : public C_Tag
{
public:
    CountedTag(const C_ExecutionEnvironment& env, const std::string& name, int& deaths)
        : C_Tag(env, name), m_rDeaths(deaths)
    {
    }
    // The counter belongs to the test and is held by reference, so it must outlive the tags that
    // refer to it.
    ~CountedTag() override { ++m_rDeaths; }

private:
    int& m_rDeaths;
};

// A copied cell shares its sons with its source: each son dies once, with
// the last of the two, whichever goes first.
TEST(TagCell, ACopyAndItsSourceShareTheSonsInEitherOrder)
{
    velcore_test::Contexts contexts;
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source first" : "copy first");
        int deaths = 0;
        auto* cell = new ResultCell(contexts.env, "CELL", L"ok");
        auto* son = new CountedTag(contexts.env, "SON", deaths);
        son->push_back(new CountedTag(contexts.env, "GRANDSON", deaths));
        cell->push_back(son);
        cell->push_back(new CountedTag(contexts.env, "SECOND", deaths));
        auto* copy = new ResultCell(*cell);
        // Pointer equality proves that the copy holds the same son and not a clone, which the
        // death counts below rely on.
        ASSERT_EQ(copy->GetPSonX(1u), son);

        delete (sourceFirst ? cell : copy);
        // Deleting one of the two must destroy no son, because the other still uses them.
        EXPECT_EQ(deaths, 0);
        ResultCell* left = sourceFirst ? copy : cell;
        EXPECT_EQ(left->GetPSon("SECOND"), left->GetPSonX(2u));
        EXPECT_EQ(left->GetPSonX(1u)->GetPSonX(1u)->GetTagName(), "GRANDSON");
        delete left;
        // Son, grandson and second son give 3. A lower count would be a leak, a higher one a
        // double delete.
        EXPECT_EQ(deaths, 3);
    }
}

class CellTrace : public ::testing::Test
{
protected:
    CellTrace()
    {
        C_TraceManager& manager = C_TraceManager::GetInstance();
        manager.SetCategoryEnabled("Content.Cells", true);
        // The sink captures this fixture while the manager is a singleton that outlives it, so the
        // destructor must remove the sink before the records vector is gone.
        manager.SetTraceSink([this](const S_TraceRecord& record) { records.push_back(record); });
    }
    ~CellTrace() override
    {
        C_TraceManager::GetInstance().SetTraceSink(nullptr);
        C_TraceManager::GetInstance().SetCategoryEnabled("Content.Cells", false);
    }

    static std::string Child(Poco::XML::Element* element, const std::string& name)
    {
        Poco::XML::Element* child = element->getChildElement(name);
        // The marker keeps a missing element apart from one that is present but empty.
        return child ? child->innerText() : "<absent>";
    }

    velcore_test::Contexts contexts;
    std::vector<S_TraceRecord> records;
};

TEST_F(CellTrace, LogWritesOneCellRecordWithTheCellsOwnData)
{
    ResultCell cell(contexts.env, "CELL", L"passed");
    // The two readings enclose the call, so the record's time can be checked without knowing its
    // exact value.
    const ULONGLONG before = GetTickCount();
    cell.log("D:\\charts\\r\xE9glage.xml", "S1", 17, -3, 42);
    const ULONGLONG after = GetTickCount();

    ASSERT_EQ(records.size(), 1u);
    const S_TraceRecord& record = records[0];
    EXPECT_EQ(record.m_sCategory, "Content.Cells");
    EXPECT_EQ(record.m_eLevel, E_TRACE_LEVEL_1);
    EXPECT_EQ(record.m_sSession, "S1");
    EXPECT_TRUE(record.m_bFlag);

    Poco::XML::DOMParser parser;
    // The AutoPtr owns the parsed document and must stay alive while the elements below are used,
    // since they belong to it.
    Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(record.m_sContent);
    Poco::XML::Element* root = document->documentElement();
    ASSERT_EQ(root->nodeName(), "Cell");
    // The byte 0xE9 is widened to U+00E9 and then written as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(Child(root, "File"), "D:\\charts\\r\xC3\xA9glage.xml") << "one wide character a byte";
    EXPECT_EQ(Child(root, "Session"), "S1");
    EXPECT_EQ(Child(root, "Id"), "17");
    EXPECT_EQ(Child(root, "Posc"), "-3");
    EXPECT_EQ(Child(root, "Posl"), "42");
    const unsigned long long time = std::strtoull(Child(root, "Time").c_str(), nullptr, 10);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    Poco::XML::Element* param = root->getChildElement("Param");
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->getAttribute("Name"), "Result");
    EXPECT_EQ(param->innerText(), "passed");
}

TEST_F(CellTrace, AnUnwritableRecordThrowsToTheCallerAndSendsNothing)
{
    // XML 1.0 does not allow the character U+0001, so the parameter that this cell adds can't be
    // written.
    ResultCell cell(contexts.env, "CELL", L"bad\x01");
    EXPECT_THROW(cell.log("f.xml", "S1", 1, 0, 0), LtXmlLib5::CLtException);
    // The exception must come before the sink is called, so that no partial record gets out.
    EXPECT_TRUE(records.empty());
}

} // namespace
