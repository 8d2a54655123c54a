#pragma once
#include <cstdio>
#include <string>

namespace qz::os {

// Creates a new file for writing ("w" mode) that only its owner may read or write. Refuses to
// follow a symbolic link or to reuse an existing entry, so a file in a folder shared with other
// users (the temporary folder) cannot be redirected elsewhere. Null when it cannot be created.
std::FILE* CreatePrivateFile(const std::string& path);

// Opens a text file in the user's editor. Tests replace the opener; without one, nothing is
// launched when no display is available. True when the request was handed on.
using OpenInEditorHook = bool (*)(const std::string& path);
void SetOpenInEditorHook(OpenInEditorHook hook);
bool OpenInEditor(const std::string& path);

} // namespace qz::os
