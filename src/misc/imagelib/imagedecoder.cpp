/*
 * The decoder base class. The *File calls load a data file and run one decode step with the file's
 * name set for messages. Decode goes through DecodeTo with a target that builds an owned
 * ImageData, so a subclass need only provide DecodeTo and GetSize; the base versions fail.
 * SetSource and Read form the bounded memory reader that decoders pull bytes from.
 */
#include "misc/imagelib/imagedecoder.h"

#include <cstdlib>
#include <cstring>

#include "misc/imagelib/imagefile.h"

namespace qz::misc::imagelib {

void ImageData::Free()
{
    // free on null does nothing, so Free can be called any number of times.
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
}

uint32_t* ImageData::AllocatePixels(uint32_t w, uint32_t h)
{
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide)
        return nullptr;
    // The width is widened to size_t before multiplying, so the byte count is computed in size_t:
    // 100×50 gives 20000.
    return static_cast<uint32_t*>(std::malloc(size_t(w) * h * 4));
}

// Base decoders cannot read a size; subclasses override this.
bool CImageDecoder::GetSize(const uint8_t*, size_t, uint32_t&, uint32_t&) { return false; }

template <class Step>
bool CImageDecoder::WithFile(const char* path, Step&& step)
{
    CImageFile file;
    if (!file.Open(path))
        return false;
    // m_Name points to the caller's path only while step runs, and is cleared before returning so
    // it never outlives that string.
    m_Name = path;
    const bool ok = step(file.Data(), file.Size());
    m_Name = nullptr;
    return ok;
}

bool CImageDecoder::GetFileSize(const char* path, uint32_t& width, uint32_t& height)
{
    return WithFile(path, [&](const uint8_t* data, size_t size) { return GetSize(data, size, width, height); });
}

bool CImageDecoder::DecodeFile(const char* path, ImageData& image)
{
    return WithFile(path, [&](const uint8_t* data, size_t size) { return Decode(data, size, image); });
}

bool CImageDecoder::DecodeFileTo(const char* path, IPixelTarget& target)
{
    return WithFile(path, [&](const uint8_t* data, size_t size) { return DecodeTo(data, size, target); });
}

namespace {

// The plain decode: an owned image.
class CImageTarget : public IPixelTarget {
public:
    explicit CImageTarget(ImageData& image) : m_Image(image) {}
    uint32_t* Begin(uint32_t width, uint32_t height, size_t& pitchWords) override
    {
        m_Pixels = ImageData::AllocatePixels(width, height);
        m_Width = width;
        m_Height = height;
        // Rows are packed with no padding: one word per pixel.
        pitchWords = width;
        // A null result from AllocatePixels is handed to the decoder, which then refuses the
        // image.
        return m_Pixels;
    }
    void End(bool ok) override
    {
        if (ok)
            m_Image.Reset(m_Width, m_Height, m_Pixels);
        else
            std::free(m_Pixels);
        // Cleared so the same block cannot be handed over or freed a second time.
        m_Pixels = nullptr;
    }

private:
    ImageData& m_Image;
    uint32_t* m_Pixels = nullptr;
    uint32_t m_Width = 0, m_Height = 0;
};

} // namespace

bool CImageDecoder::Decode(const uint8_t* data, size_t size, ImageData& image)
{
    CImageTarget target(image);
    return DecodeTo(data, size, target);
}

size_t CImageDecoder::Read(void* dest, size_t count)
{
    if (!dest || !m_Data || m_Pos >= m_Size || count == 0)
        return 0;
    // The copy is clamped to the bytes left. With m_Size 10, m_Pos 8 and count 5, two bytes are
    // copied and m_Pos becomes 10.
    const size_t n = count < m_Size - m_Pos ? count : m_Size - m_Pos;
    std::memcpy(dest, m_Data + m_Pos, n);
    m_Pos += n;
    return n;
}

} // namespace qz::misc::imagelib
