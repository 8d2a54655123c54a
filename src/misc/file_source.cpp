/*
 * Ties IFileSource to CDumpBytes lending and holds the program-wide data-file source pointer,
 * which starts out null.
 */
#include "misc/file_source.h"

namespace qz::misc {

namespace {

// Constant-initialised: a source installed before the entry function stays.
IFileSource* g_Source = nullptr;

// Adapts IFileSource::ReleaseFile to the ReleaseFn signature; the lender pointer is the source
// itself.
void GiveBack(void* source, const void* data) { static_cast<IFileSource*>(source)->ReleaseFile(data); }

} // namespace

CDumpBytes ReadFileBytes(IFileSource& source, const char* path)
{
    if (!path || !*path)
        return CDumpBytes();
    uint32_t size = 0;
    const void* data = source.ReadFile(path, &size);
    // A missing file gives null data, which Lend turns into an empty holder with no release.
    return CDumpBytes::Lend(data, size, &GiveBack, &source);
}

void SetDataFileSource(IFileSource* source) { g_Source = source; }

IFileSource* GetDataFileSource() { return g_Source; }

} // namespace qz::misc
