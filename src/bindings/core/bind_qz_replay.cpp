/*
 * Publishes the replay recorder and player to Lua as `qz.replay`. Each class is declared with its
 * start, stop and state methods, plus a file method that checks the path first. Two lists,
 * `g_Record` and `g_Playback`, each carry an `Instance` function returning the singleton by
 * reference, and the whole tree is inserted under `qz` at the end.
 */
#include <string>

#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "replay/playback.h"
#include "replay/record.h"

namespace qz::lua {

// `qz.replay`: the process's recorder and player, reached through qz.replay.g_Record.Instance()
// and qz.replay.g_Playback.Instance().
void BindQZReplay(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.replay");

    using replay::CPlayback;
    using replay::CRecord;
    luabind::Namespace replayList("replay");
    replayList.Add(luabind::Class<CRecord>("CRecord")
                       .Method("Start", &CRecord::Start)
                       .Method("IsRecording", &CRecord::IsRecording)
                       .Method("Stop", &CRecord::Stop)
                       .Method("SaveEvents", +[](const CRecord& self, const char16_t* path) {
                           // A nil path yields false without SaveEvents being called; otherwise
                           // SaveEvents's own result is returned.
                           return path && self.SaveEvents(path);
                       }));
    luabind::Namespace record("g_Record");
    // The lambda returns a reference to CRecord::Instance(), so scripts get the singleton rather
    // than a recorder of their own.
    record.Function("Instance", +[]() -> CRecord& { return CRecord::Instance(); });
    replayList.Add(std::move(record));
    replayList.Add(luabind::Class<CPlayback>("CPlayback")
                       .Method("Start", &CPlayback::Start)
                       .Method("IsPlaying", &CPlayback::IsPlaying)
                       .Method("Stop", &CPlayback::Stop)
                       .Method("LoadEvents", +[](CPlayback& self, const char16_t* path) {
                           // Same null guard as SaveEvents: nil gives false and LoadEvents is not
                           // reached.
                           return path && self.LoadEvents(path);
                       }));
    luabind::Namespace playback("g_Playback");
    playback.Function("Instance", +[]() -> CPlayback& { return CPlayback::Instance(); });
    replayList.Add(std::move(playback));
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(replayList));
    host.Insert(qzList);
}

} // namespace qz::lua
