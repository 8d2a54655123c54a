#pragma once
#include <utility>
#include <vector>

namespace qz::core {

class CApplication;

// One kind of resource description: how the game's start-up loads it and how "--create-dumps"
// writes its binary dump. Either step may be missing: the string table is read by the
// application's constructor, the font declarations have no dump of their own.
struct ResourceLoader {
    const char* name;
    void (*load)(CApplication& app); // null: nothing to load at start-up
    // null: no dump. False when descriptions built from their XML could not be written (the
    // writer logs which file); nothing to write (the descriptions came from the dump itself, or
    // there are none) is not a failure.
    bool (*saveDump)();
    // The writer's place among the dumps (smaller first). The dumps keep an order of their own:
    // textures, sounds, clips, particles, strings, fonts, then what the layers above add.
    int dumpOrder;
};

// The one list of resource loaders, in start-up order: particles, clips, font declarations,
// textures, sounds, strings (loaded already), fonts (after the textures that hold their glyphs).
// The layers above the application append theirs (the quest).
class CResourceLoaders {
public:
    // The framework's loaders.
    CResourceLoaders();
    // A list of one's own (tests).
    explicit CResourceLoaders(std::vector<ResourceLoader> loaders) : m_Loaders(std::move(loaders)) {}

    void Add(const ResourceLoader& loader) { m_Loaders.push_back(loader); }
    const std::vector<ResourceLoader>& GetLoaders() const { return m_Loaders; }

    // The end of the game's start-up: every load step in list order.
    void Load(CApplication& app) const;
    // "--create-dumps": every dump writer in dump order, each whatever the others did; false when
    // any dump could not be written.
    bool SaveDumps() const;
    // One writer by its loader's name ("--dump-textures"); false as above, or for an unknown name.
    bool SaveDump(const char* name) const;

private:
    std::vector<ResourceLoader> m_Loaders;
};

} // namespace qz::core
