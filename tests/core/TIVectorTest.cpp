// SPDX-License-Identifier: BSL-1.0
#include <velcore/TIVector.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An element that counts its deaths by its id. Its memory is reused last
// freed, first taken, so that a new element gets the address of the one
// deleted just before it, as allocators often do.
struct Tracked
{
    // The reference is kept, not a copy, so the deaths vector must outlive each element and have a
    // slot for every id: the index in the destructor is not checked.
    Tracked(std::vector<int>& deaths, int id) : m_rDeaths(deaths), m_iId(id) {}
    // A second death of one element raises its slot to 2, while a leaked element leaves it at 0,
    // so the two mistakes can be told apart. Being virtual, it also lets a Derived be deleted
    // through a Tracked pointer.
    virtual ~Tracked() { ++m_rDeaths[m_iId]; }
    std::vector<int>& m_rDeaths;
    int m_iId;

    // One block size serves Tracked and Derived alike, so a block freed by either can be handed to
    // the other.
    static constexpr std::size_t kBlock = 256;
    // Derived inherits this pair of operators, and size is then the size of Derived. The block
    // list has no lock, so these elements belong on one thread.
    static void* operator new(std::size_t size)
    {
        EXPECT_LE(size, kBlock);
        if (FreeBlocks().empty())
            return ::operator new(kBlock);
        // The list works as a stack: delete A, delete B, and the next new element gets B's
        // address, the one after it A's.
        void* block = FreeBlocks().back();
        FreeBlocks().pop_back();
        return block;
    }
    // The block goes back on the list and never to the heap, which is what makes the reuse of
    // addresses certain rather than a matter of luck.
    static void operator delete(void* block) { FreeBlocks().push_back(block); }
    static std::vector<void*>& FreeBlocks()
    {
        // The list itself is never destroyed, so an element that dies late, even during program
        // exit, can still hand back its block.
        static std::vector<void*>* blocks = new std::vector<void*>();
        return *blocks;
    }
};

// Both classes count in the base destructor, so the count alone does not show whether the derived
// part was destroyed as well.
struct Derived : Tracked
{
    using Tracked::Tracked;
    // 64 characters are too long for the usual in-object string buffers, so the payload lives on
    // the heap and a leak checker reports it if ~Derived is skipped.
    std::string m_sPayload = std::string(64, 'p');
};

// The inner scope ends before the count is compared, so the vector's destructor has already run.
// The null in the middle must be passed over without stopping the elements after it from being
// deleted.
TEST(TIVector, DestroysEveryNonNullElementThroughItsVirtualDestructor)
{
    std::vector<int> deaths(2);
    {
        TIVector<Tracked> vector(8);
        EXPECT_GE(vector.capacity(), 8u);
        vector.push_back(new Tracked(deaths, 0));
        vector.push_back(nullptr);
        vector.push_back(new Derived(deaths, 1));
    }
    EXPECT_EQ(deaths, (std::vector<int>{1, 1}));
}

TEST(TIVector, DestroyAllEmptiesAndCanBeRepeated)
{
    std::vector<int> deaths(1);
    TIVector<Tracked> vector;
    vector.push_back(new Tracked(deaths, 0));
    vector.DestroyAll();
    EXPECT_TRUE(vector.empty());
    // The second call finds an empty vector. The count is read while the vector still lives, so
    // the one death comes from DestroyAll and not from the destructor.
    vector.DestroyAll();
    EXPECT_EQ(deaths[0], 1);
}

// What a caller does with the vectors of a copy group, one step at a time.
enum class Op
{
    Make,        // a = a new empty vector
    Push,        // a: vector; a new element is appended
    Copy,        // a = new vector copied from b
    Assign,      // *a = *b
    AssignEmpty, // *a = TIVector<Tracked>()
    TakeOver,    // the caller takes a's pointers over (it deletes them at the end); a still holds them
    Clear,       // a->clear()
    DestroyAll,  // a->DestroyAll()
    DeleteLast,  // delete a->back(); a->pop_back(): a gives up and deletes an element itself
    Destroy,     // delete a
    Deaths,      // a: the number of deaths so far
};

// For most operations a is an index into the four vectors, but for Deaths it is the expected
// count. Only Copy and Assign read b; the other steps carry a 0 there.
struct Step
{
    Op op;
    int a;
    int b;
};

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
};

// Runs a sequence over up to four vectors (vector 0 exists at the start),
// then destroys what is left and deletes what the caller took over. Every
// element must have died exactly once: none leaked, none deleted twice
// (AddressSanitizer reports a second deletion before the count shows it).
void RunSequence(const Sequence& sequence)
{
    SCOPED_TRACE(sequence.name);
    // Ids count up from 0, so a sequence may push at most 64 elements. Declared before the
    // vectors, the counters outlive them even when the function is left early.
    std::vector<int> deaths(64);
    int made = 0;
    // The slots start out null. Except for vector 0, a slot must be filled by Make or Copy before
    // another step works on its vector.
    std::unique_ptr<TIVector<Tracked>> vectors[4];
    vectors[0].reset(new TIVector<Tracked>());
    std::vector<Tracked*> takenOver;
    auto total = [&deaths] {
        int sum = 0;
        for (int count : deaths)
            sum += count;
        return sum;
    };
    for (std::size_t i = 0; i < sequence.steps.size(); ++i)
    {
        const Step& step = sequence.steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i);
        // This also runs for Deaths, where a is a count, so expected counts must stay within the
        // valid indexes 0 to 3. For Make and Copy the pointer may be null or about to go stale,
        // which is why those cases use the slot itself.
        TIVector<Tracked>* a = vectors[step.a].get();
        switch (step.op)
        {
        case Op::Make:
            vectors[step.a].reset(new TIVector<Tracked>());
            break;
        case Op::Push:
            // Even ids become Tracked and odd ids Derived, so a sequence with two pushes covers
            // both kinds of destructor.
            a->push_back(made % 2 ? new Derived(deaths, made) : new Tracked(deaths, made));
            ++made;
            break;
        case Op::Copy:
            // The copy is built before the slot lets go of its old vector.
            vectors[step.a].reset(new TIVector<Tracked>(*vectors[step.b]));
            EXPECT_EQ(*vectors[step.a], *vectors[step.b]);
            break;
        case Op::Assign:
            *a = *vectors[step.b];
            EXPECT_EQ(*a, *vectors[step.b]);
            break;
        case Op::AssignEmpty:
            *a = TIVector<Tracked>();
            EXPECT_TRUE(a->empty());
            break;
        case Op::TakeOver:
            // Only the pointers are copied. In the sequences an assignment to the same vector
            // follows, so that it forgets them before it is destroyed; otherwise vector and caller
            // would both delete them.
            takenOver.insert(takenOver.end(), a->begin(), a->end());
            break;
        case Op::Clear:
            // While another vector of the group still holds the pointers, clear() deletes nothing
            // and leaves the deletion to that vector.
            a->clear();
            break;
        case Op::DestroyAll:
            a->DestroyAll();
            EXPECT_TRUE(a->empty());
            break;
        case Op::DeleteLast:
            // The pointer must be read and deleted before pop_back() removes it. The one sequence
            // that does this has destroyed the copy first, so no other vector still names the
            // element.
            delete a->back();
            a->pop_back();
            break;
        case Op::Destroy:
            vectors[step.a].reset();
            break;
        case Op::Deaths:
            // This compares a sum, so deaths of {2, 0} would pass for 2 here; the comparison per
            // element at the end catches that.
            EXPECT_EQ(total(), step.a);
            break;
        }
    }
    // The vectors go first, in index order, and slots already emptied are left as they are. Only
    // then does the caller delete its share, so no vector is destroyed while it might look at
    // elements the caller has freed.
    for (auto& vector : vectors)
        vector.reset();
    for (Tracked* element : takenOver)
        delete element;
    // Only the ids handed out are compared: after three pushes the first three slots must read {1,
    // 1, 1}.
    EXPECT_EQ(std::vector<int>(deaths.begin(), deaths.begin() + made), std::vector<int>(made, 1));
}

// The expected counts spell out the ownership rule: the last vector that holds an element deletes
// it. In the sequence with a changed source, vector 1 holds element 0 and vector 2 holds elements
// 0 and 1. Once the source is gone, destroying 2 kills only element 1 (count 1), and destroying 1
// then kills element 0 (count 2).
TEST(TIVector, CopyGroupSequencesDeleteEveryElementOnce)
{
    using O = Op;
    // In the same-address sequence, DestroyAll on the copy frees the block and the next push puts
    // a new element there. Vector 0 then names one address twice, once for the dead element and
    // once for the living one, and must delete it once, giving 2 deaths in total.
    const Sequence sequences[] = {
        {"a copy and its source, the source first",
         {{O::Push, 0, 0}, {O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Destroy, 0, 0}, {O::Deaths, 0, 0},
          {O::Destroy, 1, 0}, {O::Deaths, 2, 0}}},
        {"a copy and its source, the copy first",
         {{O::Push, 0, 0}, {O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Destroy, 1, 0}, {O::Deaths, 0, 0},
          {O::Destroy, 0, 0}, {O::Deaths, 2, 0}}},
        {"a copy of a copy, the middle one first",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Copy, 2, 1}, {O::Destroy, 1, 0}, {O::Destroy, 0, 0},
          {O::Deaths, 0, 0}, {O::Destroy, 2, 0}, {O::Deaths, 1, 0}}},
        {"an assignment deletes nothing the vector held",
         {{O::Push, 0, 0}, {O::Make, 1, 0}, {O::Push, 1, 0}, {O::Push, 1, 0}, {O::TakeOver, 1, 0},
          {O::Assign, 1, 0}, {O::Deaths, 0, 0}, {O::Destroy, 0, 0}, {O::Deaths, 0, 0}}},
        {"assigning an empty vector after the caller took the pointers over",
         {{O::Push, 0, 0}, {O::Push, 0, 0}, {O::TakeOver, 0, 0}, {O::AssignEmpty, 0, 0}, {O::Deaths, 0, 0}}},
        {"assigning an empty vector to a copy leaves the elements to the source",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::AssignEmpty, 1, 0}, {O::Destroy, 1, 0}, {O::Deaths, 0, 0},
          {O::Destroy, 0, 0}, {O::Deaths, 1, 0}}},
        {"a copy destroys the elements while the source forgets them",
         {{O::Push, 0, 0}, {O::Push, 0, 0}, {O::Copy, 1, 0}, {O::DestroyAll, 1, 0}, {O::Deaths, 2, 0},
          {O::Clear, 0, 0}, {O::Destroy, 0, 0}, {O::Destroy, 1, 0}, {O::Deaths, 2, 0}}},
        {"a copy destroys the elements and the source still names them",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Copy, 2, 0}, {O::DestroyAll, 1, 0}, {O::Deaths, 1, 0},
          {O::Destroy, 0, 0}, {O::Destroy, 1, 0}, {O::DestroyAll, 2, 0}, {O::Deaths, 1, 0}}},
        {"a copy destroys an element and its source gets a new one at the same address",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::DestroyAll, 1, 0}, {O::Push, 0, 0}, {O::Destroy, 0, 0},
          {O::Deaths, 2, 0}}},
        {"... and the source forgot the deleted one first",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::DestroyAll, 1, 0}, {O::Clear, 0, 0}, {O::Push, 0, 0},
          {O::Copy, 2, 0}, {O::Destroy, 0, 0}, {O::Deaths, 1, 0}, {O::Destroy, 2, 0}, {O::Deaths, 2, 0}}},
        {"the source forgets them and goes, the copy deletes them",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Clear, 0, 0}, {O::Destroy, 0, 0}, {O::Deaths, 0, 0},
          {O::Destroy, 1, 0}, {O::Deaths, 1, 0}}},
        {"the copy forgets them, the source deletes them when it goes first",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Clear, 1, 0}, {O::Destroy, 0, 0}, {O::Deaths, 1, 0}}},
        {"what a vector adds after the copy dies with it",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Push, 1, 0}, {O::Push, 0, 0}, {O::Destroy, 1, 0},
          {O::Deaths, 1, 0}, {O::Destroy, 0, 0}, {O::Deaths, 3, 0}}},
        {"the copy goes, then the source deletes one element itself",
         {{O::Push, 0, 0}, {O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Destroy, 1, 0}, {O::DeleteLast, 0, 0},
          {O::Deaths, 1, 0}, {O::Destroy, 0, 0}, {O::Deaths, 2, 0}}},
        {"an assignment between vectors of one group",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Copy, 2, 0}, {O::Assign, 2, 1}, {O::Destroy, 0, 0},
          {O::Destroy, 1, 0}, {O::Deaths, 0, 0}, {O::Destroy, 2, 0}, {O::Deaths, 1, 0}}},
        {"a copy of a source that changed after its first copy",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Push, 0, 0}, {O::Copy, 2, 0}, {O::Destroy, 0, 0},
          {O::Deaths, 0, 0}, {O::Destroy, 2, 0}, {O::Deaths, 1, 0}, {O::Destroy, 1, 0}, {O::Deaths, 2, 0}}},
        {"a vector assigned back from its own copy",
         {{O::Push, 0, 0}, {O::Copy, 1, 0}, {O::Assign, 0, 1}, {O::Destroy, 1, 0}, {O::Deaths, 0, 0},
          {O::Destroy, 0, 0}, {O::Deaths, 1, 0}}},
    };
    // Each run has its own counters and vectors, and its checks do not stop the test, so one
    // failing sequence does not hide the others.
    for (const Sequence& sequence : sequences)
        RunSequence(sequence);
}

} // namespace
