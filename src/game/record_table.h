#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "misc/script_liveness.h"

namespace qz::core {
class CSettingsGroup;
}

namespace game {

class CProfile;

// One line of the high-score list. Scripts hold the table's own entries, which die with them.
struct RecordInfo : qz::misc::CScriptTracked {
    RecordInfo() = default;
    RecordInfo(std::u16string name, int32_t score, std::u16string gameGuid)
        : Name(std::move(name)), Score(score), GameGuid(std::move(gameGuid))
    {
    }
    std::u16string Name;
    int32_t Score = 0;
    std::u16string GameGuid;
};

// The high-score list: at most ten entries, highest score first, kept in memory only.
class CRecordTable {
public:
    static constexpr size_t kMaxRecords = 10;
    using RecordList = std::list<RecordInfo>;

    // Walks the entries in table order. Any change of the list's entries ends it (IsEnd true), so
    // an iterator kept across a change never reaches a removed entry.
    class RecordsIteratorT {
    public:
        explicit RecordsIteratorT(CRecordTable& table) : m_Table(&table), m_Version(table.m_Version) {}
        bool IsEnd() const { return m_Version != m_Table->m_Version || m_Index >= m_Table->m_Records.size(); }
        void Next()
        {
            if (!IsEnd()) ++m_Index;
        }
        // The current entry; null at the end.
        RecordInfo* Current() const;

    private:
        CRecordTable* m_Table;
        uint64_t m_Version;
        size_t m_Index = 0;
    };

    // `constants` stands for the application's "Constants" group (null: the application's own).
    explicit CRecordTable(const qz::core::CSettingsGroup* constants = nullptr);
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    void Clear();
    // The 1-based position of the profile's entry, or -1 when the score does not enter.
    int AddRecord(const CProfile& profile, int score);
    RecordsIteratorT GetRecords() { return RecordsIteratorT(*this); }
    const RecordList& GetRecordList() const { return m_Records; }
    int GetLastRecordPos() const { return m_LastRecordPos; }
    void Save() const {}
    void Load() {}
    void SetFolder(const std::u16string& folder);
    const std::u16string& GetDefaultPlayerName() const { return m_DefaultPlayerName; }

private:
    void Changed() { ++m_Version; }

    int32_t m_LastRecordPos = -1;
    RecordList m_Records;
    std::u16string m_Folder;
    std::u16string m_DefaultPlayerName;
    uint64_t m_Version = 0;
};

struct g_RecordTable {
    static CRecordTable& Instance();
};

} // namespace game
