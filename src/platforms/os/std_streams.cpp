/*
 * Points descriptor 1 or 2 at a new file: it opens the file, flushes the C stream's buffer, then
 * dup2 replaces the descriptor.
 */
#include "platforms/os/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qz::os {

bool RedirectStandardStream(StandardStream stream, const std::string& path, std::string& error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::FILE* file = stream == StandardStream::Output ? stdout : stderr;
    // Flushed first, so text buffered for the old target is not written into the new file.
    std::fflush(file);
    const bool ok = dup2(fd, int(stream)) >= 0;
    if (!ok) error = std::strerror(errno);
    close(fd);
    return ok;
}

} // namespace qz::os
