/*
 * Creates owner-only files and hands paths to an editor: OpenInEditor prefers the installed hook,
 * then needs a display before asking SDL to open a file URL.
 */
#include "platforms/os/private_file.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platforms/os/message_box.h"

namespace qz::os {

namespace {
OpenInEditorHook g_EditorHook = nullptr;
}

std::FILE* CreatePrivateFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // O_EXCL rejects any existing entry and O_NOFOLLOW a final symbolic link; mode 0600 applies
    // only to the newly created file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    // No FILE owns the descriptor when fdopen fails, so it is closed here.
    if (!file)
        ::close(fd);
    return file;
}

void SetOpenInEditorHook(OpenInEditorHook hook)
{
    g_EditorHook = hook;
}

bool OpenInEditor(const std::string& path)
{
    if (g_EditorHook)
        return g_EditorHook(path);
    if (!DisplayAvailable())
        return false;
    return SDL_OpenURL(("file://" + path).c_str()) == 0;
}

} // namespace qz::os
