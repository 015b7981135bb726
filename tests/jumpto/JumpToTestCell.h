// SPDX-License-Identifier: BSL-1.0
#pragma once
// A concrete cell for the jump-to tests, and a check of a cell's next move.
#include <velcore/C_ExecutionEnvironment.h>
#include <velcore/C_NextMove.h>
#include <velcore/C_TagCell.h>

#include <gtest/gtest.h>

#include <string>

namespace jumpto_test {

class TestCell : public C_TagCell
{
public:
    explicit TestCell(const C_ExecutionEnvironment& env) : C_TagCell(env, "cell") {}
    void FillCellTrace(CSmartPtr<XMLTraceGen::CCell>&) override {}
};

inline void ExpectSameMove(const C_NextMove& actual, const C_NextMove& expected)
{
    EXPECT_EQ(actual.GetNextMove(), expected.GetNextMove());
    EXPECT_EQ(actual.GetDestColumn(), expected.GetDestColumn());
    EXPECT_EQ(actual.GetDestLine(), expected.GetDestLine());
    EXPECT_EQ(actual.GetFileName(), expected.GetFileName());
    EXPECT_EQ(actual.GetVirtualRepository(), expected.GetVirtualRepository());
    EXPECT_EQ(actual.GetHistoryItem(), expected.GetHistoryItem());
    EXPECT_EQ(actual.IsCritical(), expected.IsCritical());
}

} // namespace jumpto_test
