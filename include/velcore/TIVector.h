#pragma once
#include <cstddef>
#include <vector>

/// The library's owning vector of pointers. Its destructor deletes every
/// element that is not null, through the element's virtual destructor.
/// Copies copy the pointers only: a copy must neither outlive its source nor
/// be destroyed together with it (both would delete the same elements).
template <class T>
class TIVector : public std::vector<T*>
{
public:
    TIVector() = default;
    explicit TIVector(std::size_t capacity) { this->reserve(capacity); }
    TIVector(const TIVector&) = default;
    TIVector& operator=(const TIVector&) = default;
    virtual ~TIVector() { DestroyAll(); }

    /// Deletes every non-null element, then empties the vector.
    void DestroyAll()
    {
        for (T* element : *this)
            delete element;
        this->clear();
    }
};
