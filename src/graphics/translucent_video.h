#pragma once
#include "graphics/theora_video.h"

namespace qz::graphics {

// A colour stream and a grey alpha stream of the same frame size, combined into one picture
// whose alpha is the alpha stream's luma.
class CTranslucentVideo : public CTheoraVideo {
public:
    explicit CTranslucentVideo(core::CTimeManager* time = nullptr) : CTheoraVideo(2, time) {}
    bool LoadFromFile(const char* colourPath, const char* alphaPath);
    // Without a surface, a loaded video answers its colour stream's luma size.
    unsigned GetWidth() const override;
    unsigned GetHeight() const override;

protected:
    bool Convert() override;
};

} // namespace qz::graphics
