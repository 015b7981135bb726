// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

// X11's X.h defines DestroyAll as a macro (a close-down mode): keep it out
// of this header's own name, and give it back at the end.
#pragma push_macro("DestroyAll")
#undef DestroyAll

/// The library's owning vector of pointers. Its destructor deletes the
/// elements it owns, through the element's virtual destructor.
///
/// Copy construction and assignment copy the pointers only, and assignment
/// deletes nothing: what the assigned vector held before is forgotten, as a
/// plain vector forgets it, and is the caller's from then on.
///
/// A vector and the vectors copied or assigned from it form a copy group,
/// which shares the elements they had in common when they were copied. Such
/// an element is deleted when the last vector that shared it and still
/// holds it is destroyed; a vector that dropped a shared element (erase,
/// clear, assignment) no longer counts for it. An element a vector added
/// after the copy is its own and dies with it. So a copy and its source may
/// be destroyed in either order, with nothing deleted twice and nothing
/// shared left behind. The group learns that a vector dropped an element
/// when the vector is cleared, destroyed, assigned or copied from; to leave
/// the shared elements to the others, clear it.
///
/// DestroyAll deletes every element the vector holds, shared or not, and
/// empties it; no other vector of the group deletes those elements again
/// (they must not use them either, and should clear them). A vector that
/// still holds such a pointer once and is given a new object at the same
/// address besides holds it twice: it deletes the new one.
///
/// Threads: each vector is used by one thread at a time, as a std::vector
/// is. Different vectors of one group may be changed, copied from and
/// destroyed on different threads at the same time: a vector's destruction,
/// DestroyAll and assignment read only its own contents and the group's
/// record, which its own mutex guards. A vector must not change while it
/// is being copied.
/// \ingroup core
template <class T>
class TIVector : public std::vector<T*>
{
public:
    /// An empty vector, in no copy group.
    TIVector() : m_pGroup(nullptr) {}
    /// An empty vector with room reserved for capacity elements.
    explicit TIVector(std::size_t capacity) : m_pGroup(nullptr) { this->reserve(capacity); }
    /// Holds other's pointers and shares those elements with other, in
    /// other's copy group.
    TIVector(const TIVector& other) : std::vector<T*>(other), m_pGroup(nullptr) { JoinGroupOf(other); }
    /// Forgets this vector's elements, deleting none, then shares other's.
    TIVector& operator=(const TIVector& other)
    {
        if (this != &other)
        {
            LeaveGroup();
            std::vector<T*>::operator=(other);
            JoinGroupOf(other);
        }
        return *this;
    }
    /// Deletes the elements this vector owns: its own, and the shared ones
    /// no other vector of its group still holds.
    virtual ~TIVector()
    {
        ReleaseAll();
        LeaveGroup();
    }

    /// Deletes every non-null element, then empties the vector. In a copy
    /// group the other vectors no longer delete these elements.
    void DestroyAll()
    {
        DeleteAndEmpty([this](CopyGroup& group, Member& me, const std::vector<Entry>& entries) {
            std::vector<T*> doomed = Live(entries, me);
            // The others keep their pointers to these as pointers to deleted
            // elements.
            std::vector<T*> shared;
            for (T* element : doomed)
                if (group.m_mSharers.erase(element) != 0)
                    shared.push_back(element);
            if (!shared.empty())
            {
                for (auto& member : group.m_mMembers)
                {
                    if (member.first == this)
                        continue;
                    Member& other = member.second;
                    std::vector<T*> gone = Intersection(other.m_vShared, shared);
                    if (gone.empty())
                        continue;
                    other.m_vShared = Difference(other.m_vShared, gone);
                    other.m_vDeleted = Union(other.m_vDeleted, gone);
                }
            }
            return doomed;
        });
    }

    /// Forgets every element, deleting none, as std::vector's clear does;
    /// in a copy group this vector then shares none of them any more.
    void clear() noexcept
    {
        std::vector<T*>::clear();
        CopyGroup* group = m_pGroup.load(std::memory_order_acquire);
        if (!group)
            return;
        std::lock_guard<std::mutex> lock(group->m_mutex);
        auto it = group->m_mMembers.find(this);
        if (it != group->m_mMembers.end())
            Unshare(*group, it->second);
    }

protected:
    /// What destruction does: deletes the elements this vector owns (those
    /// no other vector of its group still shares) and empties it. A class
    /// whose destructor must delete the elements before its own fields
    /// calls this.
    void ReleaseAll()
    {
        DeleteAndEmpty([](CopyGroup& group, Member& me, const std::vector<Entry>& entries) {
            std::vector<T*> doomed;
            for (T* element : Live(entries, me))
            {
                // Its own, or shared and this is the last that shares it.
                if (!Contains(me.m_vShared, element) || group.m_mSharers[element] == 1)
                    doomed.push_back(element);
            }
            return doomed;
        });
    }

private:
    // A distinct element of a vector and the number of times it is there.
    struct Entry
    {
        T* m_pElement;
        std::size_t m_uiTimes;
    };
    // What the group knows of one of its vectors; both lists sorted.
    struct Member
    {
        std::vector<T*> m_vShared;  // the elements it shares, counted in m_mSharers
        std::vector<T*> m_vDeleted; // pointers it holds to elements another vector's DestroyAll deleted
    };
    struct CopyGroup
    {
        std::mutex m_mutex;
        std::unordered_map<const TIVector*, Member> m_mMembers;
        std::unordered_map<T*, std::size_t> m_mSharers; // element to the vectors that share it
    };

    /// Deletes the elements choose picks, under the group's lock, from this
    /// vector's entries (all of them outside a group), and empties the
    /// vector, which then shares nothing.
    template <class Choose>
    void DeleteAndEmpty(Choose choose)
    {
        CopyGroup* group = m_pGroup.load(std::memory_order_acquire);
        if (!group)
        {
            for (T* element : *this)
                delete element;
            std::vector<T*>::clear();
            return;
        }
        const std::vector<Entry> entries = Entries(*this);
        std::vector<T*> doomed;
        {
            std::lock_guard<std::mutex> lock(group->m_mutex);
            Member& me = group->m_mMembers[this];
            doomed = choose(*group, me, entries);
            Unshare(*group, me);
        }
        std::vector<T*>::clear();
        for (T* element : doomed)
            delete element;
    }

    /// The distinct non-null elements of vector, sorted, with their counts.
    static std::vector<Entry> Entries(const std::vector<T*>& vector)
    {
        std::vector<T*> elements;
        elements.reserve(vector.size());
        for (T* element : vector)
            if (element)
                elements.push_back(element);
        std::sort(elements.begin(), elements.end());
        std::vector<Entry> entries;
        for (T* element : elements)
        {
            if (!entries.empty() && entries.back().m_pElement == element)
                ++entries.back().m_uiTimes;
            else
                entries.push_back({element, 1});
        }
        return entries;
    }

    /// The elements of entries that are alive for member, sorted: a pointer
    /// to a deleted element, held once, is not.
    static std::vector<T*> Live(const std::vector<Entry>& entries, const Member& member)
    {
        std::vector<T*> live;
        for (const Entry& entry : entries)
            if (entry.m_uiTimes > 1 || !Contains(member.m_vDeleted, entry.m_pElement))
                live.push_back(entry.m_pElement);
        return live;
    }

    static bool Contains(const std::vector<T*>& sorted, T* element)
    {
        return std::binary_search(sorted.begin(), sorted.end(), element);
    }
    static std::vector<T*> Intersection(const std::vector<T*>& a, const std::vector<T*>& b)
    {
        std::vector<T*> result;
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
        return result;
    }
    static std::vector<T*> Difference(const std::vector<T*>& a, const std::vector<T*>& b)
    {
        std::vector<T*> result;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
        return result;
    }
    static std::vector<T*> Union(const std::vector<T*>& a, const std::vector<T*>& b)
    {
        std::vector<T*> result;
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
        return result;
    }

    /// member shares nothing and holds no deleted pointer any more.
    static void Unshare(CopyGroup& group, Member& member)
    {
        for (T* element : member.m_vShared)
        {
            auto it = group.m_mSharers.find(element);
            if (it != group.m_mSharers.end() && --it->second == 0)
                group.m_mSharers.erase(it);
        }
        member.m_vShared.clear();
        member.m_vDeleted.clear();
    }

    /// Puts this vector, which holds a copy of other's pointers, into other's
    /// copy group (making one if other has none): both share what other
    /// holds now.
    void JoinGroupOf(const TIVector& other)
    {
        CopyGroup* group = other.m_pGroup.load(std::memory_order_acquire);
        if (!group)
        {
            CopyGroup* made = new CopyGroup();
            if (other.m_pGroup.compare_exchange_strong(group, made, std::memory_order_acq_rel))
                group = made;
            else
                delete made; // another copy of other made one first
        }
        const std::vector<Entry> entries = Entries(other);
        {
            std::lock_guard<std::mutex> lock(group->m_mutex);
            // other shares what it holds now: what it added since it last
            // joined starts to count, what it dropped stops.
            Member& source = group->m_mMembers[&other];
            std::vector<T*> live = Live(entries, source);
            std::vector<T*> held;
            for (const Entry& entry : entries)
                held.push_back(entry.m_pElement);
            std::vector<T*> deleted = Intersection(source.m_vDeleted, held);
            Unshare(*group, source);
            for (T* element : live)
                group->m_mSharers[element] += 2;
            source.m_vShared = live;
            source.m_vDeleted = deleted;
            Member& copy = group->m_mMembers[this];
            copy.m_vShared = std::move(live);
            copy.m_vDeleted = std::move(deleted);
        }
        m_pGroup.store(group, std::memory_order_release);
    }

    /// Takes this vector out of its copy group, deleting nothing; the last
    /// member frees the group.
    void LeaveGroup()
    {
        CopyGroup* group = m_pGroup.exchange(nullptr, std::memory_order_acq_rel);
        if (!group)
            return;
        bool last;
        {
            std::lock_guard<std::mutex> lock(group->m_mutex);
            auto it = group->m_mMembers.find(this);
            if (it != group->m_mMembers.end())
            {
                Unshare(*group, it->second);
                group->m_mMembers.erase(it);
            }
            last = group->m_mMembers.empty();
        }
        if (last)
            delete group;
    }

    mutable std::atomic<CopyGroup*> m_pGroup;
};

#pragma pop_macro("DestroyAll")
