#pragma once

namespace qz::misc {

// A script-steppable position in a list or vector, made at its beginning. Changing the container
// invalidates it.
template <class Container>
class CGenericIterator {
public:
    using value_type = typename Container::value_type;

    explicit CGenericIterator(Container& container) : m_It(container.begin()), m_End(container.end()) {}

    value_type& Get() const { return *m_It; }
    void Next()
    {
        if (m_It != m_End) ++m_It;
    }
    bool IsEnd() const { return m_It == m_End; }

private:
    typename Container::iterator m_It;
    typename Container::iterator m_End;
};

template <class Container>
class CConstGenericIterator {
public:
    using value_type = typename Container::value_type;

    explicit CConstGenericIterator(const Container& container) : m_It(container.begin()), m_End(container.end()) {}

    const value_type& Get() const { return *m_It; }
    void Next()
    {
        if (m_It != m_End) ++m_It;
    }
    bool IsEnd() const { return m_It == m_End; }

private:
    typename Container::const_iterator m_It;
    typename Container::const_iterator m_End;
};

} // namespace qz::misc
