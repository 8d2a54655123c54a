#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/resource_manager.h"
#include "graphics/font.h"
#include "misc/dump_bytes.h"

namespace qz::graphics {
class CTexture;
}

namespace qz::core {

class CGamePack;

// Loads every declared font. Fonts naming the same properties file share one image; an image is
// built from the properties XML, or taken from its ".bindump" when the properties file has no copy
// in the language folder.
class CFontManager : public CResourceManager<graphics::CFont, FontDeclaration> {
public:
    // Finds a texture by image id; the texture manager's items unless a test hands in its own.
    using TextureFinder = std::function<graphics::CTexture*(const char* id)>;

    static CFontManager& Instance();

    // Null pack: the process-wide game pack.
    explicit CFontManager(CGamePack* pack = nullptr, TextureFinder textures = nullptr);
    ~CFontManager() override;
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    bool LoadItem(const FontDeclaration& declaration, graphics::CFont& font) override;
    bool ReloadItem(const FontDeclaration& declaration, graphics::CFont& font) override;

    // Writes "<properties path>.bindump" for every image built from XML. False when any dump could
    // not be written (each failure is logged); the others are still written.
    bool SaveBindumps();

    using CResourceManager::GetItem;
    graphics::CFont* GetItem(const char* id);
    const char* GetItemId(const graphics::CFont* font) const;

private:
    struct CacheEntry {
        bool FromXml = false;
        misc::CDumpBytes Image; // a dump lent by the pack (given back at the end), or a built or copied image
    };

    CGamePack& Pack() const;
    bool LoadDump(const std::string& path, const std::string& dumpPath);
    bool BuildFromXml(const FontDeclaration& declaration, graphics::CTexture* texture);

    CGamePack* m_Pack;
    TextureFinder m_Textures;
    std::map<std::string, CacheEntry> m_Cache;
};

} // namespace qz::core
