#include "app/resource_loaders.h"

#include <algorithm>
#include <cstring>

#include "app/application.h"
#include "core/resource_declarations.h"
#include "graphics/font_manager.h"
#include "graphics/particles_loader.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "misc/anim/clips_loader.h"
#include "misc/string_table.h"
#include "sound/audiomanager.h"
#include "sound/sounddecls.h"

namespace qz::core {

namespace {

void LoadParticles(CApplication&)
{
    graphics::CParticlesLoader::Instance().Load();
}

bool SaveParticles()
{
    graphics::CParticlesLoader& particles = graphics::CParticlesLoader::Instance();
    return !particles.OwnsBlock() || particles.SaveBindump();
}

void LoadClips(CApplication&)
{
    misc::anim::CClipsLoader::Instance().Load();
}

bool SaveClips()
{
    misc::anim::CClipsLoader& clips = misc::anim::CClipsLoader::Instance();
    return !clips.IsOwned() || clips.SaveBindump();
}

void LoadFontDeclarations(CApplication& app)
{
    app.GetResourceDeclarations()->LoadFile("properties/fonts.xml", nullptr);
}

void LoadTextures(CApplication&)
{
    // The texture information is built once per process and points into this dump: loading the
    // dump again (a second application in the same process) would free what every texture reads.
    if (CTextureManager::Instance().IsInformationBuilt())
        return;
    if (CTexturesBindump::Instance().Load())
        CTextureManager::Instance().BuildTextureInformation(&CTexturesBindump::Instance());
}

bool SaveTextures()
{
    CTexturesBindump textures;
    return !textures.Load() || !textures.IsOwned() || textures.Save();
}

// The sound descriptions are dropped once the audio manager has made its sound types.
void LoadSounds(CApplication&)
{
    sound::CSoundDecls sounds;
    if (sounds.Load())
        CAudioManager::Instance().LoadSoundTypes(sounds);
}

bool SaveSounds()
{
    sound::CSoundDecls sounds;
    return !sounds.Load() || !sounds.Owned || sounds.WriteBindump();
}

bool SaveStrings()
{
    const misc::CStringTable& strings = misc::CStringTable::Instance();
    return !strings.GetImage() || strings.SaveBinaries();
}

void LoadFonts(CApplication& app)
{
    CFontManager::Instance().CreateItems(*app.GetResourceDeclarations(), nullptr);
}

bool SaveFonts()
{
    return CFontManager::Instance().SaveBindumps();
}

} // namespace

CResourceLoaders::CResourceLoaders()
    : m_Loaders{
          {"particles", &LoadParticles, &SaveParticles, 4},
          {"clips", &LoadClips, &SaveClips, 3},
          {"font declarations", &LoadFontDeclarations, nullptr, 0},
          {"textures", &LoadTextures, &SaveTextures, 1},
          {"sounds", &LoadSounds, &SaveSounds, 2},
          {"strings", nullptr, &SaveStrings, 5},
          {"fonts", &LoadFonts, &SaveFonts, 6},
      }
{
}

void CResourceLoaders::Load(CApplication& app) const
{
    for (const ResourceLoader& loader : m_Loaders)
        if (loader.load)
            loader.load(app);
}

bool CResourceLoaders::SaveDumps() const
{
    std::vector<const ResourceLoader*> writers;
    for (const ResourceLoader& loader : m_Loaders)
        if (loader.saveDump)
            writers.push_back(&loader);
    std::stable_sort(writers.begin(), writers.end(),
                     [](const ResourceLoader* a, const ResourceLoader* b) { return a->dumpOrder < b->dumpOrder; });
    bool all = true;
    for (const ResourceLoader* writer : writers)
        all = writer->saveDump() && all;
    return all;
}

bool CResourceLoaders::SaveDump(const char* name) const
{
    for (const ResourceLoader& loader : m_Loaders)
        if (loader.saveDump && std::strcmp(loader.name, name) == 0)
            return loader.saveDump();
    return false;
}

} // namespace qz::core
