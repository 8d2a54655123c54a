// Clips create their particle objects through the clip-object factory table.
#include "misc/anim/clip.h"
#include "misc/anim/particle_object.h"

namespace {

const bool g_ParticleObjectRegistered = [] {
    qz::misc::anim::RegisterClipObjectType(qz::misc::anim::CClipsLoader::TypeParticle,
                                           []() -> qz::misc::anim::CClipObject* {
                                               return new qz::misc::anim::CParticleObject();
                                           });
    return true;
}();

} // namespace
