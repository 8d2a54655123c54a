/*
 * Keeps the high-score table in memory. Clear fills it with kMaxRecords placeholder entries, and
 * AddRecord updates or inserts a profile's entry in descending score order. Each change bumps a
 * version that ends every iterator made before it. The constructor takes the default player name
 * from the records_window constants; without that group the name stays empty.
 */
#include "game/record_table.h"

#include "app/application.h"
#include "core/settings.h"
#include "game/profile.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "misc/string_table.h"

namespace game {

RecordInfo* CRecordTable::RecordsIteratorT::Current() const
{
    if (IsEnd()) return nullptr;
    // Walks the list from its start, one step per entry before the index.
    return &*std::next(m_Table->m_Records.begin(), ptrdiff_t(m_Index));
}

CRecordTable::CRecordTable(const qz::core::CSettingsGroup* constants)
{
    if (!constants && qz::core::g_Application && qz::core::g_Application->GetSettings())
        constants = &qz::core::g_Application->GetSettings()->GetChild("Constants");
    const qz::core::CSettingsGroup* window = constants ? constants->GetChildRef("records_window") : nullptr;
    if (!window) return;
    const std::string& name = window->GetValue("def_player_name");
    // A non-empty value names a string-table entry whose formatted text becomes the name.
    m_DefaultPlayerName = name.empty() ? std::u16string(u"Player")
                                       : qz::misc::CStringTable::Instance().FormatByStringsID(qz::misc::Utf8ToWide(name));
    if (m_DefaultPlayerName.empty()) m_DefaultPlayerName = u"Player";
}

void CRecordTable::Clear()
{
    // New entries: scripts holding the old ones must see them gone, not changed into others.
    m_Records.clear();
    m_Records.resize(kMaxRecords, RecordInfo(m_DefaultPlayerName, 0, std::u16string()));
    m_LastRecordPos = -1;
    Changed();
}

int CRecordTable::AddRecord(const CProfile& profile, int score)
{
    const std::u16string& guid = profile.GetGameGUID();
    for (RecordInfo& r : m_Records) {
        // Only an entry of this game guid scoring no more than the new score is updated: 80, 60
        // (this guid), 40 with 70 gives 80, 70, 40 and position 2.
        if (r.GameGuid != guid || r.Score > score) continue;
        r.Score = score;
        r.Name = profile.GetName();
        m_Records.sort([](const RecordInfo& a, const RecordInfo& b) { return a.Score > b.Score; });
        Changed();
        int position = 1;
        for (const RecordInfo& e : m_Records) {
            if (e.GameGuid == guid) break;
            ++position;
        }
        m_LastRecordPos = position;
        return position;
    }
    int position = 1;
    auto at = m_Records.begin();
    // Ties keep older entries ahead: 50, 40, 30 with 35 gives position 3. When no entry scores
    // lower, the result is -1.
    while (at != m_Records.end() && at->Score >= score) {
        ++at;
        ++position;
    }
    if (at == m_Records.end()) return -1;
    m_LastRecordPos = position;
    m_Records.insert(at, RecordInfo(profile.GetName(), score, guid));
    while (m_Records.size() > kMaxRecords) m_Records.pop_back();
    Changed();
    return m_LastRecordPos;
}

void CRecordTable::SetFolder(const std::u16string& folder)
{
    m_Folder = folder;
    if (!qz::misc::PathFileExists(folder)) qz::misc::CreateDirectories(folder);
}

CRecordTable& g_RecordTable::Instance()
{
    static CRecordTable table;
    return table;
}

} // namespace game
