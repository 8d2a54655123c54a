#pragma once
#include <string>

#include "core/settings_group.h"

namespace qz::core {

// Root of a settings tree, with the loaders. Each loaded file's top-level element becomes a new
// child of the root, after those already there.
class CSettings : public CSettingsGroup {
public:
    CSettings() = default;

    // Through the game pack (language folder first). Logs and returns false when the file is
    // missing or is not XML.
    bool LoadXml(const char* path);
    // Straight from disk; a relative path is taken from the working folder.
    bool LoadXmlDirect(const std::u16string& path);
    bool LoadXmlString(const std::string& text);

    // Builds the tree of an XML buffer into group. False (nothing added) when it is not XML.
    static bool ParseInto(CSettingsGroup& group, const char* data, size_t size, const char* source = nullptr);
};

// Loads the files of one mask (or, when it finds none, of the other) and gathers the children of
// their top-level elements named element under a new group called groupName in parent.
bool LoadSettingsFolder(CSettingsGroup& parent, const std::u16string& firstMask, const std::u16string& secondMask,
                        const SettingsName& groupName, const SettingsName& element, bool firstMaskFirst);

} // namespace qz::core
