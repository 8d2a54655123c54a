#pragma once
#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "misc/color.h"
#include "misc/interned_string.h"
#include "misc/xml_reader.h"

namespace qz::core {

// One declared resource: an id, flags, and whatever its kind reads from its XML attributes.
class Declaration {
public:
    virtual ~Declaration() = default;
    // One attribute of the declaration's element.
    virtual void ReadAttribute(const misc::XmlSpan& name, const misc::XmlSpan& value) = 0;
    // All attributes of the element have been read.
    virtual void OnLoaded() = 0;

    CInternedString id;
    int flags = 0;
};

// A font: its texture image, its properties file and its colour (white unless given).
class FontDeclaration : public Declaration {
public:
    void ReadAttribute(const misc::XmlSpan& name, const misc::XmlSpan& value) override;
    void OnLoaded() override {}
    bool operator==(const FontDeclaration& o) const
    {
        return id == o.id && image == o.image && file == o.file && color == o.color;
    }

    CInternedString image;
    std::string file;
    graphics::Color color;
};

// Group flags are read from "flags" but no flag is defined: every value gives 0.
int ParseDeclarationFlags(const char* value);

// A group of declarations; the application's root container and every nested group.
// properties/fonts.xml: the root element stands for the group being loaded, "group" elements open
// nested groups (id, flags), "font" elements declare fonts; other elements are ignored with
// everything inside them. Names are compared without regard to case.
class CResourceDeclarations {
public:
    CResourceDeclarations() = default;

    // Through the game pack; a missing file loads nothing. groupName may be null (the root).
    void LoadFile(const char* path, const char* groupName);
    // False when the text is not XML.
    bool Parse(const char* buffer, size_t length, const char* groupName, const char* source = nullptr);
    CResourceDeclarations* FindGroup(const CInternedString& name, bool recursive);
    CResourceDeclarations* FindGroup(const char* name, bool recursive);

    CInternedString id;
    int flags = 0;
    std::list<CResourceDeclarations> children;
    std::vector<FontDeclaration> declarations;
};

} // namespace qz::core
