/*
 * Converts quest.xml attribute text to and from its in-memory forms: ids are cut to at most 87
 * characters, and scripts pass through the ANSI conversions while being read and escaped while
 * being written.
 */
#include "qe/quest_values.h"

#include "core/settings_group.h"
#include "diag/log.h"
#include "misc/xml_writer.h"

namespace qe {

ObjectId ReadQuestId(const qz::core::CSettingsGroup& node, const char* key)
{
    const std::string& text = node.GetValue(key);
    // The warning shows the first 87 characters followed by "...".
    if (text.size() > 87)
        qz::diag::CLog::Instance().Write("quest", qz::diag::LogWarning, "Id \"%.87s...\" cut to 87 characters",
                                         text.c_str());
    // substr leaves an id of 87 characters or fewer unchanged.
    return ObjectId(std::string_view(text).substr(0, 87));
}

void WriteQuestId(qz::misc::CXmlElement& element, const char* key, const ObjectId& id)
{
    element.Attr(key, qz::misc::XmlEscape(std::string(id.View())));
}

std::string ReadQuestScript(const qz::core::CSettingsGroup& node, const char* key)
{
    return qz::misc::Utf8ToAnsi(node.GetValue(key));
}

void WriteQuestScript(qz::misc::CXmlElement& element, const char* key, const std::string& script)
{
    element.Attr(key, qz::misc::XmlEscapeAnsi(script));
}

} // namespace qe
