#pragma once
#include <string>

namespace qe {

// The quest description: loaded from properties/quest.xml or its binary dump.
class CQuestData {
public:
    // Called once at the end of the game's start-up (saves enabled). The description itself is
    // read when the quest model joins; until then this only records the call.
    void Load();
    bool IsLoadRequested() const { return m_LoadRequested; }
    // Writes "properties/quest.bindump" from the description loaded from XML; false when there is
    // none or the file cannot be written.
    bool SaveBindump();
    bool IsLoadedFromXml() const { return m_LoadedFromXml; }

private:
    bool m_LoadedFromXml = false;
    bool m_LoadRequested = false;
};

// The quest-data singleton, created on first use.
struct g_QuestData {
    static CQuestData& Instance();
};

// "Tessary Framework Quest Engine 1.2.1:11734 (branches)"
std::u16string GetVersionString();

} // namespace qe
