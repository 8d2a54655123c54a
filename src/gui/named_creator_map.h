#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

namespace qz::gui {
class CEffect;
}

namespace qz::misc {

// Effect creators by name, kept sorted by name (wide-character order) for binary search.
class CNamedCreatorMap {
public:
    using Creator = std::function<boost::intrusive_ptr<gui::CEffect>()>;

    // The first registration of a name wins: false, and nothing changes, for a name already held.
    bool Register(const std::u16string& name, Creator creator);
    bool Contains(const std::u16string& name) const;
    // A new effect from the name's creator; null, with a log line, for a name not held.
    boost::intrusive_ptr<gui::CEffect> Create(const std::u16string& name) const;

private:
    using Entry = std::pair<std::u16string, Creator>;
    std::vector<Entry>::const_iterator Find(const std::u16string& name) const;
    std::vector<Entry> m_Entries;
};

} // namespace qz::misc
