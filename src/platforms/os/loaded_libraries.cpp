#include "platforms/os/loaded_libraries.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace qz::os {

int KeepLoadedUntilExit(const char* nameFragment)
{
    struct Search {
        const char* fragment;
        std::vector<std::string> paths;
    } search{nameFragment, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* user) {
            auto* s = static_cast<Search*>(user);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->fragment))
                s->paths.emplace_back(info->dlpi_name);
            return 0;
        },
        &search);
    int kept = 0;
    for (const std::string& path : search.paths) {
        // A reference of our own that is never dropped, on a library that never unloads.
        if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            ++kept;
    }
    return kept;
}

} // namespace qz::os
