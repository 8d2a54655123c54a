// What HUDs and traces do every frame from Lua, each against the same call from C++ in the same
// run: FormatString with two arguments (a text and a number) against StringFormatW, and
// qz.diag.LogA of a short line against CLog::Write. The ratio is the binding's cost per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bindings/core/bind_qz.h"
#include "lua_loop.h"
#include "diag/log.h"
#include "lua/lua.h"
#include "misc/string_format.h"

namespace {

struct Bench {
    qz::lua::CLua host{"format_log_bench", false};
    std::string logPath = (std::filesystem::temp_directory_path() / "qz_format_log_bench.qzlog").string();

    Bench()
    {
        qz::lua::BindQZ(host);
        qz::diag::CLog::Instance().Open(logPath);
        host.Run(std::string("fmt, name = _T('%s: %d points'), _T('player')"));
    }
    ~Bench()
    {
        qz::diag::CLog::Instance().Close();
        std::remove(logPath.c_str());
    }
    void Run(benchmark::State& state, const char* body)
    {
        qz::luabind::CurrentHost scope(host);
        RunLuaThousand(state, host.GetLuaState(),
                       std::string("return function() local fmt, name = fmt, name for i = 1, 1000 do ") + body +
                           " end end");
    }
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_LuaFormatString(benchmark::State& s) { Shared().Run(s, "local t = FormatString(fmt, name, i)"); }

void BM_CppStringFormatW(benchmark::State& s)
{
    Shared();
    const std::u16string format = u"%s: %d points", name = u"player";
    for (auto _ : s) {
        for (int i = 1; i <= 1000; ++i) {
            char16_t buffer[32768];
            const size_t n = qz::misc::StringFormatW(buffer, 32768, format.c_str(), name, i);
            std::u16string text(buffer, n);
            benchmark::DoNotOptimize(text);
        }
    }
    s.SetItemsProcessed(s.iterations() * 1000);
}

void BM_LuaLogA(benchmark::State& s) { Shared().Run(s, "qz.diag.LogA('bench', 1, 'frame done')"); }

void BM_CppLogWrite(benchmark::State& s)
{
    Shared();
    for (auto _ : s)
        for (int i = 1; i <= 1000; ++i) qz::diag::CLog::Instance().Write("bench", 1, "frame done");
    s.SetItemsProcessed(s.iterations() * 1000);
}

BENCHMARK(BM_LuaFormatString);
BENCHMARK(BM_CppStringFormatW);
BENCHMARK(BM_LuaLogA);
BENCHMARK(BM_CppLogWrite);

} // namespace
