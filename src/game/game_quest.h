#pragma once
#include <memory>

#include "misc/string.h"

namespace qz::core {
class CSettings;
}
namespace qe {
class CLevel;
}

namespace game {

// The quest's levels straight from properties/quest.xml, each built when a script first asks for
// it by id. Levels stay owned by the list; a new Load destroys them.
class CGameQuest {
public:
    CGameQuest();
    ~CGameQuest();
    CGameQuest(const CGameQuest&) = delete;
    CGameQuest& operator=(const CGameQuest&) = delete;

    // (Re)reads the quest file; every level slot becomes free.
    void Load();
    // The level of that id, built in the first free slot on first use; null when the file has no
    // such level or every slot is taken.
    qe::CLevel* GetLevelById(const qz::StringA88& id);
    int GetLevelCount() const { return m_LevelCount; }

private:
    std::unique_ptr<qz::core::CSettings> m_Tree;
    std::unique_ptr<qe::CLevel[]> m_Levels;
    int m_LevelCount = 0;
};

} // namespace game
