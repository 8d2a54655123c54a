/*
 * Picks a PNG or JPEG decoder from a path's extension and passes size queries and decodes on to
 * it, writes 32-bit pixel buffers out as JPEG files, and shrinks pixel buffers by block averaging.
 * The JPEG writer compresses the whole image into a memory vector first and only then hands the
 * bytes to an atomic file, so a failed compression never touches the destination. libjpeg reports
 * fatal errors through a longjmp back into CompressJpeg, which then destroys the compressor and
 * frees its output buffer.
 */
#include "misc/imagelib/imagelib.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "diag/log.h"
#include "misc/imagelib/jpegdecoder.h"
#include "misc/imagelib/pngdecoder.h"
#include "misc/atomic_file.h"

namespace qz::misc::imagelib {

namespace {

enum class Kind { None, Png, Jpeg };

// Folds only ASCII A to Z, so two strings match only when they have the same length and differ at
// most in letter case: "PNG" matches "png", "pngx" does not.
bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

Kind KindOf(const char* path)
{
    if (!path)
        return Kind::None;
    // The last dot decides, so "a.b.PNG" is a PNG, while ".jpeg", a null path or a name without a
    // dot give None, and every public entry point then returns false.
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return Kind::None;
    if (EqualNoCase(dot, ".png"))
        return Kind::Png;
    if (EqualNoCase(dot, ".jpg"))
        return Kind::Jpeg;
    return Kind::None;
}

struct WriteErrorManager {
    // pub must stay the first member, since WriteErrorExit casts the library's error pointer back
    // to the whole struct to reach jump.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void WriteErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    diag::CLog::Instance().Write("graphics", diag::LogError, "jpeg: %s", text);
    // libjpeg expects error_exit never to return; the jump lands at the setjmp in CompressJpeg.
    longjmp(reinterpret_cast<WriteErrorManager*>(cinfo->err)->jump, 1);
}

// Compresses into memory; the file is written afterwards in one safe step.
bool CompressJpeg(const uint32_t* pixels, uint32_t width, uint32_t height, unsigned quality,
                  std::vector<uint8_t>& out)
{
    jpeg_compress_struct cinfo{};
    WriteErrorManager err{};
    // volatile so that a value stored after setjmp is still seen in the error branch after a
    // longjmp; it mirrors the library's output buffer so that branch can free it.
    unsigned char* volatile buffer = nullptr;
    unsigned long bufferSize = 0;
    std::vector<JSAMPLE> row(size_t(width) * 3);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = WriteErrorExit;
    // Armed before any libjpeg call that can fail; on a jump the compressor is destroyed and the
    // memory buffer freed before returning false.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    unsigned char* outBuffer = nullptr;
    // With outBuffer null, jpeg_mem_dest has the library allocate and grow the buffer itself;
    // outBuffer and bufferSize hold its final address and length once jpeg_finish_compress has
    // run.
    jpeg_mem_dest(&cinfo, &outBuffer, &bufferSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, int(quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        const uint32_t* in = pixels + size_t(cinfo.next_scanline) * width;
        for (uint32_t x = 0; x < width; ++x) {
            // Splits each A8R8G8B8 pixel into R, G, B; JSAMPLE keeps the low 8 bits of each shift
            // and alpha is dropped, so 0x80FF4020 gives FF, 40, 20.
            row[x * 3 + 0] = JSAMPLE(in[x] >> 16);
            row[x * 3 + 1] = JSAMPLE(in[x] >> 8);
            row[x * 3 + 2] = JSAMPLE(in[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
        buffer = outBuffer;
    }
    jpeg_finish_compress(&cinfo);
    buffer = outBuffer;
    // Copied out so the library's buffer can be freed before returning.
    out.assign(outBuffer, outBuffer + bufferSize);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return true;
}

} // namespace

bool GetImageSize(const char* path, uint32_t& width, uint32_t& height)
{
    switch (KindOf(path)) {
    case Kind::Png: {
        CPNGDecoder d;
        return d.GetFileSize(path, width, height);
    }
    case Kind::Jpeg: {
        CJPEGDecoder d;
        return d.GetFileSize(path, width, height);
    }
    default:
        return false;
    }
}

bool LoadImage(const char* path, ImageData& image)
{
    switch (KindOf(path)) {
    case Kind::Png: {
        CPNGDecoder d;
        return d.DecodeFile(path, image);
    }
    case Kind::Jpeg: {
        CJPEGDecoder d;
        return d.DecodeFile(path, image);
    }
    default:
        return false;
    }
}

bool LoadImageTo(const char* path, IPixelTarget& target)
{
    switch (KindOf(path)) {
    case Kind::Png: {
        CPNGDecoder d;
        return d.DecodeFileTo(path, target);
    }
    case Kind::Jpeg: {
        CJPEGDecoder d;
        return d.DecodeFileTo(path, target);
    }
    default:
        return false;
    }
}

bool SaveJPEG(const std::u16string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
              unsigned quality)
{
    // Narrowed through std::filesystem::path, once for both the log messages and the file name.
    const std::string utf8 = std::filesystem::path(path).string();
    // Checked before any compression, so a rejected image never reaches the file.
    if (!pixels || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        diag::CLog::Instance().Write("graphics", diag::LogError, "SaveJPEG: bad image for \"%s\"", utf8.c_str());
        return false;
    }
    if (quality > 100)
        quality = 100;
    std::vector<uint8_t> bytes;
    if (!CompressJpeg(pixels, width, height, quality, bytes))
        return false;
    misc::CAtomicFile file;
    // Short-circuit order: Write runs only after Open succeeds and Commit only after Write; any
    // failure logs the path and returns false.
    if (!file.Open(utf8) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        diag::CLog::Instance().Write("graphics", diag::LogError, "SaveJPEG: cannot write \"%s\"", utf8.c_str());
        return false;
    }
    return true;
}

void DownscaleImage(const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t* dst,
                    uint32_t dstWidth, uint32_t dstHeight)
{
    // Null buffers or an empty destination leave dst untouched.
    if (!src || !dst || dstWidth == 0 || dstHeight == 0)
        return;
    // The block size is the integer ratio of the sizes: 100x60 into 30x20 gives 3x3 blocks of 9
    // samples, and the last 10 source columns are never read. A destination larger than the source
    // in either direction gives 0, and nothing is written.
    const uint32_t bw = srcWidth / dstWidth, bh = srcHeight / dstHeight;
    if (bw == 0 || bh == 0)
        return;
    const uint32_t count = bw * bh;
    for (uint32_t y = 0; y < dstHeight; ++y)
        for (uint32_t x = 0; x < dstWidth; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (uint32_t j = 0; j < bh; ++j)
                for (uint32_t i = 0; i < bw; ++i) {
                    // Block (x, y) covers source columns x*bw to x*bw+bw-1 and rows y*bh to
                    // y*bh+bh-1.
                    const uint32_t p = src[size_t(y * bh + j) * srcWidth + x * bw + i];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (c * 8)) & 0xFF;
                }
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= (sum[c] / count) << (c * 8);
            dst[size_t(y) * dstWidth + x] = v;
        }
}

} // namespace qz::misc::imagelib
