/*
 * Wraps one pack read in a CDumpBytes that lends the pack's pointer. When the bytes are given
 * back, GiveBackToPack calls ReleaseFile on the same pack.
 */
#include "core/pack_bytes.h"

#include <cstdint>

#include "core/game_pack.h"

namespace qz::core {

namespace {

void GiveBackToPack(void* pack, const void* data) { static_cast<CGamePack*>(pack)->ReleaseFile(data); }

} // namespace

misc::CDumpBytes ReadPackBytes(CGamePack& pack, const char* path)
{
    if (!path || !*path)
        return misc::CDumpBytes();
    uint32_t size = 0;
    const void* data = pack.ReadFile(path, &size);
    return misc::CDumpBytes::Lend(data, size, &GiveBackToPack, &pack);
}

} // namespace qz::core
