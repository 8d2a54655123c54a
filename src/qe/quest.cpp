/*
 * Keeps the quest's levels in an ordered list and moves them to and from XML. Load empties the
 * list and reads properties/quest.xml through LoadFrom, which appends. Save and SaveToText share
 * Write, which wraps every level in one "Quest" element. Every change to the list raises
 * m_LevelChanges, the counter handed to the iterators of GetLevels.
 */
#include "qe/quest.h"

#include "core/settings.h"
#include "diag/log.h"
#include "misc/xml_writer.h"
#include "qe/child_list.h"

namespace qe {

void CQuest::RemoveLevel(const CLevelPtr& level)
{
    RemoveEvery(m_Levels, level.get());
    ++m_LevelChanges;
}

void CQuest::InsertLevel(const CLevelPtr& level, CLevel* after)
{
    InsertBehind(m_Levels, level, after);
    ++m_LevelChanges;
}

void CQuest::Load()
{
    auto& log = qz::diag::CLog::Instance();
    log.Write("app", qz::diag::LogTrace, "CQuest::Load()");
    m_Levels.clear();
    ++m_LevelChanges;
    qz::core::CSettings settings;
    settings.LoadXml("properties/quest.xml");
    // LoadFrom appends, so the clear above is what keeps a reload from doubling the levels.
    LoadFrom(settings);
    log.Write("app", qz::diag::LogTrace, "done");
}

void CQuest::LoadFrom(const qz::core::CSettingsGroup& root)
{
    for (auto* node = root.GetChildRef("level", true); node; node = node->GetNextSiblingRef()) {
        CLevelPtr level(new CLevel);
        level->Load(node, false);
        m_Levels.push_back(level);
        ++m_LevelChanges;
    }
}

void CQuest::Write(qz::misc::CXmlWriter& writer) const
{
    qz::misc::CXmlElement root(writer, "Quest");
    for (const auto& level : m_Levels) level->Save(root, false);
}

bool CQuest::Save(const std::u16string& path) const
{
    qz::misc::CXmlWriter writer(true);
    Write(writer);
    return writer.SaveToFile(path);
}

std::string CQuest::SaveToText() const
{
    qz::misc::CXmlWriter writer(true);
    Write(writer);
    return writer.GetText();
}

CLevel* CQuest::GetLevelById(const ObjectId& id) const
{
    // The first level with that id wins; null when none matches.
    for (const auto& level : m_Levels)
        if (level->GetId() == id) return level.get();
    return nullptr;
}

void CQuest::UpdateLinks()
{
    for (auto& level : m_Levels) level->UpdateLinks();
}

} // namespace qe
