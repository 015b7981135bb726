#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_set>
#include <vector>

/// The library's owning vector of pointers. Its destructor deletes every
/// element that is not null, through the element's virtual destructor.
///
/// Copies share ownership. A vector and the vectors copied or assigned from
/// it form a copy group; an element is deleted by the last vector of the
/// group that holds it, when that vector is destroyed or calls DestroyAll.
/// So a copy and its source may be destroyed in either order, and an element
/// that only one of them holds (added after the copy) dies with that one.
/// Members of a group may be destroyed on different threads; a vector is
/// otherwise no more thread-safe than std::vector.
template <class T>
class TIVector : public std::vector<T*>
{
public:
    TIVector() : m_pGroup(nullptr) {}
    explicit TIVector(std::size_t capacity) : m_pGroup(nullptr) { this->reserve(capacity); }
    TIVector(const TIVector& other) : std::vector<T*>(other), m_pGroup(nullptr) { Join(other); }
    /// Lets go of this vector's elements as its destruction would, then
    /// shares other's.
    TIVector& operator=(const TIVector& other)
    {
        if (this != &other)
        {
            DestroyAll();
            Leave();
            std::vector<T*>::operator=(other);
            Join(other);
        }
        return *this;
    }
    virtual ~TIVector()
    {
        DestroyAll();
        Leave();
    }

    /// Deletes every non-null element that no other vector of the copy group
    /// holds, then empties the vector.
    void DestroyAll()
    {
        CopyGroup* group = m_pGroup.load(std::memory_order_acquire);
        if (!group)
        {
            for (T* element : *this)
                delete element;
            this->clear();
            return;
        }
        std::vector<T*> own;
        {
            std::lock_guard<std::mutex> lock(group->m_mutex);
            std::unordered_set<const T*> held;
            for (const TIVector* member : group->m_vMembers)
                if (member != this)
                    held.insert(member->begin(), member->end());
            for (T* element : *this)
                if (element && held.count(element) == 0)
                    own.push_back(element);
            this->clear();
        }
        for (T* element : own)
            delete element;
    }

private:
    struct CopyGroup
    {
        std::mutex m_mutex;
        std::vector<const TIVector*> m_vMembers;
    };

    /// Puts this vector into other's copy group, making one if other has none.
    void Join(const TIVector& other)
    {
        CopyGroup* group = other.m_pGroup.load(std::memory_order_acquire);
        if (!group)
        {
            CopyGroup* made = new CopyGroup();
            made->m_vMembers.push_back(&other);
            if (other.m_pGroup.compare_exchange_strong(group, made, std::memory_order_acq_rel))
                group = made;
            else
                delete made; // another copy of other made one first
        }
        std::lock_guard<std::mutex> lock(group->m_mutex);
        group->m_vMembers.push_back(this);
        m_pGroup.store(group, std::memory_order_release);
    }

    /// Takes this vector out of its copy group; the last member frees it.
    void Leave()
    {
        CopyGroup* group = m_pGroup.exchange(nullptr, std::memory_order_acq_rel);
        if (!group)
            return;
        bool last;
        {
            std::lock_guard<std::mutex> lock(group->m_mutex);
            auto& members = group->m_vMembers;
            members.erase(std::remove(members.begin(), members.end(), this), members.end());
            last = members.empty();
        }
        if (last)
            delete group;
    }

    mutable std::atomic<CopyGroup*> m_pGroup;
};
