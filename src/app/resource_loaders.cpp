#include "app/resource_loaders.h"

#include <algorithm>
#include <cstring>

#include "app/application.h"
#include "core/resource_declarations.h"
#include "diag/log.h"
#include "graphics/font_manager.h"
#include "graphics/particles_loader.h"
#include "core/game_pack.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_bindump.h"
#include "misc/anim/clips_loader.h"
#include "misc/file_system.h"
#include "misc/string_table.h"
#include "sound/audiomanager.h"
#include "sound/sounddecls.h"

namespace qz::core {

namespace {

bool Exists(const char* path)
{
    return CGamePack::Instance().FileExists(path);
}

bool FolderHasXml(const char16_t* mask)
{
    std::vector<std::u16string> files;
    misc::FindFiles(files, mask);
    return !files.empty();
}

// A dump is only written from descriptions that hold something: an empty one would be read in
// place of its XML at the next start. Where the descriptions are missing altogether there is
// nothing to dump, which is said and is no failure; where they are there and give nothing (or
// their dump is damaged and cannot be replaced from them), the run fails.
bool NoDump(const char* dump, const char* description, bool descriptionThere, bool dumpThere)
{
    diag::CLog& log = diag::CLog::Instance();
    if (!descriptionThere && !dumpThere) {
        log.Write("app", diag::LogWarning, "%s not written: %s not found", dump, description);
        return true;
    }
    if (!descriptionThere) {
        log.Write("app", diag::LogError, "%s not written: it is damaged and %s, which it is made from, is not found",
                  dump, description);
        return false;
    }
    log.Write("app", diag::LogError, "%s not written: nothing usable was read from %s", dump, description);
    return false;
}

void LoadParticles(CApplication&)
{
    graphics::CParticlesLoader::Instance().Load();
}

bool SaveParticles()
{
    graphics::CParticlesLoader& particles = graphics::CParticlesLoader::Instance();
    if (particles.GetBlockSize() != 0 && !particles.OwnsBlock())
        return true; // read from its dump
    if (particles.GetCount() == 0)
        return NoDump("properties/particles.bindump", "properties/particle.xml",
                      Exists("properties/particle.xml") || FolderHasXml(u"properties/particles/*.xml"),
                      Exists("properties/particles.bindump"));
    return particles.SaveBindump();
}

void LoadClips(CApplication&)
{
    misc::anim::CClipsLoader::Instance().Load();
}

bool SaveClips()
{
    misc::anim::CClipsLoader& clips = misc::anim::CClipsLoader::Instance();
    if (clips.Size() != 0 && !clips.IsOwned())
        return true; // read from its dump
    if (clips.GetClipCount() == 0)
        return NoDump(misc::anim::CClipsLoader::kDumpPath, misc::anim::CClipsLoader::kXmlPath,
                      Exists(misc::anim::CClipsLoader::kXmlPath) || FolderHasXml(u"clips/*.xml"),
                      Exists(misc::anim::CClipsLoader::kDumpPath));
    return clips.SaveBindump();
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
    const bool loaded = textures.Load();
    if (loaded && !textures.IsOwned())
        return true; // read from its dump
    if (!loaded || textures.ImageCount() == 0)
        return NoDump(CTexturesBindump::kDumpPath, CTexturesBindump::kXmlPath, Exists(CTexturesBindump::kXmlPath),
                      Exists(CTexturesBindump::kDumpPath));
    return textures.Save();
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
    const bool loaded = sounds.Load();
    if (loaded && !sounds.Owned)
        return true; // read from its dump
    if (!loaded || sounds.GetCount() == 0)
        return NoDump("properties/sounds.bindump", "properties/sounds.xml", Exists("properties/sounds.xml"),
                      Exists("properties/sounds.bindump"));
    return sounds.WriteBindump();
}

bool SaveStrings()
{
    const misc::CStringTable& strings = misc::CStringTable::Instance();
    if (!strings.GetImage() || strings.GetCount() == 0)
        return NoDump("strings.xml.bin_utf16le", "properties/strings.xml", Exists("properties/strings.xml"), false);
    return strings.SaveBinaries();
}

void LoadFonts(CApplication& app)
{
    CFontManager::Instance().CreateItems(*app.GetResourceDeclarations(), nullptr);
    if (CFontManager::Instance().GetItems().empty())
        diag::CLog::Instance().Write("font", diag::LogWarning, "properties/fonts.xml declares no font that loads: no text is drawn");
}

bool SaveFonts()
{
    if (CFontManager::Instance().GetItems().empty() && Exists("properties/fonts.xml"))
        return NoDump("the font dumps", "properties/fonts.xml", true, false);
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
