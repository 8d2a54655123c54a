/*
 * Decodes PNG data held in memory through libpng, either to its header size or into a caller's
 * pixel target. libpng pulls bytes through ReadCallback from the decoder's reader, and every
 * libpng error is logged with the source name and longjmps back to the setjmp in the calling
 * method, whose PngReader then frees libpng's structures on return. Transforms set after the
 * header turn each colour type and depth into four bytes per pixel, written straight into the
 * target's rows.
 */
#include "misc/imagelib/pngdecoder.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "diag/log.h"

namespace qz::misc::imagelib {

namespace {

void ReadCallback(png_structp png, png_bytep out, png_size_t count)
{
    auto* decoder = static_cast<CImageDecoder*>(png_get_io_ptr(png));
    // A short read becomes a libpng error, which ends the decode through ErrorCallback.
    if (decoder->Read(out, count) != count)
        png_error(png, "Read Error");
}

const char* SourceName(png_structp png)
{
    const auto* decoder = static_cast<const CImageDecoder*>(png_get_io_ptr(png));
    return decoder ? decoder->SourceName() : "image data";
}

void ErrorCallback(png_structp png, png_const_charp message)
{
    diag::CLog::Instance().Write("graphics", diag::LogWarning, "png: %s: %s", SourceName(png), message);
    // libpng requires the error handler not to return; this lands at the caller's setjmp.
    png_longjmp(png, 1);
}

void WarningCallback(png_structp png, png_const_charp message)
{
    // Warnings are logged at trace level and decoding goes on.
    diag::CLog::Instance().Write("graphics", diag::LogTrace, "png warning: %s: %s", SourceName(png), message);
}

// Owns the libpng structures of one call.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit PngReader(CImageDecoder* decoder)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
        if (!png)
            return;
        info = png_create_info_struct(png);
        png_set_read_fn(png, decoder, ReadCallback);
    }
    // The info pointer is passed only when it was created.
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    bool Ok() const { return png && info; }
};

bool SizeAllowed(png_uint_32 width, png_uint_32 height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

} // namespace

bool CPNGDecoder::GetSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height)
{
    SetSource(data, size);
    PngReader reader(this);
    if (!reader.Ok())
        return false;
    // Armed only after Ok, since png_jmpbuf needs a live png struct.
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_info(reader.png, reader.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(reader.png, reader.info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    if (!SizeAllowed(w, h))
        return false;
    width = w;
    height = h;
    return true;
}

bool CPNGDecoder::DecodeTo(const uint8_t* data, size_t size, IPixelTarget& target)
{
    SetSource(data, size);
    PngReader reader(this);
    if (!reader.Ok())
        return false;
    // Changed after setjmp, so volatile to survive the jump.
    volatile bool begun = false;
    if (setjmp(png_jmpbuf(reader.png))) {
        if (begun)
            target.End(false);
        return false;
    }
    png_read_info(reader.png, reader.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(reader.png, reader.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (!SizeAllowed(w, h)) {
        diag::CLog::Instance().Write("graphics", diag::LogWarning, "png: image of %ux%u refused",
                                     unsigned(w), unsigned(h));
        return false;
    }

    // Palette becomes RGB, grey below 8 bits becomes 8-bit, and transparency chunks become an
    // alpha channel.
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    // Adds an 0xFF alpha after the colour bytes where the image has none.
    png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(reader.png);
    // Byte order B, G, R, A, which reads as 0xAARRGGBB in a uint32_t on a little-endian machine.
    png_set_bgr(reader.png);
    // Interlaced images give several passes, others one; each pass rereads every row into the same
    // place, filling in more of its pixels.
    const int passes = png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    // The target rows hold w uint32_t pixels, so any other row size after the transforms is
    // refused.
    if (png_get_rowbytes(reader.png, reader.info) != size_t(w) * 4)
        png_error(reader.png, "unexpected row size");

    size_t pitch = 0;
    uint32_t* pixels = target.Begin(w, h, pitch);
    if (!pixels)
        png_error(reader.png, "no room for the image");
    begun = true;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(reader.png, reinterpret_cast<png_bytep>(pixels + size_t(y) * pitch), nullptr);
    // Null info: trailing chunks are read and discarded.
    png_read_end(reader.png, nullptr);
    target.End(true);
    return true;
}

} // namespace qz::misc::imagelib
