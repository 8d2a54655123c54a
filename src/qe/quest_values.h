#pragma once
#include <string>

#include "misc/string.h"

namespace qz::core {
class CSettingsGroup;
}
namespace qz::misc {
class CXmlElement;
}

// Reading and writing the text values of quest.xml: ids, scripts, user data and hints.
namespace qe {

using ObjectId = qz::String<char, 88>;

// The id of "key" (empty when missing); a longer id is cut to 87 characters with a warning.
ObjectId ReadQuestId(const qz::core::CSettingsGroup& node, const char* key);
// Ids are escaped: one with a quote or an ampersand would otherwise break the saved file.
void WriteQuestId(qz::misc::CXmlElement& element, const char* key, const ObjectId& id);
// Script texts: UTF-8 in the file, the ANSI code page in memory; empty when missing.
std::string ReadQuestScript(const qz::core::CSettingsGroup& node, const char* key);
void WriteQuestScript(qz::misc::CXmlElement& element, const char* key, const std::string& script);

} // namespace qe
