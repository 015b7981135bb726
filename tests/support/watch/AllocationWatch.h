// SPDX-License-Identifier: BSL-1.0
#pragma once
// Sees what the program allocates and frees, in every build. The program's
// global operator new and delete are replaced (AllocationWatch.cpp, which a
// test executable lists among its own sources): they forward to malloc and
// free and keep the counts below while a watch or a meter lives. One watch
// and one meter at a time.
#include <cstddef>
#include <initializer_list>

namespace velcore_test {

// Counts how often each of a few pointers is given to operator delete.
class DeletionWatch
{
public:
    static constexpr std::size_t kMaxPointers = 8;

    explicit DeletionWatch(std::initializer_list<const void*> pointers);
    ~DeletionWatch();
    DeletionWatch(const DeletionWatch&) = delete;
    DeletionWatch& operator=(const DeletionWatch&) = delete;

    // Releases of p since the watch began; p must be one of the watched.
    int Deletions(const void* p) const;
};

// Adds up what operator new hands out while it lives.
class AllocationMeter
{
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    std::size_t Bytes() const;
    std::size_t Allocations() const;
};

} // namespace velcore_test
