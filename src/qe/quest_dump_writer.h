#pragma once
#include <cstdint>
#include <vector>

namespace qz::core {
class CSettingsGroup;
}

namespace qe::dump {

// The dump image of a quest.xml settings tree (root holds the document element; an empty tree
// gives the magic alone). Records are written only for elements of the names the counts count,
// so counts and records always agree. False, with one log line naming the element, for what the
// format cannot hold: an id over 87 bytes or with a zero byte, a string too long for its length field, more than
// 65535 objects or areas in a scene, a block over 2 GB. Nothing is ever cut or wrapped.
bool ConvertQuest(const qz::core::CSettingsGroup& root, std::vector<uint8_t>& image);

} // namespace qe::dump
