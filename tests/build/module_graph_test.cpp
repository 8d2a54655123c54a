// Every #include "…" under src/ must name a header of the including module or of a module it may
// use. The table is the one the build links by (build/<preset>/modules.txt, written from
// src/CMakeLists.txt): "folder: folders it may use", closed here over what those use in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps the module table as a map from each module folder to the folders listed after its colon.
// ModuleOf and MayUse only read it, so one table serves every file the test checks.
class ModuleTable {
public:
    explicit ModuleTable(std::istream& in)
    {
        std::string line;
        while (std::getline(in, line)) {
            // Lines with no colon, blank ones included, are skipped rather than rejected.
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            // operator[] creates the entry even when nothing follows the colon, so "platforms/os:
            // " still registers platforms/os as a module with no uses. A folder that appears on
            // two lines collects both lists in one vector.
            std::vector<std::string>& uses = m_Uses[line.substr(0, colon)];
            // The uses are split on whitespace, so the space after the colon and any trailing
            // spaces add no empty names.
            std::istringstream words(line.substr(colon + 1));
            for (std::string w; words >> w;)
                uses.push_back(w);
        }
    }

    bool Empty() const { return m_Uses.empty(); }

    // The module a source path ("graphics/renderer.h", relative to src/) belongs to: the longest
    // module folder that holds the file directly. Empty when no module holds it.
    std::string ModuleOf(const std::string& path) const
    {
        // Only the file's own folder is looked up, with no walk up to enclosing folders.
        // "misc/anim/clip.cpp" gives "misc/anim", which is its own module and not misc.
        // "fixtures/packwriter.h" gives "fixtures", which has no line in the small table, so the
        // result is empty.
        const std::string folder = fs::path(path).parent_path().generic_string();
        return m_Uses.count(folder) ? folder : std::string();
    }

    // Whether module `from` may include a header of module `to`.
    bool MayUse(const std::string& from, const std::string& to) const
    {
        // A module may always use itself, even though no line lists it among its own uses.
        if (from == to)
            return true;
        // This is a depth-first walk over the uses, closed over the whole table. The seen set
        // stops cycles such as diag → misc → diag. For graphics → platforms/os the walk goes
        // graphics, core, misc, then finds platforms/os in the uses of misc.
        std::set<std::string> seen{from};
        std::vector<std::string> todo{from};
        while (!todo.empty()) {
            const std::string m = todo.back();
            todo.pop_back();
            const auto it = m_Uses.find(m);
            // A used folder that has no line of its own ends that branch.
            if (it == m_Uses.end())
                continue;
            for (const std::string& used : it->second) {
                if (used == to)
                    return true;
                // insert().second is false for a folder already reached, so no folder is expanded
                // twice.
                if (seen.insert(used).second)
                    todo.push_back(used);
            }
        }
        return false;
    }

private:
    // Keys are module folders relative to src/ with forward slashes. Values keep the table's order
    // and may repeat.
    std::map<std::string, std::vector<std::string>> m_Uses;
};

// The quoted includes of one file's text.
std::vector<std::string> QuotedIncludes(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Blanks are allowed before '#' and between '#' and "include", so "  #  include" counts. A
        // line whose first non-blank character is not '#' is skipped, which drops "// #include".
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#')
            continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0)
            continue;
        // The opening quote is sought only after "include", and the closing quote after it.
        // Angle-bracket includes have no quote, so neither step finds one and nothing is added.
        const size_t open = line.find('"', i + 7);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos)
            out.push_back(line.substr(open + 1, close - open - 1));
    }
    return out;
}

// "file: include" for each include of `file` (relative to src/) that its module may not use.
std::vector<std::string> WrongIncludes(const ModuleTable& table, const std::string& file, const std::string& text)
{
    std::vector<std::string> wrong;
    // Include paths are judged as written, relative to src/, the same way as the including file.
    const std::string from = table.ModuleOf(file);
    for (const std::string& inc : QuotedIncludes(text)) {
        const std::string to = table.ModuleOf(inc);
        // An include whose folder is no module, such as fixtures/ or a system header, is not
        // judged. Neither is any include of a file outside every module.
        if (!from.empty() && !to.empty() && !table.MayUse(from, to))
            wrong.push_back(file + ": " + inc);
    }
    return wrong;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// diag and misc use each other, which tests the cycle guard. misc/anim is a module of its own that
// sits above graphics, although its folder lies inside misc. The longest chain runs game →
// misc/anim → graphics → core → misc → platforms/os.
const char* const kSmallTable = "platforms/os: \n"
                                "diag: platforms/os misc\n"
                                "misc: platforms/os diag\n"
                                "core: misc\n"
                                "platforms/sdl: core\n"
                                "graphics: core\n"
                                "sound: core\n"
                                "misc/anim: graphics\n"
                                "game: misc/anim sound\n";

TEST(ModuleGraph, CheckerFindsWrongWayIncludes)
{
    std::istringstream in(kSmallTable);
    const ModuleTable table(in);
    struct Case {
        const char* file;
        const char* text;
        bool allowed;
    };
    // misc/anim may use misc only through graphics → core → misc. core may not use misc/anim,
    // because no chain from core lists it. A nested folder gives no rights in either direction.
    const Case cases[] = {
        {"graphics/renderer.cpp", "#include \"graphics/texture.h\"\n", true},        // own module
        {"graphics/renderer.cpp", "#include \"core/timer.h\"\n", true},              // listed use
        {"graphics/renderer.cpp", "#include \"platforms/os/clock.h\"\n", true},      // through core, misc
        {"misc/anim/clip.cpp", "#include \"misc/string.h\"\n", true},                // parent folder below
        {"diag/log.h", "#include \"misc/string_format.h\"\n", true},                 // the foundation pair
        {"misc/string.cpp", "  #  include \"diag/log.h\"\n", true},
        {"graphics/renderer.cpp", "#include \"fixtures/packwriter.h\"\n", true},     // not a module
        {"graphics/renderer.cpp", "#include <SDL.h>\n", true},                       // outside library
        {"platforms/sdl/shell.cpp", "#include \"game/app.h\"\n", false},             // upward
        {"misc/value_text.h", "#include \"graphics/color.h\"\n", false},
        {"graphics/video.cpp", "#include \"sound/audiomanager.h\"\n", false},        // sideways
        {"misc/anim/clip.cpp", "#include \"sound/audiomanager.h\"\n", false},
        {"core/settings.cpp", "#include \"misc/anim/clip.h\"\n", false},             // child folder above
        {"misc/string.cpp", "// #include \"game/app.h\"\n#include \"game/app.h\"\n", false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> wrong = WrongIncludes(table, c.file, c.text);
        EXPECT_EQ(wrong.empty(), c.allowed) << c.file << " with " << c.text;
        // The prefix is checked only when something was reported, so a missed case fails once
        // above instead of reading front() of an empty vector.
        if (!c.allowed && !wrong.empty()) {
            EXPECT_EQ(wrong.front().rfind(std::string(c.file) + ": ", 0), 0u) << wrong.front();
        }
    }
}

TEST(ModuleGraph, EveryIncludeUnderSrcFollowsTheTable)
{
    // QZ_BINARY_DIR and QZ_SOURCE_DIR are given by the build. Without modules.txt the test stops
    // here.
    std::ifstream in(fs::path(QZ_BINARY_DIR) / "modules.txt");
    ASSERT_TRUE(in) << "the build writes modules.txt into " << QZ_BINARY_DIR;
    const ModuleTable table(in);
    // An empty table makes every ModuleOf empty, so WrongIncludes would report nothing and the
    // test would pass without checking anything.
    ASSERT_FALSE(table.Empty());

    const fs::path src = fs::path(QZ_SOURCE_DIR) / "src";
    std::vector<std::string> wrong;
    size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        // Only .cpp, .h and .c files are counted and checked.
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c"))
            continue;
        ++files;
        // generic_string() uses forward slashes, matching the table keys and the include texts.
        const std::string rel = fs::relative(e.path(), src).generic_string();
        // Each source file must sit directly in a folder that has its own line in the table.
        EXPECT_FALSE(table.ModuleOf(rel).empty()) << rel << " is in no module of the table";
        for (std::string& w : WrongIncludes(table, rel, ReadText(e.path())))
            wrong.push_back(std::move(w));
    }
    // Fewer than 101 files means the wrong folder was scanned.
    EXPECT_GT(files, 100u);
    // Sorting keeps the report in the same order whatever order the directory walk took.
    std::sort(wrong.begin(), wrong.end());
    std::string report;
    for (const std::string& w : wrong)
        report += "  " + w + "\n";
    EXPECT_TRUE(wrong.empty()) << "includes of modules the including module may not use:\n" << report;
}

} // namespace
