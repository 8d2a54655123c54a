/*
 * Hands a video texture to the renderer as one rectangle with frame -1 and opaque white, and does
 * nothing when the renderer or texture is null.
 */
#include "graphics/video_draw.h"

#include "misc/color.h"
#include "graphics/renderer.h"
#include "misc/rect.h"

namespace qz::graphics {

void DrawVideoTexture(CRenderer* renderer, const CTexture* texture, float x, float y, float width, float height)
{
    if (!renderer || !texture)
        return;
    renderer->RenderTexture(texture, misc::Rect<float>(x, y, width, height), unsigned(-1), Color(0xFFFFFFFFu));
}

} // namespace qz::graphics
