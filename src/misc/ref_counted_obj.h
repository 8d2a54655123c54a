#pragma once
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

namespace qz::misc {

// Base of everything shared through boost::intrusive_ptr. The object deletes itself when the last
// holder lets go; a new object (and a copy) starts with no holders.
// The count is 32 bits wide: an 8-bit count would wrap at the 256th holder and free a live object.
class CRefCountedObj {
public:
    CRefCountedObj() = default;
    CRefCountedObj(const CRefCountedObj&) : m_RefCount(0) {}
    CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
    virtual ~CRefCountedObj() = default;

    void AddRef() { ++m_RefCount; }
    void Release()
    {
        if (--m_RefCount == 0) delete this;
    }
    uint32_t GetRefCount() const { return m_RefCount; }

private:
    uint32_t m_RefCount = 0;
};

inline void intrusive_ptr_add_ref(CRefCountedObj* p)
{
    p->AddRef();
}

inline void intrusive_ptr_release(CRefCountedObj* p)
{
    p->Release();
}

// Copy of an intrusive pointer: takes the same object and adds a holder when it is not null.
template <class T>
boost::intrusive_ptr<T> IntrusivePtrCopy(const boost::intrusive_ptr<T>& other)
{
    return boost::intrusive_ptr<T>(other.get());
}

} // namespace qz::misc
