// What `qz.core` costs a frame: a script workload of 1,000 CTimer.GetTime, 100 IsSound(handle)
// and 100 GetChild(...).GetValue(...) lookups, against the same work done in C++, the two taking
// turns part by part in each iteration so that the machine's load weighs on both alike. The
// counters give both times per frame, their ratio (x_cpp), the script's share of a 60 Hz frame,
// and each part's script time and ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <lua.hpp>

#include "app/application.h"
#include "bindings/core/bind_qz.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "lua/lua.h"
#include "luabind/host.h"
#include "sound/audiomanager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Both the script and the C++ part read main_menu's sound_volume, "80", so each of their 100
// lookups adds 2 and the settings part returns 200.
const char* const kConstants = R"(<Constants>
  <default_options screen_width="1024" screen_height="768"/>
  <main_menu ui_speed="1" sound_volume="80" music_volume="60"/>
  <tracks_options fade_time="1500"/>
</Constants>)";

// The three parts of a frame, each a function returning something that depends on every call.
const char* const kFrame = R"lua(
return function()
  local sum = 0
  for i = 1, 1000 do sum = sum + timers[i].GetTime() end
  return sum
end, function()
  local live = 0
  for h = 1, 100 do if audio.IsSound(h) then live = live + 1 end end
  return live
end, function()
  local n = 0
  for i = 1, 100 do n = n + #constants.GetChild("main_menu", false).GetValue("sound_volume").c_str() end
  return n
end)lua";

// Run once to make the globals timers, audio and constants that kFrame's functions read; these
// 1,000 timers are separate from the C++ ones.
const char* const kSetup = R"lua(
local app = qz.core.g_Application
timers = {}
local tm = app.GetTimeManager()
for i = 1, 1000 do timers[i] = tm.AttachTimer(nil) end
audio = app.GetAudioManager()
constants = app.GetSettings().GetChild("Constants", false)
)lua";

struct Frame {
    fs::path folder;
    qz::core::CApplication* app = nullptr;
    qz::lua::CLua* host = nullptr;
    std::vector<qz::core::CTimer*> timers;
    // Registry references to the three functions of kFrame; LUA_NOREF until the constructor fills
    // them.
    int parts[3] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};

    Frame()
    {
        // Overwrite flag 0 keeps drivers the caller has already chosen, while the two paths below
        // are always pointed into the temporary folder.
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // The process id in the folder name keeps concurrent runs apart.
        folder = fs::temp_directory_path() / ("qz_core_frame_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder / "game");
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        fs::current_path(folder / "game");
        // Kept to the end of the process, as the program keeps its application.
        app = new qz::core::CApplication();
        app->GetSettings()->LoadXmlString(kConstants);
        host = new qz::lua::CLua("bench", false);
        qz::lua::BindQZ(*host);
        lua_State* L = host->GetLuaState();
        qz::luabind::CurrentHost scope(*host);
        // Any failing step leaves its error message on top of the stack, which is printed before
        // the process exits; on success lua_pcall leaves the three functions on the stack.
        if (luaL_dostring(L, kSetup) != 0 || luaL_loadstring(L, kFrame) != 0 || lua_pcall(L, 0, 3, 0) != 0) {
            std::fprintf(stderr, "core_frame_bench: %s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        // luaL_ref pops the top value and the third function is on top, so counting down from 2
        // keeps parts[i] in kFrame's order.
        for (int i = 2; i >= 0; --i) parts[i] = luaL_ref(L, LUA_REGISTRYINDEX);
        for (int i = 0; i < 1000; ++i) timers.push_back(qz::core::CTimeManager::Instance().AttachTimer());
    }
    ~Frame()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Fetches the part's function by reference, calls it with the host current, converts the
    // result and pops it, so the stack stays level across iterations.
    double Script(int part)
    {
        lua_State* L = host->GetLuaState();
        qz::luabind::CurrentHost scope(*host);
        lua_rawgeti(L, LUA_REGISTRYINDEX, parts[part]);
        lua_call(L, 0, 1);
        const double r = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return r;
    }

    // The same three parts in C++; any part other than 0 or 1 is the settings lookups.
    double Cpp(int part)
    {
        if (part == 0) {
            long sum = 0;
            for (qz::core::CTimer* t : timers) sum += t->GetTime();
            return double(sum);
        }
        if (part == 1) {
            int live = 0;
            const qz::core::CAudioManager& audio = qz::core::CAudioManager::Instance();
            // IsSound's result counts as 0 or 1.
            for (uint32_t h = 1; h <= 100; ++h) live += audio.IsSound(h);
            return live;
        }
        const qz::core::CSettingsGroup& constants = app->GetSettings()->GetChild("Constants");
        size_t n = 0;
        for (int i = 0; i < 100; ++i) n += constants.GetChild("main_menu").GetValue("sound_volume").size();
        return double(n);
    }
};

Frame& Shared()
{
    // Built on the first call and shared by every iteration and run.
    static Frame* frame = new Frame();
    return *frame;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_CoreScriptFrame(benchmark::State& state)
{
    Frame& f = Shared();
    // Each part's time is summed over all iterations so that per-part ratios can be formed at the
    // end.
    double script[3] = {}, cpp[3] = {};
    for (auto _ : state) {
        double frame = 0;
        for (int part = 0; part < 3; ++part) {
            const auto start = Clock::now();
            // Within each part the C++ work runs first and the script straight after, timed back
            // to back.
            benchmark::DoNotOptimize(f.Cpp(part));
            const auto middle = Clock::now();
            benchmark::DoNotOptimize(f.Script(part));
            const auto end = Clock::now();
            cpp[part] += Seconds(start, middle);
            script[part] += Seconds(middle, end);
            // Only script time goes into the frame, so the reported iteration time is the
            // script's.
            frame += Seconds(middle, end);
        }
        state.SetIterationTime(frame);
    }
    const double frames = double(state.iterations());
    const double scriptSeconds = script[0] + script[1] + script[2], cppSeconds = cpp[0] + cpp[1] + cpp[2];
    state.counters["script_us"] = scriptSeconds * 1e6 / frames;
    state.counters["cpp_us"] = cppSeconds * 1e6 / frames;
    // For example 300 µs of script against 30 µs of C++ gives 10.
    state.counters["x_cpp"] = scriptSeconds / cppSeconds;
    // Seconds per frame divided by a 60 Hz frame's 1/60 s, as a percentage: 500 µs per frame gives
    // 0.0005 × 60 × 100 = 3.
    state.counters["share_of_60hz_frame_pct"] = scriptSeconds / frames * 60.0 * 100.0;
    const char* const names[3] = {"timers", "sounds", "settings"};
    for (int part = 0; part < 3; ++part) {
        state.counters[std::string(names[part]) + "_us"] = script[part] * 1e6 / frames;
        state.counters[std::string(names[part]) + "_x_cpp"] = script[part] / cpp[part];
    }
}
// UseManualTime makes the figure the script time passed to SetIterationTime, not the loop's wall
// time.
BENCHMARK(BM_CoreScriptFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
