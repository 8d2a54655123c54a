#pragma once
#include <list>
#include <string>
#include <utility>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "core/settings_ref_counted_const_string.h"
#include "misc/color.h"
#include "misc/interned_string.h"
#include "misc/script_liveness.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::core {

class CSettingsGroup;
using SettingsName = String<char, 88>;
using CSettingsGroupPtr = boost::shared_ptr<CSettingsGroup>;

// One element of a settings file: a named group with child groups and named string values.
// The plain getters never return null: a missing group is the shared empty group, a missing value
// the empty string, so chains of lookups are always safe. Script holders learn when a group goes.
class CSettingsGroup : public misc::CScriptTracked {
public:
    explicit CSettingsGroup(const SettingsName& name = SettingsName());
    virtual ~CSettingsGroup();
    CSettingsGroup(const CSettingsGroup&) = delete;
    CSettingsGroup& operator=(const CSettingsGroup&) = delete;

    // The shared empty group that stands for every missing group; never modify it.
    static CSettingsGroup& Empty();

    const SettingsName& GetId() const { return m_Name.Get(); }
    const CInternedString& GetInternedId() const { return m_Name; }
    void SetId(const SettingsName& name) { m_Name = CInternedString(name); }
    CSettingsGroup* GetParent() const { return m_Parent; }
    const std::list<CSettingsGroupPtr>& GetChildren() const { return m_Children; }

    void AddChild(const CSettingsGroupPtr& child, const SettingsName& name = SettingsName());
    void RemoveChild(const CSettingsGroup* child);
    int EnumChildren(const SettingsName& name = SettingsName()) const;

    CSettingsGroup* GetChildRef(const SettingsName& name, bool recursive = false) const;
    const CSettingsGroup& GetChild(const SettingsName& name, bool recursive = false) const;
    CSettingsGroup* GetNamedChildRef(const SettingsName& name, bool recursive = false) const;
    const CSettingsGroup& GetNamedChild(const SettingsName& name, bool recursive = false) const;
    CSettingsGroup* GetFirstChildRef() const;
    const CSettingsGroup& GetFirstChild() const;
    CSettingsGroup* GetNextSiblingRef() const;
    const CSettingsGroup& GetNextSibling() const;
    CSettingsGroup* GetChildByAttributeRef(const SettingsName& name, const SettingsName& attribute,
                                           const std::string& value, bool recursive = false) const;
    const CSettingsGroup& GetChildByAttribute(const SettingsName& name, const SettingsName& attribute,
                                              const std::string& value, bool recursive = false) const;

    void AddValue(const SettingsName& name, const CSettingsRefCountedConstString& value);
    void AddValue(const char* name, const char* value);
    bool IsValue(const SettingsName& name) const;
    const std::string& GetValue(const SettingsName& name) const;
    int EnumAttributes() const { return static_cast<int>(m_Values.size()); }
    const SettingsName& GetAttribute(int index) const;

    // Typed value: a missing value converts like the empty text; text that is not a value of the
    // type logs a warning on "core" and gives the type's zero.
    template <class T>
    T GetValue(const SettingsName& name) const
    {
        T out{};
        Convert(name, GetValue(name), out);
        return out;
    }
    // Assigns out only when the value exists and converts; otherwise out keeps the caller's default.
    template <class T>
    bool ReadValue(const SettingsName& name, T& out) const
    {
        if (!IsValue(name)) return false;
        T converted{};
        if (!Convert(name, GetValue(name), converted)) return false;
        out = converted;
        return true;
    }

    // Fixed strings always take the value: the empty string when it is absent (longer text is cut
    // at the capacity). True when the value was present.
    template <int N>
    bool ReadString(const SettingsName& name, String<char, N>& out) const
    {
        out = String<char, N>(std::string_view(GetValue(name)));
        return IsValue(name);
    }
    bool ReadValue(const SettingsName& name, String<char, 88>& out) const { return ReadString(name, out); }

    // Deep copy into dest: dest takes this name, gets copies of the children after its own and
    // this group's values in place of its own.
    void CopyTo(CSettingsGroup& dest) const;

private:
    using Value = std::pair<CInternedString, CSettingsRefCountedConstString>;

    const Value* FindValue(const SettingsName& name) const;
    bool IsNamed(const SettingsName& name) const { return m_Name.Get().Equals(name); }
    const SettingsName* RegisteredName(const CSettingsGroup* child) const;

    static bool Convert(const SettingsName& name, const std::string& text, int& out);
    static bool Convert(const SettingsName& name, const std::string& text, unsigned int& out);
    static bool Convert(const SettingsName& name, const std::string& text, long& out);
    static bool Convert(const SettingsName& name, const std::string& text, float& out);
    static bool Convert(const SettingsName& name, const std::string& text, bool& out);
    static bool Convert(const SettingsName& name, const std::string& text, std::string& out);
    static bool Convert(const SettingsName& name, const std::string& text, std::u16string& out);
    static bool Convert(const SettingsName& name, const std::string& text, misc::Vector<float>& out);
    static bool Convert(const SettingsName& name, const std::string& text, graphics::Color& out);

    CInternedString m_Name;
    CSettingsGroup* m_Parent = nullptr;
    std::list<CSettingsGroupPtr> m_Children;
    std::vector<std::pair<CInternedString, CSettingsGroupPtr>> m_NamedChildren;
    std::vector<Value> m_Values; // sorted by name bytes
};

} // namespace qz::core
