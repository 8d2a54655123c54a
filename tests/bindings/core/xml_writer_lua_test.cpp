// Property: any text written through the script's XML writer (the wide Write as element text, and
// Attr as an attribute value) reads back unchanged with the framework's XML reader.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <random>
#include <string>

#include "bindings/core/bind_qz.h"
#include "bindings/core/value_classes.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "misc/string_conversion.h"
#include "misc/xml_reader.h"
#include "support/read_all.h"
#include "support/work_folder.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

// Valid UTF-16 (no zero, no unpaired surrogate), rich in what XML treats specially. An '&' is
// followed by a blank: an '&' that starts a reference is kept as a reference on purpose.
std::u16string RandomText(std::mt19937& rng)
{
    // Mixes the characters XML escapes or rejects with control characters, non-ASCII letters, a
    // replacement character and one astral character, so the round trip meets both escaping and
    // surrogate pairs.
    static const char32_t special[] = {U'&', U'<', U'>', U'"', U'\'', U'\t', U'\n', U'\r', U';', U'#',
                                       1, 8, 31, 127, U'\u00E9', U'\u042F', U'\u20AC', U'\uFFFD', U'\U0001F600'};
    std::u16string text;
    // Lengths run from 0 to 39, so empty samples occur and must read back as empty too.
    const int length = int(rng() % 40);
    for (int i = 0; i < length; ++i) {
        char32_t c = 0;
        // Each character is drawn in one of three equally likely ways: from the table, printable
        // ASCII (U' ' plus 0..94, so 0x20..0x7E), or any code point from 1 to 0x10FFFF with the
        // surrogate range redrawn.
        switch (rng() % 3) {
        case 0: c = special[rng() % std::size(special)]; break;
        case 1: c = U' ' + rng() % 95; break;
        default:
            do c = 1 + rng() % 0x10FFFF;
            while (c >= 0xD800 && c <= 0xDFFF);
        }
        if (c < 0x10000) {
            text += char16_t(c);
        } else {
            // Encodes a supplementary character as a surrogate pair, e.g. U+1F600: 0xF600 >> 10 =
            // 0x3D gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        // The blank keeps every '&' from forming a reference, which the writer would keep as it is
        // rather than escape.
        if (c == U'&') text += u' ';
    }
    return text;
}

struct ReadBack {
    std::string attribute;
    std::string text;
};

void OnAttribute(void* context, qz::misc::XmlStackEntry* stack, int depth, const qz::misc::XmlSpan& name,
                 const qz::misc::XmlSpan& value, bool)
{
    // Takes only the attribute v of the root element a; other attributes are ignored.
    if (depth == 0 && stack[0].name.View() == "a" && name.View() == "v")
        static_cast<ReadBack*>(context)->attribute.assign(value.View());
}

void OnText(void* context, qz::misc::XmlStackEntry* stack, int depth, bool)
{
    // Takes the text of the element t one level below the root.
    if (depth == 1 && stack[1].name.View() == "t") static_cast<ReadBack*>(context)->text.assign(stack[1].text.View());
}

TEST(XmlWriterLua, AnyTextReadsBackUnchanged)
{
    const qz::testing::TempFolder folder("qz_xml_lua_");
    const std::string path = (folder / "out.xml").string();
    QzHost host("xmlprop", false);
    qz::lua::BindQZ(host);
    lua_State* L = host.GetLuaState();
    // A fixed seed makes any failing round come back on each run.
    std::mt19937 rng(2026);
    for (int round = 0; round < 300; ++round) {
        const std::string sample = qz::misc::WideToUtf8(RandomText(rng));
        lua_pushlstring(L, sample.data(), sample.size());
        lua_setglobal(L, "sample");
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "path");
        ASSERT_EQ("", host.Run("local x = qz.misc.CXmlWriter() "
                               "local a = qz.misc.CXmlElement(x, 'a') a.Attr('v', sample) "
                               "local t = qz.misc.CXmlElement(a, 't') t.Flush() "
                               "x.Write('<t>', -1) x.Write(sample) x.Write('</t>', -1) "
                               "a.Flush() x.SaveToFile(path)"));
        const std::string xml = qz::testing::ReadAll(path);
        ReadBack back;
        // The attribute and text callbacks fill back; a parse failure stops the test at this
        // round.
        ASSERT_TRUE(qz::misc::ParseXml(xml.data(), xml.size(), &back, nullptr, &OnAttribute, nullptr, nullptr, &OnText));
        EXPECT_EQ(back.attribute, sample) << xml;
        EXPECT_EQ(back.text, sample) << xml;
    }
    EXPECT_TRUE(host.reports.empty());
}

TEST(XmlWriterLua, WellFormedValuesAreKeptByteForByte)
{
    // Plain text and complete character or entity references already well formed come back byte
    // for byte.
    for (const char* value : {"plain", "a &amp; b", "&#38;&#x26;", "&lt;tag&gt;", "it's > 2", "tab\there"})
        EXPECT_EQ(qz::lua::EscapeAttributeValue(value), value);
    // The quote, '<' and '&' become entities and control characters become hex character
    // references.
    EXPECT_EQ(qz::lua::EscapeAttributeValue("\"<&x\x01\x1f"), "&quot;&lt;&amp;x&#x01;&#x1F;");
    // An '&' that does not start a complete reference is escaped, while the rest of the text
    // stays.
    EXPECT_EQ(qz::lua::EscapeAttributeValue("& &; &#; &#x; &a b;"), "&amp; &amp;; &amp;#; &amp;#x; &amp;a b;");
    // A null pointer gives an empty string.
    EXPECT_EQ(qz::lua::EscapeAttributeValue(nullptr), "");
}

} // namespace
