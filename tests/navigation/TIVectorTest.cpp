/*
 * Checks who deletes the elements of a TIVector, which takes raw pointers and shares ownership
 * among its copies. Counted adds one to an int of the test when it dies, so each test compares
 * deaths with what should be gone at that point. Vectors are destroyed or emptied in chosen
 * orders, and a shared element must survive until its last holder lets go. The counters are held
 * by reference and must outlive the vectors.
 */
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
    // Gives Derived a member of its own to release, which happens just when deletion through a
    // Counted pointer reaches the derived destructor.
    std::string m_sPayload = std::string(64, 'p');
};

TEST(TIVector, DestroysEveryNonNullElementThroughItsVirtualDestructor)
{
    int deaths = 0;
    {
        // The argument reserves room and adds no elements.
        TIVector<Counted> vector(8);
        EXPECT_GE(vector.capacity(), 8u);
        vector.push_back(new Counted(deaths));
        vector.push_back(nullptr);
        vector.push_back(new Derived(deaths));
    }
    // Three pointers were pushed, one of them null, so two deaths are due.
    EXPECT_EQ(deaths, 2);
}

TEST(TIVector, DestroyAllEmptiesAndCanBeRepeated)
{
    int deaths = 0;
    TIVector<Counted> vector;
    vector.push_back(new Counted(deaths));
    vector.DestroyAll();
    EXPECT_TRUE(vector.empty());
    // The vector is already empty, so the count must stay at 1.
    vector.DestroyAll();
    EXPECT_EQ(deaths, 1);
}

// A vector, a copy and an assigned vector share their elements: each
// element dies once, with the last of them to go, in any order.
TEST(TIVector, CopiesShareOwnershipInAnyOrder)
{
    // Each row lists indexes into the vectors array below: 0 is the source, 1 the copy, 2 the
    // assigned vector. Each of them is the last to go in one row.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const auto& order : orders)
    {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
        int deaths = 0;
        // A separate counter shows that the assignment itself releases the old element, apart from
        // the shared ones.
        int ownDeaths = 0;
        auto* source = new TIVector<Counted>();
        source->push_back(new Counted(deaths));
        source->push_back(new Derived(deaths));
        auto* copy = new TIVector<Counted>(*source);
        auto* assigned = new TIVector<Counted>();
        assigned->push_back(new Counted(ownDeaths));
        *assigned = *copy;
        EXPECT_EQ(ownDeaths, 1) << "the assigned vector let go of its own element";
        ASSERT_EQ(assigned->size(), 2u);
        EXPECT_EQ((*assigned)[1], (*source)[1]);

        TIVector<Counted>* vectors[] = {source, copy, assigned};
        delete vectors[order[0]];
        delete vectors[order[1]];
        EXPECT_EQ(deaths, 0) << "the last one still holds them";
        delete vectors[order[2]];
        EXPECT_EQ(deaths, 2);
    }
}

// What only one vector of a group holds dies with it; DestroyAll keeps what
// another still holds.
TEST(TIVector, ElementsAddedAfterTheCopyBelongToTheirVector)
{
    int deaths = 0;
    int sourceOnly = 0;
    int copyOnly = 0;
    TIVector<Counted> source;
    source.push_back(new Counted(deaths));
    {
        TIVector<Counted> copy(source);
        source.push_back(new Counted(sourceOnly));
        copy.push_back(new Counted(copyOnly));
        // The copy's own element dies at once, while the shared one lives on because the source
        // still holds it.
        copy.DestroyAll();
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(copyOnly, 1);
        EXPECT_EQ(deaths, 0);
        // A raw pointer that the source already owns joins the sharing again, so the end of this
        // block must not delete it.
        copy.push_back(source[0]);
    }
    EXPECT_EQ(deaths, 0);
    source.DestroyAll();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(sourceOnly, 1);
}

} // namespace
