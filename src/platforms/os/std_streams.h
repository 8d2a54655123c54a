#pragma once
#include <string>

namespace qz::os {

enum class StandardStream { Output = 1, Error = 2 };

// Sends the stream to a new text file (created or emptied). The file is opened first: when it
// cannot be, the stream stays as it was and the reason is in `error`.
bool RedirectStandardStream(StandardStream stream, const std::string& path, std::string& error);

} // namespace qz::os
