/*
 * Checks CXmlWriter and CXmlElement output: element and attribute forms, the UTF-8 declaration
 * written when the writer is made with true, block-wise growth of its buffer, escaping, the text
 * form of values, and saving through a temporary file. An element writes its start when it is
 * made, adds attributes until a child or Flush closes the start tag, and ends itself when it
 * leaves scope, so nesting follows C++ scopes. SaveToFile writes a sibling ".tmp" file and
 * replaces the target only once that succeeds, logging when it fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "diag/log.h"
#include "misc/value_text.h"
#include "misc/xml_writer.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace fs = std::filesystem;
using namespace qz::misc;

namespace {

using qz::testing::ReadAll;

TEST(XmlWriter, ElementForms)
{
    CXmlWriter writer(false);
    {
        // An element with no attributes or children ends in the short form "<empty />".
        CXmlElement empty(writer, "empty");
    }
    {
        CXmlElement root(writer, "root");
        root.Attr("a", "1");
        {
            // Making a child closes the parent's start tag, which is why root prints " >" after
            // its attribute.
            CXmlElement child(root, "child");
            child.Attr("flag", false);
            // A second Flush on an already closed start tag adds nothing.
            child.Flush();
            child.Flush();
        }
        CXmlElement second(root, "second");
    }
    EXPECT_EQ(writer.GetText(), "<empty />\n<root a=\"1\" >\n<child flag=\"false\" />\n<second />\n</root>\n");
}

TEST(XmlWriter, BlocksFillExactlyThenGrow)
{
    CXmlWriter writer(true);
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The filler and the declaration together fill the first block exactly, so the count stays at
    // 1 until one more byte arrives.
    std::string filler(CXmlWriter::kBlockSize - decl.size(), 'x');
    writer.Write(filler.c_str(), static_cast<long>(filler.size()));
    EXPECT_EQ(writer.BlockCount(), 1u);
    writer.Write("y");
    EXPECT_EQ(writer.BlockCount(), 2u);
    // Block 2 holds 1 byte; the 2·kBlockSize + 5 bytes fill its remaining kBlockSize − 1, all of
    // block 3 and 6 bytes of block 4.
    std::string big(CXmlWriter::kBlockSize * 2 + 5, 'z');
    writer.Write(big.c_str());
    EXPECT_EQ(writer.BlockCount(), 4u);
    char* buffer = nullptr;
    size_t size = 0;
    // GetBuffer hands back one joined copy that the caller frees with std::free.
    ASSERT_TRUE(writer.GetBuffer(&buffer, &size));
    EXPECT_EQ(std::string(buffer, size), decl + filler + "y" + big);
    std::free(buffer);
}

TEST(XmlWriter, EscapingAndValueText)
{
    EXPECT_EQ(XmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // Control bytes become hex character references, while a high byte such as 0xE9 passes through
    // untouched.
    EXPECT_EQ(XmlEscape("\t\n\x1F"), "&#x09;&#x0A;&#x1F;");
    EXPECT_EQ(XmlEscape("\xE9"), "\xE9");
    EXPECT_EQ(XmlEscapeWToUtf8(u"\u00e9<"), "\xC3\xA9&lt;");

    EXPECT_STREQ(FloatToString(2.0f), "2");
    EXPECT_STREQ(FloatToString(2.5f), "2.500");
    EXPECT_STREQ(FloatToString(-0.25f), "-0.250");
    EXPECT_STREQ(IntToString(-17), "-17");
    EXPECT_STREQ(BoolToString(true), "true");
    EXPECT_STREQ(FloatVectorToString(Vector<float>(1.0f, 0.5f)), "1 0.500");
    EXPECT_STREQ(IntVectorToString(Vector<int>(-1, 2)), "-1 2");
    EXPECT_STREQ(FloatRectToString(Rect<float>(0.0f, 1.25f, 3.0f, 4.0f)), "0 1.250 3 4");
    // A colour is written as a signed 32-bit integer, and atoi of that text recovers the same
    // bits.
    EXPECT_STREQ(ColorToString(qz::graphics::Color(0xFF000000u)), "-16777216");
    EXPECT_EQ(static_cast<uint32_t>(std::atoi(ColorToString(qz::graphics::Color(0xFF000000u)))), 0xFF000000u);
    // 2^32 overflows int and is clamped to INT_MAX, while text that is not a number gives 0.
    EXPECT_EQ(AtoiClamped("4294967296"), 2147483647);
    EXPECT_EQ(AtoiClamped("-65536"), -65536);
    EXPECT_EQ(AtoiClamped("x"), 0);
}

TEST(XmlWriter, SaveReplacesTheFileOnlyWhenTheNewOneIsWritten)
{
    const qz::testing::TempFolder temp("qz_xml_writer_test_");
    const fs::path& folder = temp.Path();
    fs::path target = folder / "options.xml";

    CXmlWriter empty(false);
    // A writer made with false and never written to saves an empty file.
    ASSERT_TRUE(empty.SaveToFile(target.string()));
    EXPECT_EQ(ReadAll(target), "");

    CXmlWriter writer(true);
    {
        CXmlElement e(writer, "options");
        e.Attr("volume", 50);
    }
    ASSERT_TRUE(writer.SaveToFile(target.u16string()));
    const std::string saved = ReadAll(target);
    EXPECT_EQ(saved, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options volume=\"50\" />\n");
    // The temporary file is gone once it has replaced the target.
    EXPECT_FALSE(fs::exists(folder / "options.xml.tmp"));

    // The temporary file cannot be made: the save fails, is logged, and the old file stays whole.
    std::string logPath = (folder / "log.qzlog").string();
    qz::diag::CLog::Instance().Open(logPath);
    // A folder with the temporary file's name makes the temporary file impossible to open.
    fs::create_directory(folder / "options.xml.tmp");
    CXmlWriter other(false);
    other.Write("<other/>\n");
    EXPECT_FALSE(other.SaveToFile(target.string()));
    EXPECT_EQ(ReadAll(target), saved);
    qz::diag::CLog::Instance().Flush();
    EXPECT_NE(ReadAll(logPath).find("[xmlwriter][3]: Cannot open file to save"), std::string::npos);
    qz::diag::CLog::Instance().Close();
    // A missing parent folder also makes the save fail.
    EXPECT_FALSE(other.SaveToFile((folder / "missing_folder" / "x.xml").string()));
}

} // namespace
