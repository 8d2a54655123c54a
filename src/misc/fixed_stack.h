#pragma once

namespace qz::misc {

// A stack of at most N entries in place, without allocation. Push beyond N and Pop of an empty
// stack are refused (false) instead of running off the array; the caller reports them.
template <class T, int N>
class FixedStack {
public:
    bool Push(const T& value)
    {
        if (m_Top + 1 >= N)
            return false;
        m_Entries[++m_Top] = value;
        return true;
    }
    bool Pop()
    {
        if (m_Top < 0)
            return false;
        --m_Top;
        return true;
    }
    // Only valid when not empty.
    T& Top() { return m_Entries[m_Top]; }
    const T& Top() const { return m_Entries[m_Top]; }
    void Clear() { m_Top = -1; }
    bool IsEmpty() const { return m_Top < 0; }
    int Count() const { return m_Top + 1; }
    static constexpr int Capacity() { return N; }

private:
    T m_Entries[N]{};
    int m_Top = -1;
};

} // namespace qz::misc
