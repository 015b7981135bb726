#include "document/PrivateHeap.h"

#include <DebugStream/DebugStream.h>
#include <win32/win32.h>

namespace velcore {

void* CreateHeapAndAllocate(const PrivateHeapState& state, ClassLock& lock, std::size_t size) noexcept
{
    lock.Hold();
    if (state.m_rCount == 0)
    {
        state.m_rHeap = HeapCreate(0, 0x10000, 0);
        if (!state.m_rHeap)
            DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pCreationFailed;
    }
    void* block = state.m_rHeap ? HeapAlloc(state.m_rHeap, HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, size) : nullptr;
    if (!block)
        return AllocationFailed(state, lock);
    ++state.m_rCount;
    return block;
}

void* AllocationFailed(const PrivateHeapState& state, ClassLock& lock) noexcept
{
    lock.Hold();
    DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pAllocFailed;
    // No object: no heap.
    if (state.m_rHeap && state.m_rCount == 0)
    {
        HeapDestroy(state.m_rHeap);
        state.m_rHeap = nullptr;
    }
    return nullptr;
}

namespace {

// Gives p back under the caller's lock of the class mutex.
void ReleaseLocked(const PrivateHeapState& state, ClassLock& lock, void* p) noexcept
{
    if (!state.m_rHeap || !p)
    {
        lock.Hold();
        DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pReleaseError;
        return;
    }
    if (!HeapFree(state.m_rHeap, HEAP_NO_SERIALIZE, p))
    {
        lock.Hold();
        DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pFreeFailed;
        return;
    }
    if (--state.m_rCount < 1)
    {
        HeapDestroy(state.m_rHeap);
        state.m_rHeap = nullptr;
    }
}

using Group = DeferredReleases::Group;

// The groups of the DeferredReleases open on this thread, or null. In the
// initial TLS block: releases reach it without a call.
#if defined(__ELF__)
thread_local Group* t_pGroups __attribute__((tls_model("initial-exec"))) = nullptr;
#else
thread_local Group* t_pGroups = nullptr;
#endif

void ReleaseGroup(Group& group) noexcept
{
    if (group.m_iWaiting == 0)
        return;
    const PrivateHeapState state{*group.m_pHeap, *group.m_pCount, *group.m_pMutex, *group.m_pTexts};
    ClassLock lock(state.m_rMutex);
    for (int i = 0; i < group.m_iWaiting; ++i)
        ReleaseLocked(state, lock, group.m_apBlocks[i]);
    group.m_iWaiting = 0;
}

// Puts p in its class's group; false when it must be released now.
bool Wait(const PrivateHeapState& state, void* p) noexcept
{
    Group* groups = t_pGroups;
    if (!groups || !p)
        return false;
    for (int i = 0; i < DeferredReleases::kClasses; ++i)
    {
        Group& group = groups[i];
        if (!group.m_pHeap)
        {
            group.m_pHeap = &state.m_rHeap;
            group.m_pCount = &state.m_rCount;
            group.m_pMutex = &state.m_rMutex;
            group.m_pTexts = &state.m_rTexts;
        }
        else if (group.m_pHeap != &state.m_rHeap)
            continue;
        if (group.m_iWaiting == DeferredReleases::kGroup)
            ReleaseGroup(group);
        group.m_apBlocks[group.m_iWaiting++] = p;
        return true;
    }
    return false;
}

} // namespace

DeferredReleases::DeferredReleases() noexcept
{
    for (Group& group : m_aGroups)
    {
        group.m_pHeap = nullptr;
        group.m_iWaiting = 0;
    }
    if (!t_pGroups)
        t_pGroups = m_aGroups;
}

DeferredReleases::~DeferredReleases()
{
    if (t_pGroups != m_aGroups)
        return;
    t_pGroups = nullptr;
    for (Group& group : m_aGroups)
        if (group.m_pHeap)
            ReleaseGroup(group);
}

bool DeferredReleases::Active() noexcept
{
    return t_pGroups != nullptr;
}

void PrivateHeapRelease(const PrivateHeapState& state, void* p) noexcept
{
    if (Wait(state, p))
        return;
    ClassLock lock(state.m_rMutex);
    ReleaseLocked(state, lock, p);
}

int PrivateHeapCount(const PrivateHeapState& state) noexcept
{
    Poco::Mutex::ScopedLock lock(state.m_rMutex);
    return state.m_rCount;
}

void* PrivateHeapHandle(const PrivateHeapState& state) noexcept
{
    Poco::Mutex::ScopedLock lock(state.m_rMutex);
    return state.m_rHeap;
}

} // namespace velcore
