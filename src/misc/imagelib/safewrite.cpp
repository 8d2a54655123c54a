/*
 * Writes a buffer to a temporary file and renames it over path only once every step has succeeded.
 */
#include "misc/imagelib/safewrite.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qz::misc::imagelib {

bool WriteFileSafely(const std::string& path, const void* data, size_t size)
{
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    // A zero size skips fwrite, so data may be null.
    bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    // ok is on the right so fflush and fclose always run, even after a failed write.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(tmp, path, ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(tmp, ec);
    return ok;
}

} // namespace qz::misc::imagelib
