#include "game/game_quest.h"

#include "core/settings.h"
#include "diag/log.h"
#include "qe/level.h"

namespace game {

CGameQuest::CGameQuest() = default;
CGameQuest::~CGameQuest() = default;

void CGameQuest::Load()
{
    qz::diag::CLog::Instance().Write("app", qz::diag::LogTrace, "CGameQuest::Load(): start");
    m_Levels.reset();
    m_Tree.reset();
    m_LevelCount = 0;
    m_Tree = std::make_unique<qz::core::CSettings>();
    m_Tree->LoadXml("properties/quest.xml");
    m_LevelCount = m_Tree->GetFirstChild().EnumChildren("level");
    m_Levels = std::make_unique<qe::CLevel[]>(size_t(m_LevelCount));
    qz::diag::CLog::Instance().Write("app", qz::diag::LogTrace, "CGameQuest::Load(): done");
}

qe::CLevel* CGameQuest::GetLevelById(const qz::StringA88& id)
{
    if (!m_Tree) Load();
    // An empty id marks a free slot, so no level can be kept under it.
    if (!m_Tree || id.Empty()) return nullptr;
    int freeSlot = 0;
    for (; freeSlot < m_LevelCount && !m_Levels[freeSlot].GetId().Empty(); ++freeSlot)
        if (m_Levels[freeSlot].GetId() == id) return &m_Levels[freeSlot];
    const qz::core::CSettingsGroup* element =
        m_Tree->GetFirstChild().GetChildByAttributeRef("level", "id", std::string(id.c_str()));
    if (!element || freeSlot >= m_LevelCount) return nullptr;
    qe::CLevel& level = m_Levels[freeSlot];
    level.Load(element, false);
    // A level whose element gives it no id would leave its slot looking free: give it the id asked.
    if (level.GetId().Empty()) level.SetId(id);
    return &level;
}

} // namespace game
