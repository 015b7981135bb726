#include <velcore/TIVector.h>

#include <gtest/gtest.h>

namespace {

struct Counted
{
    explicit Counted(int& deaths) : m_deaths(deaths) {}
    virtual ~Counted() { ++m_deaths; }
    int& m_deaths;
};

struct Derived : Counted
{
    using Counted::Counted;
    std::string m_sPayload = std::string(64, 'p');
};

TEST(TIVector, DestroysEveryNonNullElementThroughItsVirtualDestructor)
{
    int deaths = 0;
    {
        TIVector<Counted> vector(8);
        EXPECT_GE(vector.capacity(), 8u);
        vector.push_back(new Counted(deaths));
        vector.push_back(nullptr);
        vector.push_back(new Derived(deaths));
    }
    EXPECT_EQ(deaths, 2);
}

TEST(TIVector, DestroyAllEmptiesAndCanBeRepeated)
{
    int deaths = 0;
    TIVector<Counted> vector;
    vector.push_back(new Counted(deaths));
    vector.DestroyAll();
    EXPECT_TRUE(vector.empty());
    vector.DestroyAll();
    EXPECT_EQ(deaths, 1);
}

TEST(TIVector, CopySharesThePointers)
{
    int deaths = 0;
    TIVector<Counted> source;
    source.push_back(new Counted(deaths));
    {
        TIVector<Counted> copy(source);
        EXPECT_EQ(copy[0], source[0]);
        copy.clear(); // the copy lets go without deleting
    }
    EXPECT_EQ(deaths, 0);
}

} // namespace
