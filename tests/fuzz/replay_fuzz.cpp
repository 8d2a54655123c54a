/*
 * Fuzzes replay playback. The bytes are loaded as serialized event records, played against a clock
 * the target sets, and passed to a sink that adds up every argument it receives. MakeSeeds
 * serializes one record per event kind, an empty list and a shortened copy of the full list. Only
 * the sink's total carries over from one input to the next, into g_Sum.
 */
#include <cstdint>
#include <vector>

#include "diag/message.h"
#include "fuzz/driver/seeds.h"
#include "replay/event_record.h"
#include "replay/input_sink.h"
#include "replay/playback.h"

namespace {

using namespace qz::replay;

// Touches every argument so replayed values are really read.
class CountingSink : public IInputSink {
public:
    uint64_t sum = 0;
    void OnMouseDown(int x, int y, int b, int m) override { sum += unsigned(x + y + b + m); }
    void OnMouseUp(int x, int y, int b, int m) override { sum += unsigned(x + y + b + m); }
    void OnMouseMove(int x, int y, int m) override { sum += unsigned(x + y + m); }
    void OnDoubleClick(int x, int y, int m) override { sum += unsigned(x + y + m); }
    void OnMouseWheel(int x, int y, int s, int m) override { sum += unsigned(x + y + s + m); }
    void OnKeyDown(int k, int m, intptr_t l) override { sum += unsigned(k + m) + uint64_t(l); }
    void OnKeyUp(int k, int m, intptr_t l) override { sum += unsigned(k + m) + uint64_t(l); }
    void OnChar(char16_t c, int m, intptr_t l) override { sum += unsigned(c + m) + uint64_t(l); }
    void MoveSystemCursor(int x, int y) override { sum += unsigned(x + y); }
};

uint64_t g_Sum = 0;

} // namespace

namespace qz::fuzz {

std::vector<std::vector<uint8_t>> MakeSeeds()
{
    std::vector<EventRecord> events;
    // Kinds up to EventMouseWheel get pointer records and the rest get key records, with values
    // taken from the kind: kind 3 gives MakePointerRecord(3, 3, -3, 30, 20, 3).
    for (int kind = 0; kind < EventKindCount; ++kind)
        events.push_back(kind <= EventMouseWheel ? MakePointerRecord(kind, kind & 7, -kind, 10 * kind, 20, kind)
                                                 : MakeKeyRecord(kind, 1, 0x41 + kind, 0x001E0001u, kind * 3));
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(SerializeEvents(events));
    seeds.push_back(SerializeEvents({}));
    std::vector<uint8_t> cut = SerializeEvents(events);
    // Dropping the last seven bytes cuts the final record short, so the full list must serialize
    // to at least seven bytes.
    cut.resize(cut.size() - 7);
    seeds.push_back(cut);
    return seeds;
}

} // namespace qz::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qz::diag::message::Supress(true);
    int now = 0;
    // The clock lambda reads now by reference, so each assignment to now below moves playback
    // time.
    CPlayback playback([&] { return now; });
    if (!playback.LoadEventsFromMemory(data, size, "fuzz"))
        return 0;
    CountingSink sink;
    playback.Start();
    for (now = 0; now < 64 && playback.IsPlaying(); now += 16)
        playback.Update(sink);
    // One more update runs with the clock at the largest int, far past any time the loop reached.
    now = 0x7FFFFFFF;
    playback.Update(sink);
    g_Sum += sink.sum;
    return 0;
}
