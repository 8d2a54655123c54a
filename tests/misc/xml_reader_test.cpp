/*
 * Drives ParseXml over small documents and records each callback as a short token (S start, A
 * attribute, T end of start tag, X text, E end, each with its depth), so a whole parse compares as
 * one string. The cases cover the required declaration, entity and character references, quoting,
 * comments, lenient end tags, cut input, UTF-8 stepping and the depth limit. With a source name
 * the reader also logs one warning for a damaged file or declaration, which a LogCapture reads;
 * without one it logs nothing. Named parses pass no TagEnd or Text callback, so their streams have
 * no T or X tokens.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "misc/xml_reader.h"
#include "support/log_capture.h"

using namespace qz::misc;

namespace {

// Writes every event as one short line so a document's whole event stream reads as a string.
struct Recorder {
    // The event stream written so far, one token per callback ending in ';'.
    std::string events;
    // The UTF-8 flag from the most recent attribute or text callback.
    bool utf8 = false;

    // s is the element stack indexed by depth, so s[d] is the element the event is about.
    static void Start(void* c, XmlStackEntry* s, int d)
    {
        static_cast<Recorder*>(c)->events += "S" + std::to_string(d) + ":" + std::string(s[d].name.View()) + ";";
    }
    static void Attr(void* c, XmlStackEntry* s, int d, const XmlSpan& n, const XmlSpan& v, bool utf8)
    {
        auto* r = static_cast<Recorder*>(c);
        r->events += "A" + std::to_string(d) + ":" + std::string(n.View()) + "=" + std::string(v.View()) + ";";
        r->utf8 = utf8;
    }
    static void TagEnd(void* c, XmlStackEntry* s, int d)
    {
        static_cast<Recorder*>(c)->events += "T" + std::to_string(d) + ";";
    }
    static void End(void* c, XmlStackEntry* s, int d)
    {
        static_cast<Recorder*>(c)->events += "E" + std::to_string(d) + ":" + std::string(s[d].name.View()) + ";";
    }
    static void Text(void* c, XmlStackEntry* s, int d, bool utf8)
    {
        auto* r = static_cast<Recorder*>(c);
        r->events += "X" + std::to_string(d) + ":[" + std::string(s[d].text.View()) + "];";
        r->utf8 = utf8;
    }
};

// The input is copied into a buffer of exactly its size, so ASan catches any read past the end.
bool Parse(const std::string& xml, Recorder& r)
{
    // new char[0] is avoided by allocating one byte, while the parser is still told the size is 0.
    std::unique_ptr<char[]> exact(new char[xml.size() ? xml.size() : 1]);
    std::memcpy(exact.get(), xml.data(), xml.size());
    return ParseXml(exact.get(), xml.size(), &r, Recorder::Start, Recorder::Attr, Recorder::TagEnd, Recorder::End,
                    Recorder::Text);
}

// The same, with a source name: damage is told in the log under that name.
void ParseNamed(const std::string& xml, Recorder& r)
{
    std::unique_ptr<char[]> exact(new char[xml.size() ? xml.size() : 1]);
    std::memcpy(exact.get(), xml.data(), xml.size());
    // TagEnd and Text are null here, so these streams carry no T or X tokens.
    ParseXml(exact.get(), xml.size(), &r, Recorder::Start, Recorder::Attr, nullptr, Recorder::End, nullptr, "f.xml");
}

// The reader's warning about the file: `line`, told once; none when `line` is empty.
void ExpectToldOnce(const qz::testing::LogCapture& log, const std::string& line)
{
    // An empty line means the file must produce no [xml] entry at all.
    if (line.empty())
        EXPECT_EQ(log.Count("[xml]"), 0) << log.Text();
    else
        EXPECT_TRUE(log.Contains(line)) << log.Text();
    EXPECT_LE(log.Count("[xml]"), 1) << "told once";
}

struct Case {
    const char* name;
    std::string xml;
    bool result;
    std::string events;
};

const char* kDecl = "<?xml version=\"1.0\"?>";

TEST(XmlReader, EventStreams)
{
    std::string d = kDecl;
    // Without a leading declaration the parse fails with no events, while input cut after the
    // declaration still returns true with the events read so far; a '/ >' with a blank ends the
    // whole parse after T0, and surplus or nameless end tags do not close elements they do not
    // match.
    const Case cases[] = {
        {"empty", "", false, ""},
        {"no closing bracket", "<?xml version", false, ""},
        {"no declaration", "<a x=\"1\"/>", false, ""},
        {"element with attribute, child and text",
         d + "<a k=\"v\"><b/>tail</a>", true, "S0:a;A0:k=v;T0;S1:b;T1;E1:b;E0:a;"},
        {"text only", d + "<a> two  words\n</a>", true, "S0:a;T0;X0:[ two  words\n];E0:a;"},
        {"empty element has empty text", d + "<a></a>", true, "S0:a;T0;X0:[];E0:a;"},
        {"entities in value", d + "<a v=\"x&amp;y\"/>", true, "S0:a;A0:v=x&y;T0;E0:a;"},
        {"character references", d + "<a v=\"&lt;&#x41;&#x4A;\"/>", true, "S0:a;A0:v=<AJ;T0;E0:a;"},
        {"entities in text", d + "<a>&quot;&apos;&gt;</a>", true, "S0:a;T0;X0:[\"'>];E0:a;"},
        {"invalid reference copied", d + "<a v=\"&foo; &#xZZ; &#\"/>", true, "S0:a;A0:v=&foo; &#xZZ; &#;T0;E0:a;"},
        {"apostrophe quotes", d + "<a v='say \"hi\"' w=\"it's\"/>", true, "S0:a;A0:v=say \"hi\";A0:w=it's;T0;E0:a;"},
        {"comment suppresses text", d + "<a>text<!-- c --></a>", true, "S0:a;T0;E0:a;"},
        {"comment between elements", d + "<!-- <x/> --><a/>", true, "S0:a;T0;E0:a;"},
        {"end tag name not checked", d + "<a><b></zz></a>", true, "S0:a;T0;S1:b;T1;X1:[];E1:b;E0:a;"},
        {"slash blank bracket ends parse", d + "<a v=\"1\" / ><b/>", true, "S0:a;A0:v=1;T0;"},
        {"blanks and no equals", d + "<a v = \"1\" w\"2\"/>", true, "S0:a;A0:v=1;A0:w=2;T0;E0:a;"},
        {"hyphen ends names", d + "<my-item a-b=\"1\" c=\"2\"/>", true, "S0:my;A0:item=1;A0:c=2;T0;E0:my;"},
        {"hyphen in attribute name", d + "<x a-b=\"1\"/>", true, "S0:x;A0:a=1;T0;E0:x;"},
        {"surplus end tags ignored", d + "<a/></b></c><d/>", true, "S0:a;T0;E0:a;S0:d;T0;E0:d;"},
        {"nameless end tag", d + "<a><b></></a>", true, "S0:a;T0;S1:b;T1;E0:a;"},
        // No CDATA support: the section reads as a tag named CDATA whose attribute never gets a value.
        {"cdata is not special", d + "<a><![CDATA[x]]></a>", true, "S0:a;T0;S1:CDATA;"},
        {"cut inside value", d + "<a v=\"abc", true, "S0:a;"},
        {"cut inside tag name", d + "<a><bcd", true, "S0:a;T0;"},
        {"cut inside comment", d + "<a/><!-- never ends", true, "S0:a;T0;E0:a;"},
        {"cut after ampersand", d + "<a>x&</a", true, "S0:a;T0;X0:[x&];E0:a;"},
        {"reference at end of value", d + "<a v=\"&#x4\"/>", true, "S0:a;A0:v=&#x4;T0;E0:a;"},
    };
    for (const Case& c : cases) {
        Recorder r;
        // The case name is attached so a failure shows which document broke.
        EXPECT_EQ(Parse(c.xml, r), c.result) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
}

TEST(XmlReader, Utf8FlagFromDeclaration)
{
    // Only the spellings "utf-8" and "UTF-8" set the flag; mixed case and a missing encoding do
    // not.
    const std::pair<std::string, bool> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"Utf-8\"?>", false},
        {"<?xml version=\"1.0\"?>", false},
    };
    for (const auto& [decl, utf8] : cases) {
        Recorder r;
        // The flag starts at the opposite value so the attribute callback must write it.
        r.utf8 = !utf8;
        ASSERT_TRUE(Parse(decl + "<a v=\"1\"/>", r));
        EXPECT_EQ(r.utf8, utf8) << decl;
    }
}

TEST(XmlReader, Utf8ValuesStepWholeSequences)
{
    // The byte after 0xC3 is a quote: in a UTF-8 file it belongs to the sequence, not to the value's end.
    std::string doc = "<?xml encoding=\"utf-8\"?><a v=\"x\xC3\"y\"/>";
    Recorder r;
    // The quote after 0xC3 is taken into the value, so the value ends at the following quote.
    ASSERT_TRUE(Parse(doc, r));
    EXPECT_EQ(r.events, "S0:a;A0:v=x\xC3\"y;T0;E0:a;");
    // A lead byte at the very end of the value never steps past the input.
    Recorder cut;
    // Only the return value is checked; the exact-size buffer lets a sanitizer catch any read past
    // the end.
    EXPECT_TRUE(Parse("<?xml encoding=\"utf-8\"?><a v=\"\xF0", cut));
}

TEST(XmlReader, HexReferencesOfControlBytes)
{
    Recorder r;
    // Both &#x09; and the shorter &#x9; decode to a tab, and &#x1F; to that control byte.
    ASSERT_TRUE(Parse(std::string(kDecl) + "<a v=\"&#x09;&#x1F;&#x9;\"/>", r));
    EXPECT_EQ(r.events, "S0:a;A0:v=\t\x1F\t;T0;E0:a;");
}

TEST(XmlReader, NestingBeyondTheStackIsSkipped)
{
    std::string doc = kDecl;
    // Six levels past the limit make sure the overflow is more than off by one.
    const int levels = kXmlMaxDepth + 6;
    for (int i = 0; i < levels; ++i) doc += "<e v=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < levels; ++i) doc += "</e>";
    doc += "<after/>";
    Recorder r;
    ASSERT_TRUE(Parse(doc, r));
    // Depths 0 to 63 are reported; deeper elements and their attributes give no events.
    EXPECT_EQ(r.events.find("S64:"), std::string::npos);
    EXPECT_NE(r.events.find("S63:e;A63:v=63;"), std::string::npos);
    EXPECT_EQ(r.events.find("v=64"), std::string::npos);
    // Every reported element is closed once, and parsing goes on at the top level afterwards.
    EXPECT_NE(r.events.find("E0:e;S0:after;T0;E0:after;"), std::string::npos);
}

// A damaged file is named with what was damaged and where, as a warning, and what came before the
// damage is still read; a sound file says nothing.
TEST(XmlReader, DamagedFilesAreNamedAndKeepWhatWasRead)
{
    struct Damage {
        const char* name;
        std::string xml;
        std::string line; // the warning, empty: none
        std::string events;
    };
    const std::string d = std::string(kDecl) + "\n";
    const Damage cases[] = {
        {"whole", d + "<a>\n<b v=\"1\"/>\n</a>\n", "", "S0:a;S1:b;A1:v=1;E1:b;E0:a;"},
        {"cut inside an element", d + "<a>\n<b v=\"1\"/>\n<c>\n<d/>",
         "[xml][2]: \"f.xml\" ends inside the element \"c\" opened on line 4: the rest of the file is missing",
         "S0:a;S1:b;A1:v=1;E1:b;S1:c;S2:d;E2:d;"},
        {"cut inside a tag", d + "<a>\n<b v=\"1\"/>\n<item v=\"2",
         "[xml][2]: \"f.xml\" ends inside the tag \"item\" begun on line 4: the rest of the file is missing",
         "S0:a;S1:b;A1:v=1;E1:b;S1:item;"},
        {"cut inside a name", d + "<a>\n<ite",
         "[xml][2]: \"f.xml\" ends inside the tag \"ite\" begun on line 3: the rest of the file is missing", "S0:a;"},
        {"cut inside a comment", d + "<a>\n<!-- note\n",
         "[xml][2]: \"f.xml\" ends inside a comment begun on line 3: the rest of the file is missing", "S0:a;"},
        {"a malformed tag", d + "<a>\n<b / >\n<c/></a>",
         "[xml][2]: \"f.xml\" ends inside the malformed tag \"b\" begun on line 3: the rest of the file is missing",
         "S0:a;S1:b;"},
        {"a damaged byte in a UTF-8 file", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a v=\"x\xA5y\" w=\"\xC3\xA9\"/>\n",
         "[xml][2]: \"f.xml\" is declared UTF-8 but holds a byte 0xA5 that is not on line 2", "S0:a;A0:v=x\xA5y;A0:w=\xC3\xA9;E0:a;"},
        {"the same byte where UTF-8 is not declared", d + "<a v=\"x\xA5y\"/>", "", "S0:a;A0:v=x\xA5y;E0:a;"},
        {"empty", "", "[xml][2]: \"f.xml\" is empty", ""},
        {"not XML", "\x89PNG garbage > more", "[xml][2]: \"f.xml\" is not an XML file: it does not begin with an XML declaration",
         ""},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps one case's warning from counting against the next.
        qz::testing::LogCapture log;
        Recorder r;
        ParseNamed(c.xml, r);
        EXPECT_EQ(r.events, c.events);
        ExpectToldOnce(log, c.line);
    }
}

// A damaged declaration may hide the UTF-8 check (the encoding no longer reads "utf-8"): the file
// is named with the line, once, and read as before.
TEST(XmlReader, DamagedDeclarationsAreNamed)
{
    struct Damage {
        const char* name;
        std::string declaration;
        std::string line; // the warning, empty: none
        // By default the damaged declaration must not change what is read from the body.
        std::string events = "S0:a;S1:b;A1:v=1;E1:b;E0:a;";
    };
    // The warning names the first byte that breaks the declaration and that byte's line.
    const std::string cannotBeRead = "[xml][2]: \"f.xml\" has an XML declaration that cannot be read: ";
    const std::string notKnown = "[xml][2]: \"f.xml\" declares an encoding that is not known on line ";
    const Damage cases[] = {
        {"whole", "<?xml version=\"1.0\" encoding=\"utf-8\"?>", ""},
        {"a byte-order mark, blanks, apostrophes and standalone",
         "\xEF\xBB\xBF<?xml version='1.0'\n  encoding=\"UTF-8\" standalone=\"yes\" ?>", ""},
        {"no encoding", "<?xml version=\"1.0\"?>", ""},
        {"a bit flipped in the encoding", "<?xml version=\"1.0\" encoding=\"utf\xAD" "8\"?>", cannotBeRead + "byte 0xAD on line 1"},
        {"a byte in the encoding", "<?xml version=\"1.0\" encoding=\"utf\xA5-8\"?>", cannotBeRead + "byte 0xA5 on line 1"},
        {"a bit flipped in a name", "<?xml ver\xF3ion=\"1.0\" encoding=\"utf-8\"?>", cannotBeRead + "byte 0xF3 on line 1"},
        {"a letter changed in a name", "<?xml version=\"1.0\" encodinf=\"utf-8\"?>", cannotBeRead + "byte 0x66 on line 1"},
        {"a byte in <?xml", "<\xBFxml version=\"1.0\" encoding=\"utf-8\"?>", cannotBeRead + "byte 0xBF on line 1"},
        // Told as the declaration's damage, not a second time as a byte that is not UTF-8.
        {"a byte after the encoding, on line 2", "<?xml version=\"1.0\"\n encoding=\"utf-8\" \xA5?>",
         cannotBeRead + "byte 0xA5 on line 2"},
        {"no blank between values", "<?xml version=\"1.0\"encoding=\"utf-8\"?>", cannotBeRead + "byte 0x65 on line 1"},
        {"a quote lost", "<?xml version=\"1.0\" encoding=\"utf-8?>", cannotBeRead + "byte 0x3F on line 1"},
        // The declaration runs on to the first '>', the root's: the root's start is lost, as before.
        {"its '>' damaged", "<?xml version=\"1.0\" encoding=\"utf-8\"?\xBE", cannotBeRead + "byte 0xBE on line 1",
         "S0:b;A0:v=1;E0:b;"},
        {"an encoding that is not known", "<?xml version=\"1.0\" encoding=\"utf-9\"?>", notKnown + "1: \"utf-9\""},
        {"UTF-8 spelt another way", "<?xml version=\"1.0\" encoding=\"Utf-8\"?>", notKnown + "1: \"Utf-8\""},
        {"\"xml\" itself damaged", "<?x\xEDl version=\"1.0\" encoding=\"utf-8\"?>",
         "[xml][2]: \"f.xml\" is not an XML file: it does not begin with an XML declaration", ""},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        qz::testing::LogCapture log;
        Recorder r;
        // The body starts on the next line, so a declaration spread over two lines moves only its
        // own byte's line.
        ParseNamed(c.declaration + "\n<a>\n<b v=\"1\"/>\n</a>\n", r);
        EXPECT_EQ(r.events, c.events);
        ExpectToldOnce(log, c.line);
    }
}

TEST(XmlReader, WithoutASourceNameNothingIsLogged)
{
    qz::testing::LogCapture log;
    const std::string doc = std::string(kDecl) + "<a><b>";
    Recorder r;
    // The cut document still returns true, and with no source name nothing is logged.
    EXPECT_TRUE(Parse(doc, r));
    EXPECT_EQ(log.Count("[xml]"), 0);
}

TEST(XmlReader, NullCallbacksAreSkipped)
{
    std::string doc = std::string(kDecl) + "<a v=\"&amp;\">t</a>";
    // A null context and null callbacks for every event are allowed, and the parse still succeeds.
    EXPECT_TRUE(ParseXml(doc.data(), doc.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
