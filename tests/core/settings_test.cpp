/*
 * Tests CSettings, which loads XML into a tree of CSettingsGroup nodes. The tests cover the
 * lookups that return an empty group instead of null, the typed getters and their fallbacks,
 * named_object registration, copying and removal, and a read–write–read round trip through
 * CXmlWriter. WriteTree and WriteGroup turn a tree back into XML, and Dump gives a plain text form
 * used to compare two trees. The last test watches the shared pool of refcounted value strings
 * being swept.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/settings.h"
#include "diag/log.h"
#include "misc/string_conversion.h"
#include "misc/value_text.h"
#include "misc/xml_writer.h"
#include "support/read_file.h"
#include "support/work_folder.h"

using namespace qz::core;
using qz::graphics::Color;

namespace {

const char* kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Captures the log in a temporary file for the test's lifetime.
class LogCapture {
public:
    // m_Folder is declared before m_Path, so it is built first and m_Path can point inside it. The
    // destructor closes the log before the folder member is destroyed.
    LogCapture() : m_Folder("qz_settings_log_"), m_Path((m_Folder / "qz_settings_test.qzlog").string())
    {
        qz::diag::CLog::Instance().Open(m_Path);
    }
    ~LogCapture()
    {
        qz::diag::CLog::Instance().Close();
    }
    std::string Text() const
    {
        return qz::testing::ReadLog(m_Path);
    }

private:
    qz::testing::TempFolder m_Folder;
    std::string m_Path;
};

// Writes a group and everything below it with the XML writer, values escaped.
void WriteGroup(qz::misc::CXmlElement& element, const CSettingsGroup& group)
{
    for (int i = 0; i < group.EnumAttributes(); ++i) {
        const SettingsName& name = group.GetAttribute(i);
        // GetValue returns unescaped text, so it must be escaped again before it is written.
        element.Attr(name.c_str(), qz::misc::XmlEscape(group.GetValue(name)));
    }
    for (const auto& child : group.GetChildren()) {
        qz::misc::CXmlElement sub(element, child->GetId().c_str());
        WriteGroup(sub, *child);
    }
}

std::string WriteTree(const CSettingsGroup& root)
{
    qz::misc::CXmlWriter writer(true);
    // The root group itself gets no element. Each top-level child becomes a top-level element.
    for (const auto& top : root.GetChildren()) {
        qz::misc::CXmlElement element(writer, top->GetId().c_str());
        WriteGroup(element, *top);
    }
    return writer.GetText();
}

// Attributes appear in index order and children one space deeper per level, so two trees match
// when their dumps are equal.
std::string Dump(const CSettingsGroup& g, int indent = 0)
{
    std::string out = std::string(indent, ' ') + g.GetId().c_str() + "{";
    for (int i = 0; i < g.EnumAttributes(); ++i)
        out += std::string(g.GetAttribute(i).c_str()) + "=" + g.GetValue(g.GetAttribute(i)) + ";";
    out += "}\n";
    for (const auto& c : g.GetChildren()) out += Dump(*c, indent + 1);
    return out;
}

TEST(Settings, TreeFromXml)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString(std::string(kDecl) +
                                "<gui><window id=\"main\" b=\"2\" a=\"1\" c=\"3\"><label text=\"x &amp; y\"/></window>"
                                "<window id=\"other\"/><button/></gui>"));
    const CSettingsGroup& gui = s.GetChild("gui");
    EXPECT_EQ(gui.EnumChildren(), 3);
    EXPECT_EQ(gui.EnumChildren("window"), 2);
    const CSettingsGroup& main = gui.GetChildByAttribute("window", "id", "main");
    // Attributes come back sorted by name, whatever their order in the XML. An index past the last
    // one gives an empty name.
    EXPECT_STREQ(main.GetAttribute(0).c_str(), "a");
    EXPECT_STREQ(main.GetAttribute(1).c_str(), "b");
    EXPECT_STREQ(main.GetAttribute(2).c_str(), "c");
    EXPECT_STREQ(main.GetAttribute(3).c_str(), "id");
    EXPECT_STREQ(main.GetAttribute(4).c_str(), "");
    // The reader has already turned "&amp;" into "&".
    EXPECT_EQ(main.GetChild("label").GetValue("text"), "x & y");
    // The recursive search from the root finds the main window's label first.
    EXPECT_EQ(&s.GetChild("label", true), &main.GetChild("label"));
    EXPECT_EQ(main.GetNextSibling().GetValue("id"), "other");
    // Chains through missing names end in the empty value, never a null.
    EXPECT_EQ(s.GetChild("none").GetChild("deeper").GetNamedChild("x").GetValue("v"), "");
    // The Ref form reports a miss as a null pointer instead.
    EXPECT_EQ(s.GetChildRef("none"), nullptr);
    // A second load adds another top-level group; GetChild finds the first.
    ASSERT_TRUE(s.LoadXmlString(std::string(kDecl) + "<gui marker=\"second\"/>"));
    EXPECT_EQ(s.EnumChildren("gui"), 2);
    // The second "gui" is not reached by GetChild, so its marker is not seen here.
    EXPECT_EQ(s.GetChild("gui").GetValue("marker"), "");
}

TEST(Settings, NamedObjectsRegisterInTheEnclosingGroup)
{
    LogCapture log;
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString(std::string(kDecl) +
                                "<g><NAMED_OBJECT name=\"N\" other=\"dropped\"><a v=\"1\"/></NAMED_OBJECT></g>"));
    const CSettingsGroup& g = s.GetChild("g");
    EXPECT_EQ(g.EnumChildren(), 1);
    EXPECT_EQ(&g.GetNamedChild("N"), &g.GetChild("a"));
    EXPECT_EQ(g.GetChild("a").GetValue("v"), "1");
    EXPECT_EQ(&g.GetNamedChild("N", true), &g.GetChild("a"));

    // With no enclosing group (top level, or inside another named_object) the elements are dropped
    // with a warning instead of reaching outside the reader's stack.
    CSettings bad;
    ASSERT_TRUE(bad.LoadXmlString(std::string(kDecl) + "<named_object name=\"top\"><a/></named_object>"));
    ASSERT_TRUE(bad.LoadXmlString(std::string(kDecl) +
                                  "<g><named_object name=\"x\"><named_object name=\"y\"><b/></named_object></named_object></g>"));
    // Neither dropped load adds anything beyond the group g, which ends up empty.
    EXPECT_EQ(bad.EnumChildren(), 1);
    EXPECT_EQ(bad.GetChild("g").EnumChildren(), 0);
    EXPECT_NE(log.Text().find("[core][2]: \"named_object\" without an enclosing group is ignored"), std::string::npos);
}

TEST(Settings, TypedGetters)
{
    LogCapture log;
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString(std::string(kDecl) +
                                "<v i=\"42\" f=\"2.5\" blank=\" 7\" bad=\"12abc\" t=\"true\" T=\"True\" one=\"1\""
                                " vec=\"1.5 -2\" half=\"3\" hash=\"#255 10 20 30\" hex=\"#0x80 0xff\""
                                " packed=\"-16777216\" huge=\"4294901760\" e=\"\"/>"));
    const CSettingsGroup& v = s.GetChild("v");
    // Only the exact text "true" reads as true: "True" and "1" do not. A Vector missing its second
    // number gets 0 for it. "#…" colors take their components as given, in decimal or 0x hex, and
    // missing ones are 0. "-16777216" is 0xFF000000. An empty value gives color 0.
    EXPECT_EQ(v.GetValue<int>("i"), 42);
    EXPECT_EQ(v.GetValue<float>("f"), 2.5f);
    EXPECT_EQ(v.GetValue<int>("e"), 0);
    EXPECT_EQ(v.GetValue<int>("missing"), 0);
    EXPECT_TRUE(v.GetValue<bool>("t"));
    EXPECT_FALSE(v.GetValue<bool>("T"));
    EXPECT_FALSE(v.GetValue<bool>("one"));
    EXPECT_EQ(v.GetValue<qz::misc::Vector<float>>("vec"), qz::misc::Vector<float>(1.5f, -2.0f));
    EXPECT_EQ(v.GetValue<qz::misc::Vector<float>>("half"), qz::misc::Vector<float>(3.0f, 0.0f));
    EXPECT_EQ(v.GetValue<Color>("hash"), Color(255, 10, 20, 30));
    EXPECT_EQ(v.GetValue<Color>("hex"), Color(0x80, 0xFF, 0, 0));
    EXPECT_EQ(v.GetValue<Color>("packed"), Color(0xFF000000u));
    EXPECT_EQ(v.GetValue<Color>("huge").ToARGB(), 0x7FFFFFFFu); // atoi clamps
    EXPECT_EQ(v.GetValue<Color>("e").ToARGB(), 0u);
    // The UTF-8 value is converted to UTF-16.
    EXPECT_EQ(v.GetValue<std::u16string>("i"), u"42");

    // Hand-edited values that are not numbers give the default and a warning, never an exception.
    EXPECT_EQ(v.GetValue<int>("blank"), 0);
    EXPECT_EQ(v.GetValue<float>("bad"), 0.0f);
    int keep = 9;
    // A ReadValue that fails or finds nothing leaves the target unchanged.
    EXPECT_FALSE(v.ReadValue("bad", keep));
    EXPECT_EQ(keep, 9);
    EXPECT_FALSE(v.ReadValue("missing", keep));
    EXPECT_TRUE(v.ReadValue("i", keep));
    EXPECT_EQ(keep, 42);
    EXPECT_NE(log.Text().find("[core][2]: Settings value \"bad\" = \"12abc\" is not a number"), std::string::npos);
}

TEST(Settings, FixedStringsAlwaysTakeTheValue)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString(std::string(kDecl) + "<v id=\"button\" long=\"" + std::string(100, 'x') + "\"/>"));
    const CSettingsGroup& v = s.GetChild("v");
    qz::String<char, 88> id("kept?");
    EXPECT_TRUE(v.ReadValue("id", id));
    EXPECT_STREQ(id.c_str(), "button");
    EXPECT_FALSE(v.ReadValue("missing", id));
    EXPECT_STREQ(id.c_str(), "") << "an absent value stores the empty string";
    qz::String<char, 24> small("x");
    // A String of 24 holds 23 characters plus the terminator, so the 100 x's are cut to 23.
    EXPECT_TRUE(v.ReadString("long", small));
    EXPECT_EQ(std::string(small.c_str()), std::string(23, 'x'));
}

TEST(Settings, ChildrenCopyAndRemove)
{
    CSettings s;
    ASSERT_TRUE(s.LoadXmlString(std::string(kDecl) +
                                "<g k=\"v\"><named_object name=\"N\"><a x=\"1\"><b/></a></named_object><c/></g>"));
    CSettingsGroup& g = *s.GetChildRef("g");
    CSettingsGroup copy;
    // The copy is deep: its named child "N" points into the copy and not into g.
    g.CopyTo(copy);
    EXPECT_EQ(Dump(copy), Dump(g));
    EXPECT_EQ(copy.GetNamedChild("N").GetValue("x"), "1");
    EXPECT_NE(&copy.GetNamedChild("N"), &g.GetNamedChild("N"));

    CSettingsGroup stranger;
    // Removing a group that is not a child does nothing.
    g.RemoveChild(&stranger);
    EXPECT_EQ(g.EnumChildren(), 2);
    CSettingsGroup* a = g.GetChildRef("a");
    // Removing "a" also removes its registration as "N".
    g.RemoveChild(a);
    EXPECT_EQ(g.EnumChildren(), 1);
    EXPECT_EQ(g.GetNamedChildRef("N"), nullptr);
}

// read -> write -> read gives the same tree; the writer's value text is what the getters read.
TEST(Settings, RoundTripThroughTheWriter)
{
    qz::misc::CXmlWriter writer(true);
    {
        qz::misc::CXmlElement root(writer, "options");
        // The writer prints 0.25 as "0.250", 2.0 as "2", true as "true" and the color as a signed
        // integer. The prefix check below depends on this exact text.
        root.Attr("volume", 0.25f);
        root.Attr("music", 2.0f);
        root.Attr("count", 7);
        root.Attr("fullscreen", true);
        root.Attr("tint", Color(0xFF000000u));
        root.Attr("name", std::u16string(u"Z\u00fcrich <\"&'>\ttab"));
        qz::misc::CXmlElement child(root, "profile");
        child.Attr("pos", qz::misc::Vector<float>(1.5f, -2.0f));
        qz::misc::CXmlElement leaf(child, "slot");
        leaf.Attr("line", "a&#x0A;b");
    }
    std::string text = writer.GetText();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options volume=\"0.250\" music=\"2\" count=\"7\" "
                         "fullscreen=\"true\" tint=\"-16777216\" ", 0),
              0u);

    CSettings first;
    ASSERT_TRUE(first.LoadXmlString(text));
    const CSettingsGroup& options = first.GetChild("options");
    EXPECT_EQ(options.GetValue<float>("volume"), 0.25f);
    EXPECT_EQ(options.GetValue<int>("count"), 7);
    EXPECT_TRUE(options.GetValue<bool>("fullscreen"));
    EXPECT_EQ(options.GetValue<Color>("tint"), Color(0xFF000000u));
    EXPECT_EQ(qz::misc::Utf8ToWide(options.GetValue("name")), u"Z\u00fcrich <\"&'>\ttab");
    EXPECT_EQ(options.GetChild("profile").GetChild("slot").GetValue("line"), "a\nb");

    // Writing the reloaded tree and loading it once more must give the same dump and the same
    // text, so the writer's output is stable after one round.
    std::string again = WriteTree(first);
    CSettings second;
    ASSERT_TRUE(second.LoadXmlString(again));
    EXPECT_EQ(Dump(second), Dump(first));
    EXPECT_EQ(WriteTree(second), again);
}

TEST(Settings, LoadFailuresAreLogged)
{
    LogCapture log;
    CSettings s;
    // A missing file is logged at level 3 with its path.
    EXPECT_FALSE(s.LoadXml("properties/does_not_exist.xml"));
    EXPECT_NE(log.Text().find("[core][3]: CSettings::LoadXml failed on file properties/does_not_exist.xml"),
              std::string::npos);
    const qz::testing::TempFolder folder("qz_settings_");
    auto path = folder / "qz_settings_not_xml.xml";
    std::ofstream(path) << "<gui><x/></gui>";
    // The file has no XML declaration, so it is refused and nothing is added.
    EXPECT_FALSE(s.LoadXmlDirect(qz::misc::Utf8ToWide(path.string())));
    EXPECT_EQ(s.EnumChildren(), 0);
    EXPECT_NE(log.Text().find("[core][3]: CSettings::LoadXml failed on file " + path.string()), std::string::npos);
    // A document cut in the middle of a tag still loads what came before the cut.
    EXPECT_TRUE(s.LoadXmlString(std::string(kDecl) + "<gui><a v=\"1\"/><b w=\"unterminated"));
    EXPECT_EQ(s.GetChild("gui").GetChild("a").GetValue("v"), "1");
    // The group is removed so that the last load is checked on its own.
    s.RemoveChild(s.GetChildRef("gui"));
    // Opening the stream truncates the file, so it now holds only the declared document.
    std::ofstream(path) << kDecl << "<gui><x/></gui>";
    EXPECT_TRUE(s.LoadXmlDirect(qz::misc::Utf8ToWide(path.string())));
    EXPECT_EQ(s.GetChild("gui").EnumChildren("x"), 1);
}

TEST(SettingsValuePool, SharesTextsAndSweepsDeadOnes)
{
    // The pool is shared by the whole process, so counts are measured against this starting value.
    size_t before = CSettingsRefCountedConstString::PooledCount();
    {
        CSettingsRefCountedConstString a("shared value text");
        CSettingsRefCountedConstString b(std::string("shared value text"));
        // Equal texts share one pooled string, whether built from a C string or a std::string.
        EXPECT_EQ(&a.str(), &b.str());
        a = a; // self-assignment keeps the text
        EXPECT_EQ(a.str(), "shared value text");
    }
    // Many distinct texts, then drop them: the sweep removes the dead ones.
    {
        std::vector<CSettingsRefCountedConstString> many;
        // 600 texts of about 18–20 bytes each add up to roughly 11,000 bytes, well past 4097.
        for (int i = 0; i < 600; ++i) many.emplace_back("pool text number " + std::to_string(i));
        EXPECT_GE(CSettingsRefCountedConstString::TotalBytes(), 4097u);
    }
    // What stays behind is either below the 4097-byte threshold or under an 11% dead share.
    size_t total = CSettingsRefCountedConstString::TotalBytes();
    size_t dead = total - CSettingsRefCountedConstString::LiveBytes();
    // The integer division rounds down, so a dead share just under 11% passes.
    EXPECT_TRUE(total < 4097 || dead * 100 / total < 11) << total << " " << dead;
    // At least some of the 600 dead texts must have been swept away.
    EXPECT_LT(CSettingsRefCountedConstString::PooledCount(), before + 600);
}

} // namespace
