#pragma once
#include "graphics/theora_video.h"

namespace qz::graphics {

// One Theora stream shown as an opaque picture.
class COpaqueVideo : public CTheoraVideo {
public:
    explicit COpaqueVideo(core::CTimeManager* time = nullptr) : CTheoraVideo(1, time) {}
    bool LoadFromFile(const char* path);

protected:
    bool Convert() override;
    bool CanConvert() const override { return !m_Picture.empty(); }
};

} // namespace qz::graphics
