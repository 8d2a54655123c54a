/*
 * Combines a colour stream and an alpha stream into one picture for CTheoraVideo. LoadFromFile
 * hands over the two paths in that order, and Convert writes the colour with the alpha stream's
 * luma plane as alpha into the shared picture buffer. The size getters fall back to the colour
 * decoder's frame size until the base class has a surface.
 */
#include "graphics/translucent_video.h"

#include "graphics/theora_video_stream.h"
#include "platforms/video/ycbcr.h"

namespace qz::graphics {

bool CTranslucentVideo::LoadFromFile(const char* colourPath, const char* alphaPath)
{
    const char* paths[] = {colourPath, alphaPath};
    return Load(paths);
}

bool CTranslucentVideo::Convert()
{
    video::CTheoraStream* colour = GetStream(0).Theora.get();
    video::CTheoraStream* alpha = GetStream(1).Theora.get();
    th_ycbcr_buffer picture, alphaPicture;
    if (!colour || !alpha || !colour->GetPicture(picture) || !alpha->GetPicture(alphaPicture))
        return false;
    // Plane 0 is the luma plane, and its size is the size of the picture.
    const int w = picture[0].width, h = picture[0].height;
    // Frames of different sizes are refused: the alpha rows would be read past their end.
    if (alphaPicture[0].width != w || alphaPicture[0].height != h || !video::RegionFits(picture, 0, 0, w, h))
        return false;
    // The buffer takes its size from the first frame; later frames of another size are refused
    // rather than resized.
    if (m_Picture.empty()) {
        m_Picture.assign(size_t(w) * size_t(h), 0);
        m_PictureWidth = uint32_t(w);
        m_PictureHeight = uint32_t(h);
    }
    if (uint32_t(w) != m_PictureWidth || uint32_t(h) != m_PictureHeight)
        return false;
    // The destination stride is `w` pixels, one row per picture row.
    video::ConvertPicture(picture, 0, 0, w, h, m_Picture.data(), w, &alphaPicture[0]);
    return true;
}

unsigned CTranslucentVideo::GetWidth() const
{
    const unsigned w = CTheoraVideo::GetWidth();
    // A surface size, or an unloaded video, is answered as it is; only a loaded video without a
    // surface asks the decoder.
    if (w || !IsLoaded())
        return w;
    return unsigned(GetStream(0).Theora ? GetStream(0).Theora->GetInfo().frame_width : 0);
}

unsigned CTranslucentVideo::GetHeight() const
{
    const unsigned h = CTheoraVideo::GetHeight();
    if (h || !IsLoaded())
        return h;
    return unsigned(GetStream(0).Theora ? GetStream(0).Theora->GetInfo().frame_height : 0);
}

} // namespace qz::graphics
