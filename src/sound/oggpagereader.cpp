/*
 * Feeds an in-memory Ogg image to libogg's sync layer one block at a time, pulls out whole pages,
 * and passes the pages of one logical stream into its stream state so packets can be read. Reset
 * initialises both libogg states and Clear frees them. SetPosition jumps to any byte and resyncs
 * there, which is what the seek and duration code rely on. Damage is recorded whenever bytes are
 * skipped while the reader is known to sit on a page boundary.
 */
#include "sound/oggpagereader.h"

#include <algorithm>
#include <cstring>

#include "diag/log.h"

namespace qz::sound {

COggPageReader::COggPageReader(unsigned blockSize) : m_BlockSize(blockSize ? blockSize : 8192)
{
    std::memset(&m_Stream, 0, sizeof(m_Stream));
    std::memset(&m_Sync, 0, sizeof(m_Sync));
    std::memset(&m_Page, 0, sizeof(m_Page));
}

COggPageReader::~COggPageReader() { Clear(); }

void COggPageReader::Reset(const uint8_t* data, size_t size, int serial)
{
    Clear();
    m_Data = data;
    m_Size = data ? size : 0;
    ogg_stream_init(&m_Stream, serial);
    ogg_sync_init(&m_Sync);
    std::memset(&m_Page, 0, sizeof(m_Page));
    m_Position = 0;
    m_End = false;
    // The start of the image counts as a page boundary, so junk before the first page is reported
    // as damage.
    m_Synced = true;
    m_Damaged = false;
    m_FirstPage = serial == -1;
}

void COggPageReader::Clear()
{
    if (m_Data) {
        ogg_sync_clear(&m_Sync);
        ogg_stream_clear(&m_Stream);
        std::memset(&m_Page, 0, sizeof(m_Page));
    }
    m_Data = nullptr;
    m_Size = 0;
    m_Position = 0;
    m_End = false;
}

bool COggPageReader::SetPosition(size_t position)
{
    if (!m_Data || position > m_Size)
        return false;
    m_Position = position;
    ogg_sync_reset(&m_Sync);
    // Packets still buffered from the old place would otherwise be decoded after a seek.
    ogg_stream_reset(&m_Stream);
    m_End = false;
    m_Synced = false;
    return true;
}

bool COggPageReader::NextPage()
{
    if (!m_Data)
        return false;
    for (;;) {
        // pageout returns 1 for a page, 0 when it needs more bytes, and a negative value when it
        // skipped bytes to find one.
        const int found = ogg_sync_pageout(&m_Sync, &m_Page);
        if (found == 1)
            break;
        if (found < 0 && m_Synced)
            m_Damaged = true;
        if (m_Position >= m_Size) {
            // Bytes left over that make no page: the image was cut inside one.
            if (m_Synced && m_Sync.fill > m_Sync.returned)
                m_Damaged = true;
            m_End = true;
            return false;
        }
        // With 20000 bytes and blocks of 8192, the image goes in as 8192, 8192 and 3616 bytes.
        const size_t n = std::min<size_t>(m_BlockSize, m_Size - m_Position);
        char* buffer = ogg_sync_buffer(&m_Sync, long(n));
        if (!buffer) {
            m_End = true;
            return false;
        }
        std::memcpy(buffer, m_Data + m_Position, n);
        ogg_sync_wrote(&m_Sync, long(n));
        m_Position += n;
    }
    m_Synced = true;
    return true;
}

bool COggPageReader::NextPacket(ogg_packet* packet)
{
    if (!m_Data)
        return false;
    for (;;) {
        const int result = ogg_stream_packetout(&m_Stream, packet);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // a hole in the data: go on with the next packet
        for (;;) {
            if (!NextPage())
                return false;
            // Until ClearFirstPage is called, the stream takes on each page's serial, so no page
            // is skipped because of its serial.
            if (m_FirstPage)
                ogg_stream_reset_serialno(&m_Stream, ogg_page_serialno(&m_Page));
            if (ogg_page_serialno(&m_Page) != m_Stream.serialno)
                continue;
            if (ogg_stream_pagein(&m_Stream, &m_Page) != 0) {
                diag::CLog::Instance().Write("sound", diag::LogWarning, "ogg_stream_pagein failed");
                continue;
            }
            break;
        }
    }
}

} // namespace qz::sound
