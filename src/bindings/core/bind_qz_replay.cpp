#include "bindings/core/bind_qz.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/string_conversion.h"
#include "replay/playback.h"
#include "replay/record.h"

namespace qz::lua {

// `qz.replay`: the recorder and the player, reached by scripts through the globals g_Record and
// g_Playback. File names come from scripts as UTF-8.
void BindQZReplay(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.replay");

    using replay::CPlayback;
    using replay::CRecord;
    luabind::Namespace replayNs("replay");
    replayNs.Add(luabind::Class<CRecord>("CRecord")
                     .Method("Start", &CRecord::Start)
                     .Method("Stop", &CRecord::Stop)
                     .Method("IsRecording", &CRecord::IsRecording)
                     .Method("SaveEvents", +[](const CRecord& self, const char* path) {
                         return path && self.SaveEvents(misc::Utf8ToWide(path));
                     }));
    replayNs.Add(luabind::Class<CPlayback>("CPlayback")
                     .Method("LoadEvents", +[](CPlayback& self, const char* path) {
                         return path && self.LoadEvents(misc::Utf8ToWide(path));
                     })
                     .Method("Start", &CPlayback::Start)
                     .Method("Stop", &CPlayback::Stop)
                     .Method("IsPlaying", &CPlayback::IsPlaying));
    luabind::Namespace qzNs("qz");
    qzNs.Add(std::move(replayNs));
    host.Insert(qzNs);

    host.SetGlobal("g_Record", &CRecord::Instance());
    host.SetGlobal("g_Playback", &CPlayback::Instance());
}

} // namespace qz::lua
