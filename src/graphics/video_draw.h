#pragma once
// The one place where the video classes hand their texture to the renderer.
namespace qz::graphics {

class CRenderer;
class CTexture;

// Draws the texture into the rectangle (x, y, width, height), frame -1, opaque white.
void DrawVideoTexture(CRenderer* renderer, const CTexture* texture, float x, float y, float width, float height);

} // namespace qz::graphics
