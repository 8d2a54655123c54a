/*
 * Defines the two declarations only the main state receives: the options class, with its methods
 * and difficulty constants, and the high-score table with its entry class, its iterator and its
 * singleton table. DeclareGameOptions returns the class for the caller to add. DeclareRecords adds
 * everything itself to the list it is given, placing the iterator in a nested list named
 * CRecordTable.
 */
#include "bindings/game/game_classes.h"

#include "game/game_options.h"
#include "game/profile.h"
#include "game/record_table.h"
#include "luabind/types.h"

namespace game {

// The options' full class (main state); level states get its two constants only.
qz::luabind::Class<CGameOptions> DeclareGameOptions()
{
    using O = CGameOptions;
    // Lambdas wrap Save and the two Restore calls, discarding their results, and the two mode
    // getters; other members bind directly.
    return qz::luabind::Class<O>("CGameOptions")
        .Method("UpdateLocalSettings", &O::UpdateLocalSettings)
        .Method("Save", +[](O& o) { o.Save(); })
        .Method("RestoreOptions", +[](O& o) { o.RestoreOptions(); })
        .Method("RestoreResolution", +[](O& o) { o.RestoreResolution(); })
        .Constant("DificultyLevelNoirmal", O::DificultyLevelNoirmal)
        .Constant("DificultyLevelHard", O::DificultyLevelHard)
        .Method("GetDificultyLevel", &O::GetDificultyLevel)
        .Method("SetDificultyLevel", &O::SetDificultyLevel)
        .Method("SetSoundVolume", &O::SetSoundVolume)
        .Method("GetSoundVolume", &O::GetSoundVolume)
        .Method("SetMusicVolume", &O::SetMusicVolume)
        .Method("GetMusicVolume", &O::GetMusicVolume)
        .Method("SetVoiceVolume", &O::SetVoiceVolume)
        .Method("GetVoiceVolume", &O::GetVoiceVolume)
        .Method("GetScreenMode", &O::GetScreenMode)
        .Method("SetScreenMode", &O::SetScreenMode)
        .Method("GetBrightness", &O::GetBrightness)
        .Method("SetBrightness", &O::SetBrightness)
        .Method("IsCustomCursors", &O::IsCustomCursors)
        .Method("SetCustomCursors", &O::SetCustomCursors)
        .Method("GetFullScreenMode", +[](O& o) { return o.GetFullScreenMode(); })
        .Method("SetFullScreenMode", &O::SetFullScreenMode)
        .Method("GetProportionsMode", +[](O& o) { return o.GetProportionsMode(); })
        .Method("SetProportionsMode", &O::SetProportionsMode)
        .Method("ApplyOptionsChanges", &O::ApplyOptionsChanges)
        .Method("ApplyMusicChanges", &O::ApplyMusicChanges);
}

// The high-score table, its entries and its iterator.
void DeclareRecords(qz::luabind::Namespace& gameList)
{
    using T = CRecordTable;
    using I = CRecordTable::RecordsIteratorT;
    // Entries become script objects with Name and Score properties.
    gameList.Add(qz::luabind::Class<RecordInfo>("RecordInfo")
                     .Property("Name", &RecordInfo::Name)
                     .Property("Score", &RecordInfo::Score));
    gameList.Add(qz::luabind::Class<T>("CRecordTable")
                     .Method("GetRecords", &T::GetRecords)
                     .Method("Clear", &T::Clear)
                     .Method("GetLastRecordPos", &T::GetLastRecordPos)
                     .Method("AddRecord", &T::AddRecord)
                     .Method("Save", &T::Save));
    // A nested list named after the table, so the iterator sits under CRecordTable inside the list
    // passed in.
    qz::luabind::Namespace nested("CRecordTable");
    nested.Add(qz::luabind::Class<I>("RecordsIteratorT")
                   .Method("Get", +[](const I& it) -> RecordInfo& {
                       // A null pointer from Current means no entry to give, reported as the end
                       // or a changed table.
                       RecordInfo* record = it.Current();
                       // Refused before the dereference below could meet a null pointer.
                       if (!record)
                           qz::luabind::RefuseCall("game.CRecordTable.RecordsIteratorT.Get: the iterator is at its end "
                                                   "or its table has changed.\n");
                       return *record;
                   })
                   .Method("Next", &I::Next)
                   .Method("IsEnd", &I::IsEnd));
    gameList.Add(std::move(nested));
    // The singleton table holding Instance, added last to the same list.
    AddSingletonTable(gameList, "g_RecordTable", +[]() { return &g_RecordTable::Instance(); });
}

} // namespace game
