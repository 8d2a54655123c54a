#pragma once
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>

namespace qz::sound {

// The Ogg framing layer over a byte image held in memory (not owned). The image is handed to
// libogg `block size` bytes at a time.
class COggPageReader {
public:
    explicit COggPageReader(unsigned blockSize);
    ~COggPageReader();
    COggPageReader(const COggPageReader&) = delete;
    COggPageReader& operator=(const COggPageReader&) = delete;

    // serial -1: follow the serial number of each page read until ClearFirstPage.
    void Reset(const uint8_t* data, size_t size, int serial);
    void Clear();
    bool SetPosition(size_t position);
    bool NextPage();
    bool NextPacket(ogg_packet* packet);

    const ogg_page& GetPage() const { return m_Page; }
    size_t GetSize() const { return m_Size; }
    bool IsAtEnd() const { return m_End; }
    // Bytes were skipped between pages (a page failed its checksum, or the data is not Ogg
    // there) or the image ends inside a page, since the last Reset.
    bool IsDamaged() const { return m_Damaged; }
    int GetSerial() const { return m_Stream.serialno; }
    void ClearFirstPage() { m_FirstPage = false; }

private:
    ogg_stream_state m_Stream;
    ogg_sync_state m_Sync;
    ogg_page m_Page;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Position = 0;
    bool m_End = false;
    // The sync layer stands on a page boundary: after a jump into the middle of the image the
    // bytes up to the next page are skipped by design, not lost.
    bool m_Synced = false;
    bool m_Damaged = false;
    unsigned m_BlockSize;
    bool m_FirstPage = false;
};

} // namespace qz::sound
