// The quest model against its baselines, measured in the same run:
// - loading a generated quest.xml (20 levels x 10 scenes x 50 objects) into the model, against
//   reading the same text into the settings tree alone;
// - the hit test of a mouse position over a scene of 200 objects (rectangle first, no texture
//   behind them), against a bare loop of IsContains over the same rectangles;
// - one level of that quest from the quest dump (Load, which checks the whole image, then
//   CreateLevel), against the same level from quest.xml (LoadXml, then CLevel::Load), both read
//   from files on disk. The goal is the dump at least 10 times faster.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "misc/poly.h"
#include "qe/area.h"
#include "qe/clip_object.h"
#include "qe/quest.h"
#include "qe/quest_data.h"
#include "qe/quest_dump_writer.h"

namespace {

using qz::misc::Vector;

std::string MakeQuestText(int levels, int scenes, int objects)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quest >\n";
    for (int l = 0; l < levels; ++l) {
        text += "<level id=\"level" + std::to_string(l) + "\" s1=\"start()\" s2=\"\" >\n";
        for (int s = 0; s < scenes; ++s) {
            text += "<scene id=\"scene" + std::to_string(s) +
                    "\" size=\"1024 768\" offset=\"0 0\" flags=\"0\" script=\"show()\" group_id=\"\" >\n<objects >\n";
            for (int o = 0; o < objects; ++o)
                text += "<object object_flags=\"0\" id=\"obj" + std::to_string(o) +
                        "\" hint=\"A hint\" ud=\"\" editor_flags=\"0\" s1=\"quest.on_found(&quot;obj&quot;)\" s2=\"\" "
                        "s3=\"\" s4=\"\" offset=\"" + std::to_string(o * 20) + " 300.500\" angle=\"0.250\" "
                        "size=\"64 48\" type=\"clip\" color=\"-1\" clip_id=\"\" use_alpha=\"false\" />\n";
            text += "</objects>\n<areas >\n<area object_flags=\"0\" id=\"door\" hint=\"\" ud=\"\" editor_flags=\"0\" "
                    "s1=\"\" s2=\"\" s3=\"\" s4=\"\" >\n<point offset=\"0 0\" />\n<point offset=\"10 0\" />\n"
                    "<point offset=\"10 10\" />\n</area>\n</areas>\n</scene>\n";
        }
        text += "</level>\n";
    }
    return text + "</Quest>\n";
}

const std::string& QuestText()
{
    static const std::string text = MakeQuestText(20, 10, 50);
    return text;
}

void BM_QuestLoadIntoModel(benchmark::State& state)
{
    const std::string& text = QuestText();
    for (auto _ : state) {
        qz::core::CSettings settings;
        settings.LoadXmlString(text);
        qe::CQuest quest;
        quest.LoadFrom(settings);
        benchmark::DoNotOptimize(quest.EnumLevels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_QuestLoadIntoModel)->Unit(benchmark::kMillisecond);

void BM_QuestSettingsTreeOnly(benchmark::State& state)
{
    const std::string& text = QuestText();
    for (auto _ : state) {
        qz::core::CSettings settings;
        benchmark::DoNotOptimize(settings.LoadXmlString(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_QuestSettingsTreeOnly)->Unit(benchmark::kMillisecond);

// 200 turned clip rectangles (rectangle test only) over a 1024 x 768 scene.
qe::CScene& HitScene()
{
    static qe::CScenePtr scene = [] {
        qe::CScenePtr s(new qe::CScene);
        for (int i = 0; i < 200; ++i) {
            boost::intrusive_ptr<qe::CClipObject> clip(new qe::CClipObject);
            clip->SetPos(Vector<float>(float((i * 53) % 1024), float((i * 37) % 768)));
            clip->SetSize(Vector<float>(40, 30));
            clip->SetAngle(0.1f * float(i % 7));
            s->InsertObject(clip, nullptr);
        }
        s->UpdateTotalChildList();
        return s;
    }();
    return *scene;
}

// A mouse position where nothing is hit: every object is tested, as on most mouse moves.
const Vector<float> kMouse(1020, 2);

void BM_SceneHitTest(benchmark::State& state)
{
    const qe::CScene& scene = HitScene();
    for (auto _ : state) {
        const qe::CBaseSceneObject* hit = nullptr;
        for (const auto& object : scene.GetChildList())
            if (object->IsContains(kMouse)) {
                hit = object.get();
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_SceneHitTest);

void BM_BareRectangleLoop(benchmark::State& state)
{
    std::vector<qz::misc::Poly<4>> polys;
    for (const auto& object : HitScene().GetChildList()) polys.push_back(object->GetPoly());
    for (auto _ : state) {
        int hit = -1;
        for (size_t i = 0; i < polys.size(); ++i)
            if (qz::misc::IsContains(polys[i], kMouse)) {
                hit = int(i);
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_BareRectangleLoop);

// A folder holding the generated quest as quest.xml and as its dump; the working folder from
// then on.
void UseQuestFiles()
{
    static const bool ready = [] {
        const auto folder = std::filesystem::temp_directory_path() / "qz_quest_bench";
        std::filesystem::create_directories(folder / "properties");
        std::filesystem::current_path(folder);
        std::ofstream("properties/quest.xml", std::ios::binary) << QuestText();
        qz::core::CSettings settings;
        settings.LoadXmlString(QuestText());
        std::vector<uint8_t> image;
        qe::dump::ConvertQuest(settings, image);
        std::ofstream("properties/quest.bindump", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return true;
    }();
    (void)ready;
}

const char* const kBenchLevel = "level10";

void BM_QuestLevelFromDump(benchmark::State& state)
{
    UseQuestFiles();
    qe::CQuestData& data = qe::g_QuestData::Instance();
    for (auto _ : state) {
        data.Load();
        qe::CLevelPtr level(data.CreateLevel(kBenchLevel));
        benchmark::DoNotOptimize(level->EnumScenes());
    }
    data.Release();
}
BENCHMARK(BM_QuestLevelFromDump)->Unit(benchmark::kMillisecond);

void BM_QuestLevelFromXml(benchmark::State& state)
{
    UseQuestFiles();
    for (auto _ : state) {
        qz::core::CSettings settings;
        settings.LoadXml("properties/quest.xml");
        const qz::core::CSettingsGroup* node = settings.GetChildByAttributeRef("level", "id", kBenchLevel, true);
        qe::CLevelPtr level(new qe::CLevel);
        level->Load(node, false);
        benchmark::DoNotOptimize(level->EnumScenes());
    }
}
BENCHMARK(BM_QuestLevelFromXml)->Unit(benchmark::kMillisecond);

} // namespace
