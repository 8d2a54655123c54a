/*
 * Decodes JPEG data held in memory through libjpeg, either to its output size or into a caller's
 * pixel target as opaque A8R8G8B8. A custom source manager pulls bytes from the decoder's own
 * reader in refills of up to 4096 bytes, and a custom error manager logs each message with the
 * source name and longjmps back to the setjmp armed in the calling method. Decompressor ties the
 * libjpeg object to a C++ scope, so leaving either method by the normal or the error path destroys
 * it along with all memory the library allocated from its pools. Each method calls SetSource, then
 * arms setjmp, then creates the decompressor.
 */
#include "misc/imagelib/jpegdecoder.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>

#include "diag/log.h"

namespace qz::misc::imagelib {

namespace {

constexpr size_t kSourceBufferSize = 4096;

// The jump buffer sits right after the library's error manager so the exit routine finds it.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct SourceManager {
    // pub must stay first, since the library holds &pub as cinfo->src and the callbacks cast it
    // back to SourceManager.
    jpeg_source_mgr pub;
    CImageDecoder* reader;
    JOCTET* buffer;
    // True until a refill delivers bytes, so an empty input can be told apart from one that ends
    // early.
    bool startOfFile;
};

// A warning (damaged data the decoder reads past) or the error that ends the decode, naming the
// file.
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // Only a decompressor has a src field, and it is null until Create installs the source
    // manager; both cases log under "image data".
    const auto* src = cinfo->is_decompressor
                          ? reinterpret_cast<const SourceManager*>(reinterpret_cast<j_decompress_ptr>(cinfo)->src)
                          : nullptr;
    diag::CLog::Instance().Write("graphics", diag::LogWarning, "jpeg: %s: %s",
                                 src && src->reader ? src->reader->SourceName() : "image data", text);
}

void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // error_exit must not return; the message is logged first, then control jumps to the calling
    // method's setjmp.
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<SourceManager*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    size_t n = src->reader->Read(src->buffer, kSourceBufferSize);
    // A zero-byte read is treated as the end of the data.
    if (n == 0) {
        // Nothing was ever read: fatal, and ERREXIT longjmps, so the lines below do not run.
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // The data ended mid-stream: warn, then feed a fake 0xFF EOI marker so libjpeg finishes
        // with what it has instead of failing.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    // A skip may run past the buffered bytes; each refill drops what was buffered. With 10 bytes
    // buffered and a skip of 5000: 10 dropped, refill of 4096 dropped, refill, then 894 skipped.
    // Past the end each refill supplies the 2-byte marker, so the loop still ends.
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

// Nothing to release: the buffer lives in the library's permanent pool.
void TermSource(j_decompress_ptr) {}

// One decompressor over the decoder's memory reader; destroyed with this object.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    // volatile so the destructor sees true when a longjmp lands in the caller after Create.
    volatile bool created = false;

    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    // Must be called in the frame that armed err.jump.
    void Create(CImageDecoder* reader)
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = ErrorExit;
        err.pub.output_message = OutputMessage;
        jpeg_create_decompress(&cinfo);
        created = true;
        // Permanent-pool memory is freed by jpeg_destroy_decompress, so the source manager and its
        // buffer need no other owner.
        auto* src = static_cast<SourceManager*>((*cinfo.mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
        src->buffer = static_cast<JOCTET*>((*cinfo.mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, kSourceBufferSize));
        src->reader = reader;
        src->startOfFile = true;
        src->pub.init_source = InitSource;
        src->pub.fill_input_buffer = FillInputBuffer;
        src->pub.skip_input_data = SkipInputData;
        src->pub.resync_to_restart = jpeg_resync_to_restart;
        src->pub.term_source = TermSource;
        // Empty, so the library's first read calls FillInputBuffer.
        src->pub.bytes_in_buffer = 0;
        src->pub.next_input_byte = nullptr;
        cinfo.src = &src->pub;
    }
};

bool SizeAllowed(JDIMENSION width, JDIMENSION height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

} // namespace

bool CJPEGDecoder::GetSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height)
{
    SetSource(data, size);
    Decompressor d;
    if (setjmp(d.err.jump))
        return false;
    d.Create(this);
    // TRUE makes a tables-only stream with no image an error.
    jpeg_read_header(&d.cinfo, TRUE);
    if (!SizeAllowed(d.cinfo.image_width, d.cinfo.image_height))
        return false;
    // Output size is computed for the same RGB output DecodeTo requests, so the reported size
    // matches the decoded one.
    d.cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d.cinfo);
    width = d.cinfo.output_width;
    height = d.cinfo.output_height;
    return true;
}

bool CJPEGDecoder::DecodeTo(const uint8_t* data, size_t size, IPixelTarget& target)
{
    SetSource(data, size);
    Decompressor d;
    // Set after setjmp and read in the error branch; End(false) is sent only once Begin has handed
    // out pixels.
    volatile bool begun = false;
    if (setjmp(d.err.jump)) {
        if (begun)
            target.End(false);
        return false;
    }
    d.Create(this);
    jpeg_read_header(&d.cinfo, TRUE);
    if (!SizeAllowed(d.cinfo.image_width, d.cinfo.image_height)) {
        diag::CLog::Instance().Write("graphics", diag::LogWarning, "jpeg: image of %ux%u refused",
                                     unsigned(d.cinfo.image_width), unsigned(d.cinfo.image_height));
        return false;
    }
    // Greyscale and YCbCr files alike come out as three bytes per pixel.
    d.cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.cinfo);
    const uint32_t w = d.cinfo.output_width, h = d.cinfo.output_height;
    // Any other component count, or an output size outside the limits, goes through the error
    // path.
    if (d.cinfo.output_components != 3 || !SizeAllowed(w, h))
        ERREXIT(&d.cinfo, JERR_CONVERSION_NOTIMPL);
    // One row of w*3 samples from the image pool, which the library frees itself.
    JSAMPARRAY row = (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_IMAGE,
                                                  w * 3, 1);
    size_t pitch = 0;
    // pitch counts uint32_t pixels between row starts, not bytes: with pitch 512, row 2 starts at
    // pixels + 1024.
    uint32_t* pixels = target.Begin(w, h, pitch);
    // A null buffer goes through the error path while begun is still false, so End is not sent.
    if (!pixels)
        ERREXIT1(&d.cinfo, JERR_OUT_OF_MEMORY, 0);
    begun = true;
    while (d.cinfo.output_scanline < h) {
        const uint32_t y = d.cinfo.output_scanline;
        // Fewer rows than asked means the stream ended.
        if (jpeg_read_scanlines(&d.cinfo, row, 1) != 1)
            ERREXIT(&d.cinfo, JERR_INPUT_EOF);
        uint32_t* out = pixels + size_t(y) * pitch;
        const JSAMPLE* in = row[0];
        for (uint32_t x = 0; x < w; ++x, in += 3)
            out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    // End(true) only after every scanline is read and the decompression finished.
    jpeg_finish_decompress(&d.cinfo);
    target.End(true);
    return true;
}

} // namespace qz::misc::imagelib
