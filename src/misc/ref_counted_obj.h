#pragma once
#include <cstdint>

#include <atomic>

#include <boost/intrusive_ptr.hpp>

#include "misc/script_liveness.h"

namespace qz::misc {

// Base of everything shared through boost::intrusive_ptr. The object deletes itself when the last
// holder lets go; a new object (and a copy) starts with no holders.
// The count is 32 bits wide: an 8-bit count would wrap at the 256th holder and free a live object.
// Scripts hold such objects through plain pointers too (results, handler arguments), so every one
// is tracked: a script value of an object that has gone refuses its use.
class CRefCountedObj : public CScriptTracked {
public:
    CRefCountedObj() { CountLive(1); }
    CRefCountedObj(const CRefCountedObj&) : CScriptTracked(), m_RefCount(0) { CountLive(1); }
    CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
    virtual ~CRefCountedObj() { CountLive(-1); }

    // How many counted objects exist (debug builds; 0 in release builds): tests check that
    // scripts leave none behind.
    static long LiveCount() { return s_Live.load(std::memory_order_relaxed); }

    void AddRef() { ++m_RefCount; }
    void Release()
    {
        if (--m_RefCount == 0) delete this;
    }
    uint32_t GetRefCount() const { return m_RefCount; }

private:
#ifdef NDEBUG
    static void CountLive(int) {}
#else
    static void CountLive(int n) { s_Live.fetch_add(n, std::memory_order_relaxed); }
#endif
    static inline std::atomic<long> s_Live{0};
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
