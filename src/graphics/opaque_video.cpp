/*
 * Plays the single Theora stream 0 into a 32-bit picture. The first converted frame fixes the
 * picture size and fills it with opaque pixels. Frames whose size differs from that first frame
 * are refused. LoadFromFile wraps one path for the base loader.
 */
#include "graphics/opaque_video.h"

#include "graphics/theora_video_stream.h"
#include "platforms/video/ycbcr.h"

namespace qz::graphics {

bool COpaqueVideo::LoadFromFile(const char* path)
{
    const char* paths[] = {path};
    return Load(paths);
}

bool COpaqueVideo::Convert()
{
    video::CTheoraStream* stream = GetStream(0).Theora.get();
    th_ycbcr_buffer picture;
    if (!stream || !stream->GetPicture(picture))
        return false;
    const int w = picture[0].width, h = picture[0].height;
    if (!video::RegionFits(picture, 0, 0, w, h))
        return false;
    if (m_Picture.empty()) {
        // Opaque: the alpha byte is never written after this.
        m_Picture.assign(size_t(w) * size_t(h), 0xFFFFFFFFu);
        m_PictureWidth = uint32_t(w);
        m_PictureHeight = uint32_t(h);
    }
    // Refuses the frame so a size change never writes outside the buffer allocated for the first
    // frame.
    if (uint32_t(w) != m_PictureWidth || uint32_t(h) != m_PictureHeight)
        return false;
    video::ConvertPicture(picture, 0, 0, w, h, m_Picture.data(), w, nullptr, 0xFF, true);
    return true;
}

} // namespace qz::graphics
