/*
 * Maps a whole regular file read-only into memory and unmaps it again. MapFile checks the path,
 * the file type and the size before mapping, and UnmapFile resets the view, so a second call does
 * nothing.
 */
#include "platforms/os/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz::os {

bool MapFile(const std::string& path, MappedFile& out, std::string* error)
{
    // Cleared first, so every failure path leaves out empty.
    out = MappedFile{};
    auto fail = [&](const char* why) {
        // A null reason means the failing call's errno, which each caller restores after close.
        if (error) *error = why ? why : std::strerror(errno);
        return false;
    };
    if (path.empty()) return fail("empty path");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(nullptr);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return fail(nullptr);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return fail("not a regular file");
    }
    if (st.st_size <= 0) {
        close(fd);
        return fail("empty file");
    }
    void* view = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved before close, which may overwrite errno.
    int e = errno;
    close(fd); // the mapping keeps the file open
    if (view == MAP_FAILED) {
        errno = e;
        return fail(nullptr);
    }
    out.data = view;
    out.size = static_cast<size_t>(st.st_size);
    return true;
}

void UnmapFile(MappedFile& file)
{
    if (file.data) munmap(const_cast<void*>(file.data), file.size);
    file = MappedFile{};
}

} // namespace qz::os
