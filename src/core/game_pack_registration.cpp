// The foundation modules read the data files they are not handed a source for (the image files)
// through the process-wide game pack. The pack is opened at the first read, not here: a program
// changes to its data folder before it reads.
#include "core/game_pack.h"
#include "misc/file_source.h"

namespace {

class CProcessPack : public qz::misc::IFileSource {
public:
    const void* ReadFile(const char* path, uint32_t* size) override { return Pack().ReadFile(path, size); }
    void ReleaseFile(const void* data) override { Pack().ReleaseFile(data); }
    bool FileExists(const char* path) const override { return Pack().FileExists(path); }
    bool IsLocalized(const char* path) const override { return Pack().IsLocalized(path); }
    void EnumFiles(const char* prefix, EnumCallback callback, void* user) const override
    {
        Pack().EnumFiles(prefix, callback, user);
    }

private:
    static qz::core::CGamePack& Pack() { return qz::core::CGamePack::Instance(); }
};

CProcessPack g_ProcessPack;

const bool g_ProcessPackInstalled = [] {
    qz::misc::SetDataFileSource(&g_ProcessPack);
    return true;
}();

} // namespace
