/*
 * Runs the XML reader over the input copied into a vector of exactly its size, so a read past the
 * end lands outside the allocation. The callbacks touch every byte of each name, attribute and
 * text span they receive by adding it into g_Sink. The seeds cover entities and character
 * references, a comment, closing tags with no opening tag, and multi-byte UTF-8 text.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "misc/xml_reader.h"

namespace {

// Touches every byte of every span so ASan sees any span that leaves its buffer.
unsigned g_Sink = 0;

void Touch(const qz::misc::XmlSpan& s)
{
    // The unsigned char cast makes bytes of 0x80 and above add positive values.
    for (size_t i = 0; i < s.size; ++i) g_Sink += static_cast<unsigned char>(s.data[i]);
}

void OnElement(void*, qz::misc::XmlStackEntry* stack, int depth)
{
    Touch(stack[depth].name);
}

void OnAttribute(void*, qz::misc::XmlStackEntry* stack, int depth, const qz::misc::XmlSpan& name,
                 const qz::misc::XmlSpan& value, bool)
{
    Touch(stack[depth].name);
    Touch(name);
    Touch(value);
}

void OnText(void*, qz::misc::XmlStackEntry* stack, int depth, bool)
{
    Touch(stack[depth].text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> exact(data, data + size);
    // No user data is passed, and OnElement fills three of the callback slots.
    qz::misc::ParseXml(exact.data(), exact.size(), nullptr, OnElement, OnAttribute, OnElement, OnElement, OnText);
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    const char* docs[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><a k=\"v&amp;w\"><b x='1'/>text &#x41;&#x9;</a>",
        "<?xml version=\"1.0\"?><root><!-- c --><named_object name=\"n\"><g v=\"&lt;&gt;&quot;&apos;\"/></named_object></root>",
        "<?xml?><a><b><c>deep</c></b></a></x></y>",
        "<?xml encoding=\"UTF-8\"?><s id=\"1\">\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</s>",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* d : docs) seeds.emplace_back(d, d + std::strlen(d));
    return seeds;
}
