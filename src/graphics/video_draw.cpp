#include "graphics/video_draw.h"

namespace qz::graphics {

// The renderer's RenderTexture(texture, rectangle, frame, colour) has not joined the build yet;
// until it does, video pictures reach the screen only through their texture.
void DrawVideoTexture(CRenderer* renderer, const CTexture* texture, float x, float y, float width, float height)
{
    (void)renderer;
    (void)texture;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

} // namespace qz::graphics
