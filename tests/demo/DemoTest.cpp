// The workshop demo, run unattended as a process; its trace file is read
// back with a real XML parser.
#include "support/CommandRunner.h"

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

int Count(xmlDocPtr document, const char* xpath)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(document),
                                                                           &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context.get()), &xmlXPathFreeObject);
    if (!result || !result->nodesetval)
        return 0;
    return result->nodesetval->nodeNr;
}

std::string Text(xmlDocPtr document, const char* xpath)
{
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(document),
                                                                           &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context.get()), &xmlXPathFreeObject);
    if (!result)
        return "<no result>";
    xmlChar* text = xmlXPathCastToString(result.get());
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

TEST(Demo, RunsTheWholeSessionUnattended)
{
    Poco::TemporaryFile output;
    const velcore_test::CommandResult run = velcore_test::RunCommand(VELCORE_DEMO, {"--output", output.path()});
    ASSERT_EQ(run.m_iStatus, 0) << run.m_sOut << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("== Summary =="), std::string::npos);
    EXPECT_NE(run.m_sOut.find("quit:          confirmed"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("closed by the release"), std::string::npos) << run.m_sOut;

    const std::string tracePath = Poco::Path(Poco::Path(output.path() + "/"), "workshop-trace.xml").toString();
    ASSERT_TRUE(Poco::File(tracePath).exists());
    EXPECT_NE(run.m_sOut.find(tracePath), std::string::npos) << "the summary tells where the trace is";

    Document document(xmlReadFile(tracePath.c_str(), nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    ASSERT_NE(document, nullptr) << "the trace file is well-formed XML";
    EXPECT_EQ(Count(document.get(), "/WorkshopTrace/Record[@kind='Header']/Header"), 2);
    // Four screens and two measurements, each written once.
    EXPECT_EQ(Count(document.get(), "/WorkshopTrace/Record[@kind='Content.Cells']/Cell"), 6);
    EXPECT_EQ(Text(document.get(), "/WorkshopTrace/Record[@kind='Content.Cells'][1]/Cell/File"), "brake_service.xml");
    // Roles Brakes and Brakes\ABS, each with a start and an end record.
    EXPECT_EQ(Count(document.get(), "//Role/RoleStart"), 2);
    EXPECT_EQ(Count(document.get(), "//Role/RoleEnd"), 2);
    EXPECT_EQ(Text(document.get(), "(//Role[RoleStart])[2]/Value"), "Brakes\\ABS");
    // The customer's name holds markup characters: it must arrive as text.
    EXPECT_EQ(Text(document.get(), "(//Header)[1]/CustomerName"), "M&M \"Garage\" <Lyon>");
    EXPECT_EQ(Text(document.get(), "(//Header)[1]/Language"), "en-GB");
    EXPECT_EQ(Text(document.get(), "(//Header)[1]/EndDateAndTime"), "") << "activation has no end date";
    EXPECT_NE(Text(document.get(), "(//Header)[2]/EndDateAndTime"), "") << "deactivation has one";
}

} // namespace
