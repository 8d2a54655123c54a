/*
 * Loads declared fonts. It resolves each font's texture through a finder, then takes the font
 * image from a cache keyed by properties file. A cache miss is filled from a validated ".bindump"
 * in the pack, or else by building the image from the XML. Declarations of one file share one
 * image, and each CFont points into the cached bytes. SaveBindumps writes the images built from
 * XML as dumps. The pack defaults to the process-wide one.
 */
#include "graphics/font_manager.h"

#include <cstring>
#include <utility>

#include "core/game_pack.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "diag/message.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "misc/atomic_file.h"

namespace qz::core {

namespace {

graphics::CTexture* TextureManagerItem(const char* id) { return CTextureManager::Instance().GetItem(id); }

} // namespace

CFontManager& CFontManager::Instance()
{
    static CFontManager manager;
    return manager;
}

CFontManager::CFontManager(CGamePack* pack, TextureFinder textures)
    : m_Pack(pack), m_Textures(textures ? std::move(textures) : TextureFinder(&TextureManagerItem))
{
}

CFontManager::~CFontManager()
{
    // Fonts are cleared first because they point into the cached images.
    m_Items.clear();
    // The process-wide pack may already be gone when the process-wide manager is: the dumps it
    // lent then simply end with the process. Everything else, dumps lent by a pack handed in
    // included, goes back with the cache.
    if (m_Pack) return;
    for (auto& [path, entry] : m_Cache)
        if (entry.Image.IsLent()) entry.Image.Detach();
}

CGamePack& CFontManager::Pack() const { return m_Pack ? *m_Pack : CGamePack::Instance(); }

bool CFontManager::ReloadItem(const FontDeclaration& declaration, graphics::CFont& font)
{
    // LoadItem's result is ignored, and a cached file is not rebuilt, so a reload only refreshes
    // the texture, name and colour.
    LoadItem(declaration, font);
    return true;
}

bool CFontManager::LoadItem(const FontDeclaration& declaration, graphics::CFont& font)
{
    // Set before any check, so a failed load still leaves the new name and colour.
    font.Name = declaration.id.c_str();
    font.Colour = declaration.color;

    graphics::CTexture* texture = m_Textures(declaration.image.c_str());
    if (!texture) {
        diag::CLog::Instance().Write("font", diag::LogError, "Cannot find '%s' font's texture '%s'",
                                     declaration.id.c_str(), declaration.image.c_str());
        return false;
    }
    // Glyph rectangles are pixels of one picture: a texture of several parts cannot hold them.
    if (texture->EnumFrames() > 1) {
        diag::CLog::Instance().Write("font", diag::LogError, "Font '%s' texture '%s' has more than one part",
                                     declaration.id.c_str(), declaration.image.c_str());
        return false;
    }
    font.Texture = texture;

    auto cached = m_Cache.find(declaration.file);
    if (cached == m_Cache.end()) {
        const std::string dumpPath = declaration.file + ".bindump";
        CGamePack& pack = Pack();
        // A localised font is always built from its XML.
        const bool useDump = pack.FileExists(dumpPath.c_str()) && !pack.IsLocalized(declaration.file.c_str());
        // A dump that is refused falls back to the XML build; each step logs its own failure.
        if (!(useDump && LoadDump(declaration.file, dumpPath)) && !BuildFromXml(declaration, texture))
            return false;
        // Looked up again because a successful load or build has just inserted the entry.
        cached = m_Cache.find(declaration.file);
    }
    font.SetImage(cached->second.Image.Data());
    return true;
}

bool CFontManager::LoadDump(const std::string& path, const std::string& dumpPath)
{
    misc::CDumpBytes data = misc::ReadFileBytes(Pack(), dumpPath.c_str());
    std::string reason = "missing";
    if (!data.Empty()) {
        // Pack entries need not be aligned: such an image is used from a copy.
        if (!data.Align(alignof(graphics::FontChar))) {
            reason = "out of memory";
        } else if (graphics::ValidateFontImage(data.Data(), data.Size(), &reason)) {
            // FromXml false keeps SaveBindumps from writing this image back.
            m_Cache[path] = CacheEntry{false, std::move(data)};
            return true;
        }
    }
    diag::CLog::Instance().Write("font", diag::LogWarning, "Font dump '%s' refused: %s", dumpPath.c_str(),
                                 reason.c_str());
    // The message is shown even though the XML build is tried next.
    diag::message::ShowFormat("Error", "'%s' has wrong format version or is corrupted.", dumpPath.c_str());
    return false;
}

bool CFontManager::BuildFromXml(const FontDeclaration& declaration, graphics::CTexture* texture)
{
    CGamePack& pack = Pack();
    uint32_t size = 0;
    const void* xml = pack.ReadFile(declaration.file.c_str(), &size);
    if (!xml) {
        diag::CLog::Instance().Write("font", diag::LogError, "Cannot find '%s' font's properties file '%s'",
                                     declaration.id.c_str(), declaration.file.c_str());
        return false;
    }
    std::vector<uint8_t> image;
    const graphics::FontBuildResult result = graphics::BuildFontImage(
        static_cast<const char*>(xml), size, texture->GetWidth(), texture->GetHeight(), image, declaration.file.c_str());
    // Released right after the build, since the image owns its own bytes from then on.
    pack.ReleaseFile(xml);
    if (result == graphics::FontBuildResult::NotXml) {
        diag::CLog::Instance().Write("font", diag::LogError, "Font '%s' properties file '%s' is not XML",
                                     declaration.id.c_str(), declaration.file.c_str());
        return false;
    }
    if (result == graphics::FontBuildResult::ValueTooLong) {
        diag::CLog::Instance().Write("font", diag::LogError,
                                     "Font '%s' properties file '%s' has an attribute value of 32768 bytes or more",
                                     declaration.id.c_str(), declaration.file.c_str());
        return false;
    }
    // Only the synthesized space and line break: the file describes no glyphs at all.
    if (graphics::FontHeader(image.data())->GlyphCount <= 2)
        diag::CLog::Instance().Write("font", diag::LogWarning, "Font '%s' properties file '%s' has no glyphs",
                                     declaration.id.c_str(), declaration.file.c_str());
    // An empty copy means the allocation failed.
    misc::CDumpBytes copy = misc::CDumpBytes::Copy(image.data(), image.size());
    if (copy.Empty()) {
        diag::CLog::Instance().Write("font", diag::LogError, "Out of memory for font '%s'", declaration.id.c_str());
        return false;
    }
    m_Cache[declaration.file] = CacheEntry{true, std::move(copy)};
    return true;
}

bool CFontManager::SaveBindumps()
{
    bool ok = true;
    for (const auto& [path, entry] : m_Cache) {
        if (!entry.FromXml) continue;
        std::string dumpPath = path + ".bindump";
        // Backslashes become forward slashes before writing.
        for (char& c : dumpPath)
            if (c == '\\') c = '/';
        if (!misc::WriteFileAtomically(dumpPath, entry.Image.Data(), entry.Image.Size())) {
            diag::CLog::Instance().Write("font", diag::LogError, "Cannot write font dump '%s'", dumpPath.c_str());
            ok = false;
        }
    }
    return ok;
}

graphics::CFont* CFontManager::GetItem(const char* id)
{
    if (!id) return nullptr;
    // Linear search by exact name; a null id finds nothing.
    for (auto& [key, font] : m_Items)
        if (std::strcmp(key.c_str(), id) == 0) return &font;
    return nullptr;
}

const char* CFontManager::GetItemId(const graphics::CFont* font) const
{
    for (const auto& [key, item] : m_Items)
        if (&item == font) return key.c_str();
    return nullptr;
}

} // namespace qz::core
