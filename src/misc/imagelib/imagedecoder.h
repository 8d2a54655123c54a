#pragma once
#include <cstddef>
#include <cstdint>

namespace qz::misc::imagelib {

// A decoded image: width x height A8R8G8B8 words (blue in the lowest byte), rows from the top.
struct ImageData {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t* pixels = nullptr;

    ImageData() = default;
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    ~ImageData() { Free(); }

    // Takes ownership of a block from AllocatePixels.
    void Reset(uint32_t w, uint32_t h, uint32_t* p)
    {
        Free();
        width = w;
        height = h;
        pixels = p;
    }
    void Free();
    // Uninitialised storage for w x h words; null when the size cannot be held.
    static uint32_t* AllocatePixels(uint32_t w, uint32_t h);
};

// Sides above this are refused by every decoder: surfaces keep 16-bit sizes.
constexpr uint32_t kMaxImageSide = 65535;

// Where decoded rows go: Begin is told the size and gives the first row and the row pitch in
// words (null refuses the image); End is told whether every row arrived.
class IPixelTarget {
public:
    virtual uint32_t* Begin(uint32_t width, uint32_t height, size_t& pitchWords) = 0;
    virtual void End(bool ok) = 0;

protected:
    ~IPixelTarget() = default;
};

// Decoder interface. The fields form the memory reader the libraries pull their bytes from.
// Decoders are local objects of one call; there is no virtual destructor on purpose.
class CImageDecoder {
public:
    virtual bool GetSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
    virtual bool GetFileSize(const char* path, uint32_t& width, uint32_t& height);
    // Into a new owned image, through DecodeTo.
    virtual bool Decode(const uint8_t* data, size_t size, ImageData& image);
    virtual bool DecodeFile(const char* path, ImageData& image);

    // Decodes straight into a target (a locked texture, say) without an intermediate image.
    virtual bool DecodeTo(const uint8_t*, size_t, IPixelTarget&) { return false; }
    bool DecodeFileTo(const char* path, IPixelTarget& target);

    // Copies up to count bytes from the read position; 0 at the end or without data.
    size_t Read(void* dest, size_t count);
    // What the decoder's messages name: the file of the *File call under way, or "image data".
    const char* SourceName() const { return m_Name ? m_Name : "image data"; }
    void SetSource(const uint8_t* data, size_t size)
    {
        m_Data = data;
        m_Size = size;
        m_Pos = 0;
    }

protected:
    CImageDecoder() = default;
    ~CImageDecoder() = default;

    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Pos = 0;
    const char* m_Name = nullptr;

private:
    // Opens the file and hands its bytes to step, the file named in the messages meanwhile.
    template <class Step>
    bool WithFile(const char* path, Step&& step);
};

} // namespace qz::misc::imagelib
