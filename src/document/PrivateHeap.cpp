#include "document/PrivateHeap.h"

#include <DebugStream/DebugStream.h>
#include <win32/win32.h>

namespace velcore {

void* PrivateHeapAllocate(const PrivateHeapState& state, std::size_t size) noexcept
{
    Poco::Mutex::ScopedLock lock(state.m_rMutex);
    if (!state.m_rHeap && state.m_rCount == 0)
    {
        state.m_rHeap = HeapCreate(0, 0x10000, 0);
        if (!state.m_rHeap)
            DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pCreationFailed;
    }
    void* block = state.m_rHeap ? HeapAlloc(state.m_rHeap, HEAP_ZERO_MEMORY, size) : nullptr;
    if (!block)
    {
        DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pAllocFailed;
        // No object: no heap.
        if (state.m_rHeap && state.m_rCount == 0)
        {
            HeapDestroy(state.m_rHeap);
            state.m_rHeap = nullptr;
        }
        return nullptr;
    }
    ++state.m_rCount;
    return block;
}

void PrivateHeapRelease(const PrivateHeapState& state, void* p) noexcept
{
    Poco::Mutex::ScopedLock lock(state.m_rMutex);
    if (!state.m_rHeap || !p)
    {
        DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pReleaseError;
        return;
    }
    if (!HeapFree(state.m_rHeap, 0, p))
    {
        DebugStream::acqFlux(nullptr) << state.m_rTexts.m_pFreeFailed;
        return;
    }
    if (--state.m_rCount < 1)
    {
        HeapDestroy(state.m_rHeap);
        state.m_rHeap = nullptr;
    }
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
