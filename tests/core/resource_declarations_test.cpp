/*
 * Tests CResourceDeclarations, which parses font declarations from XML into a tree of named
 * groups, and CResourceManager, which builds one item per declaration. FakeManager records each
 * load call and fails the ones whose file starts with "bad". That shows the order in which the
 * manager walks groups, how it counts declarations and what it keeps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/resource_declarations.h"
#include "core/resource_manager.h"
#include "diag/log.h"
#include "support/read_file.h"
#include "support/work_folder.h"

using namespace qz::core;
using qz::CInternedString;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

struct FakeItem {
    std::string file;
    int loads = 0;
};

// Loads every font whose file does not start with "bad", and records the order of the calls.
class FakeManager : public CResourceManager<FakeItem, FontDeclaration> {
public:
    bool LoadItem(const FontDeclaration& d, FakeItem& item) override
    {
        order.push_back(d.id.c_str());
        item.file = d.file;
        ++item.loads;
        // rfind(…, 0) == 0 is a prefix test, so "bad" and "badly" both fail but "abad" loads.
        return d.file.rfind("bad", 0) != 0;
    }
    bool ReloadItem(const FontDeclaration& d, FakeItem& item) override
    {
        // A reload runs the same code, so loads counts both the first load and each reload, and
        // the reload always reports success.
        LoadItem(d, item);
        return true;
    }
    std::vector<std::string> order;
};

std::string ReadAll(const std::string& path)
{
    return qz::testing::ReadLog(path);
}

bool Parse(CResourceDeclarations& d, const std::string& body, const char* group = nullptr)
{
    std::string text = kDecl + body;
    return d.Parse(text.data(), text.size(), group);
}

TEST(ResourceDeclarations, FontsGroupsAndIgnoredElements)
{
    CResourceDeclarations root;
    // Element names match in any case ("FONT", "Fonts") and unknown attributes are dropped. A font
    // inside an unknown element like "other" is not collected. A "group" inside a font, and the
    // font within it, are ignored too. That leaves two declarations.
    ASSERT_TRUE(Parse(root, "<Fonts>"
                            "<FONT ID=\"main\" Image=\"font_img\" file=\"fonts/main.xml\" color=\"-65536\" extra=\"x\"/>"
                            "<group id=\"menu\" flags=\"7\"><font id=\"small\" file=\"fonts/small.xml\"/></group>"
                            "<other><font id=\"hidden\"/></other>"
                            "<font id=\"inner\"><group id=\"not_a_group\"><font id=\"deep\"/></group></font>"
                            "</Fonts>"));
    ASSERT_EQ(root.declarations.size(), 2u);
    const FontDeclaration& main = root.declarations[0];
    EXPECT_STREQ(main.id.c_str(), "main");
    EXPECT_STREQ(main.image.c_str(), "font_img");
    EXPECT_EQ(main.file, "fonts/main.xml");
    // "-65536" read as 32 bits is 0xFFFF0000, which gives alpha 255, red 255, green 0 and blue 0.
    EXPECT_EQ(main.color, qz::graphics::Color(255, 255, 0, 0)); // opaque red
    EXPECT_STREQ(root.declarations[1].id.c_str(), "inner");
    // A font with no color attribute gets white.
    EXPECT_TRUE(root.declarations[1].color.IsWhite());

    // Only the real group: a "group" inside a "font" is nothing.
    ASSERT_EQ(root.children.size(), 1u);
    CResourceDeclarations* menu = root.FindGroup("menu", false);
    ASSERT_NE(menu, nullptr);
    // The flags attribute "7" is not taken, so the group's flags and its font's flags stay 0.
    EXPECT_EQ(menu->flags, 0);
    ASSERT_EQ(menu->declarations.size(), 1u);
    EXPECT_EQ(menu->declarations[0].flags, 0);
    // Even the deep search finds nothing, because the fake group was never created.
    EXPECT_EQ(root.FindGroup("not_a_group", true), nullptr);
}

TEST(ResourceDeclarations, DuplicateIdKeepsTheFirstAndWarns)
{
    const qz::testing::TempFolder folder("qz_resdecl_");
    std::string log = (folder / "qz_resdecl_test.qzlog").string();
    qz::diag::CLog::Instance().Open(log);
    CResourceDeclarations root;
    ASSERT_TRUE(Parse(root, "<fonts><font id=\"a\" file=\"first\"/><font id=\"a\" file=\"second\"/></fonts>"));
    ASSERT_EQ(root.declarations.size(), 1u);
    EXPECT_EQ(root.declarations[0].file, "first");
    EXPECT_NE(ReadAll(log).find("[resdecl][2]: Resource declaration \"a\" already loaded."), std::string::npos);
    qz::diag::CLog::Instance().Close();
}

TEST(ResourceDeclarations, NamedTargetGroupsAndLongValues)
{
    CResourceDeclarations root;
    std::string longPath(300, 'p');
    // The root element's name and id play no part. The group argument "extra" puts the
    // declarations into a child group of that name, and the 300-character file name is kept whole.
    ASSERT_TRUE(Parse(root, "<x id=\"from_file\"><font id=\"f\" file=\"" + longPath + "\" color=\"4294967295\"/></x>",
                      "extra"));
    CResourceDeclarations* extra = root.FindGroup("extra", false);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->declarations.at(0).file, longPath);
    EXPECT_EQ(extra->declarations.at(0).color.ToARGB(), 0x7FFFFFFFu); // atoi clamps
    // The same name again loads into the existing group.
    ASSERT_TRUE(Parse(root, "<x><font id=\"g\"/></x>", "extra"));
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_EQ(extra->declarations.size(), 2u);
    const std::string notXml = "<fonts><font id=\"z\"/></fonts>";
    EXPECT_FALSE(root.Parse(notXml.data(), notXml.size(), nullptr));
    EXPECT_TRUE(root.declarations.empty());

    CResourceDeclarations nested;
    ASSERT_TRUE(Parse(nested, "<r><group id=\"a\"><group id=\"b\"/></group></r>"));
    // The false form looks only at direct children, while true also searches below them.
    EXPECT_EQ(nested.FindGroup("b", false), nullptr);
    EXPECT_NE(nested.FindGroup("b", true), nullptr);
}

TEST(ResourceManager, ChildrenFirstAndEveryDeclarationCounted)
{
    CResourceDeclarations root;
    ASSERT_TRUE(Parse(root, "<fonts><font id=\"root\" file=\"r\"/><font id=\"broken\" file=\"bad\"/>"
                            "<group id=\"g\"><font id=\"c1\" file=\"1\"/><font id=\"c2\" file=\"2\"/></group></fonts>"));
    FakeManager manager;
    int counter = 0;
    // Child groups are loaded before the group's own declarations. The counter grows for each of
    // the four, the failed one included, but only three items are kept.
    manager.CreateItems(root, &counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(manager.order, (std::vector<std::string>{"c1", "c2", "root", "broken"}));
    EXPECT_EQ(manager.GetItems().size(), 3u);
    EXPECT_EQ(manager.GetItem(CInternedString(CInternedString::PooledString("broken"))), nullptr);

    counter = 0;
    // With false, existing items are reloaded in place, so c1 has been loaded twice.
    manager.CreateOrUpdateItems(root, false, &counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(manager.GetItem(CInternedString(CInternedString::PooledString("c1")))->loads, 2);
    // CreateItems builds fresh items, so c1's count starts over at 1.
    manager.CreateItems(root, nullptr);
    EXPECT_EQ(manager.GetItem(CInternedString(CInternedString::PooledString("c1")))->loads, 1); // replaced
}

} // namespace
