// SPDX-License-Identifier: BSL-1.0
#include <win32/win32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "support/PosixOnly.h"

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Whether the page holding p belongs to the process.
bool Mapped(const void* p)
{
#if defined(_WIN32)
    MEMORY_BASIC_INFORMATION info;
    // VirtualQuery returns the number of bytes it wrote, so a short answer means failure. Reserved
    // or free pages do not count as mapped.
    return VirtualQuery(p, &info, sizeof info) == sizeof info && info.State == MEM_COMMIT;
#else
    const long page = sysconf(_SC_PAGESIZE);
    // mincore accepts only the start of a page, so the low bits are cleared: with 4096-byte pages
    // 0x12345 becomes 0x12000.
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~static_cast<std::uintptr_t>(page - 1));
    unsigned char state = 0;
    // Only success or failure matters: the call fails for an unmapped page. Whether the page is
    // resident, which state would tell, is ignored.
    return mincore(start, static_cast<std::size_t>(page), &state) == 0;
#endif
}

std::size_t AlignmentOf(const void* p)
{
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(p);
    // Isolates the lowest set bit, the largest power of two that divides the address: 40 (binary
    // 101000) gives 8. A null pointer gives 0.
    return value & (~value + 1);
}

TEST(PrivateHeap, BlocksAreZeroFilledAlignedAndReusedOnceFreed)
{
    HANDLE heap = HeapCreate(0, 0x10000, 0);
    ASSERT_NE(heap, nullptr);
    for (SIZE_T size : {SIZE_T(0), SIZE_T(1), SIZE_T(24), SIZE_T(48), SIZE_T(88), SIZE_T(1000), SIZE_T(5000),
                        SIZE_T(300000)})
    {
        auto* block = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, size));
        ASSERT_NE(block, nullptr) << size;
#if defined(_WIN32) // the system heap aligns every block for any type
        EXPECT_GE(AlignmentOf(block), 16u) << size;
#else
        // Small sizes round up to a multiple of 8, with 0 treated as 1. So 48 must be aligned to
        // 16, while 0, 1, 24, 88 and 1000 need only 8; above 1024 bytes it is always 16.
        const std::size_t rounded = (std::max<SIZE_T>(size, 1) + 7) / 8 * 8;
        EXPECT_GE(AlignmentOf(block), rounded % 16 == 0 || size > 1024 ? 16u : 8u) << size;
#endif
        // Dirties the block, so the zeros found after the next allocation must come from clearing
        // it and not from fresh memory.
        std::memset(block, 0xAB, size);
        ASSERT_TRUE(HeapFree(heap, 0, block)) << size;

        auto* again = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, size));
        ASSERT_NE(again, nullptr);
#if !defined(_WIN32) // our free lists; the system heap picks its blocks its own way
        // Up to 1024 bytes the last block freed is handed out first. Larger blocks carry no such
        // promise, so only their content is checked.
        if (size <= 1024)
        {
            EXPECT_EQ(again, block) << "the freed block is the next one of its size";
        }
#endif
        for (SIZE_T i = 0; i < size; ++i)
            ASSERT_EQ(again[i], 0) << size << " at " << i;
        ASSERT_TRUE(HeapFree(heap, 0, again));
    }
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST(PrivateHeap, GrowsPastItsFirstChunkAndReusesFreedBlocksInsteadOfGrowing)
{
    VELCORE_POSIX_ONLY("the chunks and free lists are our POSIX heap's; Windows' heap has its own");
#if !defined(_WIN32)
    HANDLE heap = HeapCreate(0, 0x10000, 0);
    ASSERT_NE(heap, nullptr);
    const SIZE_T first = velwin32::HeapReservedBytes(heap);
    // The initial size is reserved at once: 0x10000 is 65536 bytes, room for at most 2730 blocks
    // of 24 bytes, so the loop below must make the heap grow.
    EXPECT_EQ(first, 0x10000u);

    std::vector<char*> blocks;
    for (int i = 0; i < 100000; ++i)
    {
        char* block = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 24));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block[0], 0);
        // Each block holds its own index and is compared only after all are written, so a later
        // block that overlaps an earlier one would be noticed.
        std::memcpy(block, &i, sizeof i);
        blocks.push_back(block);
    }
    const SIZE_T grown = velwin32::HeapReservedBytes(heap);
    EXPECT_GT(grown, first);
    // The blocks need 2,400,000 bytes, and the limit is twice that.
    EXPECT_LT(grown, 100000u * 24u * 2u) << "no header a block";
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(std::memcmp(blocks[i], &i, sizeof i), 0) << "blocks do not overlap";

    for (char* block : blocks)
        ASSERT_TRUE(HeapFree(heap, 0, block));
    // A set ignores the order of reuse but not repeats: a block handed out twice would leave it
    // smaller than the original set.
    std::set<char*> reused;
    for (int i = 0; i < 100000; ++i)
        reused.insert(static_cast<char*>(HeapAlloc(heap, 0, 24)));
    EXPECT_EQ(reused, std::set<char*>(blocks.begin(), blocks.end()));
    EXPECT_EQ(velwin32::HeapReservedBytes(heap), grown);
    EXPECT_TRUE(HeapDestroy(heap));
#endif
}

TEST(PrivateHeap, FreeRefusesWhatIsNotALiveBlockOfThisHeap)
{
    VELCORE_POSIX_ONLY("the Windows heap's answer to a pointer it does not own is undefined (it may end the process)");
    HANDLE heap = HeapCreate(0, 0, 0);
    HANDLE other = HeapCreate(0, 0, 0);
    char* block = static_cast<char*>(HeapAlloc(heap, 0, 32));
    // 32 and 4096 bytes lie on either side of the 1024-byte limit for small blocks, so both ways
    // of freeing are tried.
    char* large = static_cast<char*>(HeapAlloc(heap, 0, 4096));
    char* foreign = static_cast<char*>(HeapAlloc(other, 0, 32));
    void* fromMalloc = std::malloc(32);
    int onStack = 0;
    ASSERT_TRUE(block && large && foreign);

    for (void* bad : {static_cast<void*>(block + 8), static_cast<void*>(large + 8), static_cast<void*>(foreign),
                      fromMalloc, static_cast<void*>(&onStack)})
    {
        // Cleared each time, so the code read afterwards comes from this refusal and not from the
        // one before.
        SetLastError(0);
        EXPECT_FALSE(HeapFree(heap, 0, bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The refused calls must have left the heap unharmed: the live blocks can still be freed, once
    // each. Freeing null succeeds and does nothing.
    EXPECT_TRUE(HeapFree(heap, 0, block));
    EXPECT_FALSE(HeapFree(heap, 0, block)) << "a second free of one block";
    EXPECT_TRUE(HeapFree(heap, 0, large));
    EXPECT_FALSE(HeapFree(heap, 0, large));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    // Had the second free put the block on the free list again, both requests would get the same
    // address.
    EXPECT_NE(HeapAlloc(heap, 0, 32), HeapAlloc(heap, 0, 32)) << "the block was put back once only";

    EXPECT_FALSE(HeapFree(nullptr, 0, block));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(HeapAlloc(nullptr, 0, 8), nullptr);
    EXPECT_FALSE(HeapDestroy(nullptr));
    std::free(fromMalloc);
    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_TRUE(HeapDestroy(other));
}

// Frees into the slab of the last free skip the lookup of the slab: every
// pointer into that slab must still be a block it handed out that is live.
TEST(PrivateHeap, FreesIntoTheSlabOfTheLastFreeStillRefuseWhatIsNoLiveBlock)
{
    VELCORE_POSIX_ONLY("the slabs are our POSIX heap's");
#if !defined(_WIN32)
    HANDLE heap = HeapCreate(0, 0, 0);
    char* first = static_cast<char*>(HeapAlloc(heap, 0, 32));
    char* second = static_cast<char*>(HeapAlloc(heap, 0, 32));
    char* third = static_cast<char*>(HeapAlloc(heap, 0, 32));
    ASSERT_TRUE(first && second == first + 32 && third == second + 32) << "a fresh slab hands its blocks out in order";
    // A slab starts at a multiple of 0x10000, so clearing the low 16 bits of a block's address
    // gives its head.
    char* slabHead = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(first) & ~std::uintptr_t(0xFFFF));
    ASSERT_TRUE(HeapFree(heap, 0, first)) << "the slab becomes the one of the last free";

    const struct
    {
        const char* what;
        void* p;
    } cases[] = {
        {"inside a live block", second + 8},
        {"the block after the last one handed out", third + 32},
        {"the slab's head", slabHead},
        {"inside the slab's head", slabHead + 8},
        {"a block freed already", first},
    };
    for (const auto& c : cases)
    {
        SetLastError(0);
        EXPECT_FALSE(HeapFree(heap, 0, c.p)) << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    }
    EXPECT_TRUE(HeapFree(heap, 0, third));
    EXPECT_TRUE(HeapFree(heap, 0, second));
    std::set<char*> handedOut;
    // Three requests are met by the freed blocks and the fourth takes the next fresh slot, third +
    // 32. A refused pointer that had slipped onto the free list would show here as a repeat or a
    // strange address.
    for (int i = 0; i < 4; ++i)
        handedOut.insert(static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32)));
    EXPECT_EQ(handedOut, (std::set<char*>{first, second, third, third + 32})) << "each block once, none twice";
    EXPECT_TRUE(HeapDestroy(heap));
#endif
}

// A free block holds a tag; a live block whose data happen to equal its tag
// is still freed, once.
TEST(PrivateHeap, ALiveBlockHoldingWhatAFreeBlockHoldsIsFreedOnce)
{
    VELCORE_POSIX_ONLY("the tags of free blocks are our POSIX heap's");
#if !defined(_WIN32)
    HANDLE heap = HeapCreate(0, 0, 0);
    auto* block = static_cast<std::uintptr_t*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32));
    auto* other = static_cast<std::uintptr_t*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 32));
    ASSERT_TRUE(block && other);
    ASSERT_TRUE(HeapFree(heap, 0, other));
    // The tag is computed for this very address and written to the block's second word, so a live
    // block looks just like a freed one. The tag alone must not decide the refusal.
    block[1] = velwin32::heap::FreeTag(*velwin32::heap::FromHandle(heap), block);
    EXPECT_TRUE(HeapFree(heap, 0, block));
    EXPECT_FALSE(HeapFree(heap, 0, block)) << "a second free of one block";
    EXPECT_FALSE(HeapFree(heap, 0, other));
    // Last freed comes out first: block, then other. It also shows that each is on the list once.
    EXPECT_EQ(HeapAlloc(heap, 0, 32), block);
    EXPECT_EQ(HeapAlloc(heap, 0, 32), other);
    EXPECT_TRUE(HeapDestroy(heap));
#endif
}

TEST(PrivateHeap, DestroyGivesEveryChunkAndLargeBlockBackToTheSystem)
{
    HANDLE heap = HeapCreate(0, 0x10000, 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i)
        blocks.push_back(HeapAlloc(heap, 0, 64));
    // 20000 blocks of 64 bytes take 1,280,000 bytes, far more than the first 64 KB, so several
    // chunks exist; the megabyte block adds a large one.
    blocks.push_back(HeapAlloc(heap, 0, 1 << 20));
    for (void* block : blocks)
        ASSERT_TRUE(block && Mapped(block));
    ASSERT_TRUE(HeapDestroy(heap));
    // After the destruction the pointers serve only as addresses to ask about and must not be read
    // through. The last one is the megabyte block.
    for (void* block : {blocks.front(), blocks[10000], blocks[19999], blocks.back()})
        EXPECT_FALSE(Mapped(block));
}

TEST(PrivateHeap, AFixedSizeHeapFillsUpAndTakesBlocksAgainOnceSomeAreFreed)
{
    // A maximum other than 0 fixes the size: 0x20000 is 131072 bytes, so at most 256 blocks of 512
    // fit, and fewer once the heap's own data are taken off.
    HANDLE heap = HeapCreate(0, 0, 0x20000);
    std::vector<void*> blocks;
    while (void* block = HeapAlloc(heap, 0, 512))
    {
        blocks.push_back(block);
        // Ends the loop if the heap ignores its maximum and never returns null.
        ASSERT_LT(blocks.size(), 1000u);
    }
#if !defined(_WIN32) // Windows' HeapAlloc sets no error code; our layer keeps count of its chunks
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_LE(velwin32::HeapReservedBytes(heap), 0x20000u);
#endif
    EXPECT_GT(blocks.size(), 200u);
    // More than 200 blocks already use over 102400 bytes, so less than 29000 remain and the
    // request must fail.
    EXPECT_EQ(HeapAlloc(heap, 0, 100000), nullptr);
    ASSERT_TRUE(HeapFree(heap, 0, blocks.back()));
    EXPECT_EQ(HeapAlloc(heap, 0, 512), blocks.back());
    HeapDestroy(heap);
}

TEST(PrivateHeap, TheRefusalHookMakesCreationAndAllocationFail)
{
    VELCORE_POSIX_ONLY("the refusal hook belongs to our POSIX heap; Windows' own heap has none");
#if !defined(_WIN32)
    velwin32::SetHeapRefusal([](velwin32::HeapCall call, HANDLE, SIZE_T bytes) {
        // The argument means the initial size on creation and the block size on allocation, so the
        // two calls are refused by different numbers and everything else goes through.
        return call == velwin32::HeapCall::Create ? bytes == 0x777 : bytes == 40;
    });
    EXPECT_EQ(HeapCreate(0, 0x777, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HANDLE heap = HeapCreate(0, 0x10000, 0);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(HeapAlloc(heap, 0, 40), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    void* other = HeapAlloc(heap, 0, 48);
    EXPECT_NE(other, nullptr);
    // The hook is not tied to this heap, so it must be removed before later tests. The request for
    // 40 bytes then succeeds, so the earlier refusal came from the hook.
    velwin32::SetHeapRefusal(nullptr);
    EXPECT_NE(HeapAlloc(heap, 0, 40), nullptr);
    HeapDestroy(heap);
#endif
}

} // namespace
