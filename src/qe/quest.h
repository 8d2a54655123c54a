#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "misc/generic_iterator.h"
#include "qe/level.h"

namespace qz::misc {
class CXmlWriter;
}

namespace qe {

// The quest: its levels, read from properties/quest.xml.
class CQuest : public CTreeNode {
public:
    using LevelList = std::list<CLevelPtr>;

    CQuest() = default;
    CQuest(const CQuest&) = default;
    ~CQuest() override = default;

    virtual void RemoveLevel(const CLevelPtr& level);
    virtual void InsertLevel(const CLevelPtr& level, CLevel* after);

    // Reads properties/quest.xml through the game pack; a missing file leaves no levels.
    void Load();
    // Builds the levels of a settings tree (the first "level" element and its siblings).
    void LoadFrom(const qz::core::CSettingsGroup& root);
    bool Save(const std::u16string& path) const;
    // The whole quest as quest.xml text.
    std::string SaveToText() const;
    CLevel* GetLevelById(const ObjectId& id) const;
    qz::misc::CGenericIterator<LevelList> GetLevels()
    {
        return qz::misc::CGenericIterator<LevelList>(m_Levels, &m_LevelChanges);
    }
    qz::misc::CConstGenericIterator<LevelList> GetLevels() const
    {
        return qz::misc::CConstGenericIterator<LevelList>(m_Levels, &m_LevelChanges);
    }
    unsigned EnumLevels() const { return unsigned(m_Levels.size()); }
    const LevelList& GetLevelList() const { return m_Levels; }
    void UpdateLinks();

private:
    void Write(qz::misc::CXmlWriter& writer) const;

    LevelList m_Levels;
    // Raised on every change of the list, so that script iterators may keep their place.
    uint32_t m_LevelChanges = 0;
};

} // namespace qe
