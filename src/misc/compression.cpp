/*
 * Provides a CRC of buffers and files, plus gzip compression and decompression between files,
 * logging each failure to the misc channel. Both converters stream in 32 KiB blocks and write
 * through CAtomicFile. The destination is replaced only after all the data went through, and the
 * old file stays as it was on any failure.
 */
#include "misc/compression.h"

#include <array>
#include <cstdio>
#include <vector>
#include <zlib.h>

#include "diag/log.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "platforms/os/folders.h"
#include "platforms/os/mapped_file.h"

namespace qz::misc {

namespace {

const char* const kChannel = "misc";
constexpr size_t kBlock = 32768;

// Builds the byte-indexed table for a right-shifting CRC: entry i is i run through eight
// shift-and-xor steps with the constant polynomial.
std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

void Fail(const char* caller, const std::string& path, const char* why)
{
    diag::CLog::Instance().Write(kChannel, diag::LogError, "%s: %s: %s", caller, path.c_str(), why);
}

} // namespace

uint32_t CalcBufferCRC(const void* data, size_t length)
{
    // Built once on first use. The CRC starts at 0 and gets no final inversion; null data gives 0
    // whatever the length.
    static const std::array<uint32_t, 256> table = MakeTable();
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t crc = 0;
    if (!bytes) return crc;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CalcFileCRC(const std::u16string& path)
{
    std::string sys = ToSystemPath(path, "CalcFileCRC");
    // Path conversion and mapping failures both return 0xFFFFFFFF.
    if (sys.empty()) return 0xFFFFFFFFu;
    os::MappedFile view;
    std::string error;
    if (!os::MapFile(sys, view, &error)) {
        Fail("CalcFileCRC", sys, error.c_str());
        return 0xFFFFFFFFu;
    }
    uint32_t crc = CalcBufferCRC(view.data, view.size);
    os::UnmapFile(view);
    return crc;
}

bool Compress(const std::u16string& source, const std::u16string& destination)
{
    std::string from = ToSystemPath(source, "Compress");
    std::string to = ToSystemPath(destination, "Compress");
    if (from.empty() || to.empty()) return false;

    std::FILE* in = std::fopen(from.c_str(), "rbe");
    if (!in) {
        Fail("Compress", from, os::LastErrorText().c_str());
        return false;
    }
    CAtomicFile out;
    if (!out.Open(to)) {
        Fail("Compress", to, os::LastErrorText().c_str());
        std::fclose(in);
        return false;
    }
    z_stream z{};
    // windowBits 15 + 16 writes the gzip wrapper, as gzopen's "wb6" does.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        // Returning here leaves out's temporary file to its destructor, which discards it.
        Fail("Compress", to, "cannot start the compressor");
        std::fclose(in);
        return false;
    }
    std::vector<unsigned char> inBuf(kBlock), outBuf(kBlock);
    const char* why = nullptr;
    int flush = Z_NO_FLUSH;
    while (!why && flush != Z_FINISH) {
        size_t got = std::fread(inBuf.data(), 1, inBuf.size(), in);
        // A short read without an error is the end of input: this block is the last one and is fed
        // with Z_FINISH.
        if (got < inBuf.size()) {
            if (std::ferror(in)) {
                why = "read error";
                break;
            }
            flush = Z_FINISH;
        }
        z.next_in = inBuf.data();
        z.avail_in = static_cast<uInt>(got);
        int rc;
        // Deflate is called until it leaves room in the output buffer, which means it has taken
        // all of this block's input. Each filled buffer is written at once.
        do {
            z.next_out = outBuf.data();
            z.avail_out = static_cast<uInt>(outBuf.size());
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                why = "compression failed";
                break;
            }
            if (!out.Write(outBuf.data(), outBuf.size() - z.avail_out)) {
                why = "write error";
                break;
            }
        } while (z.avail_out == 0);
        // After Z_FINISH and a full drain the stream must have reached its end; anything else is
        // an error.
        if (!why && flush == Z_FINISH && rc != Z_STREAM_END) why = "compression did not finish";
    }
    // The compressor and the input file are released on every path before the output is settled.
    deflateEnd(&z);
    std::fclose(in);
    // Commit is tried only after a clean stream; any failure discards the temporary file and is
    // logged against the destination.
    if (!why && !out.Commit()) why = "cannot complete the file";
    if (why) {
        out.Discard();
        Fail("Compress", to, why);
        return false;
    }
    return true;
}

bool Uncompress(const std::u16string& source, const std::u16string& destination)
{
    std::string from = ToSystemPath(source, "Uncompress");
    std::string to = ToSystemPath(destination, "Uncompress");
    if (from.empty() || to.empty()) return false;

    gzFile in = gzopen(from.c_str(), "rb");
    if (!in) {
        Fail("Uncompress", from, "cannot open");
        return false;
    }
    CAtomicFile out;
    if (!out.Open(to)) {
        Fail("Uncompress", to, os::LastErrorText().c_str());
        gzclose_r(in);
        return false;
    }
    std::vector<unsigned char> buf(kBlock);
    std::string why;
    for (;;) {
        int got = gzread(in, buf.data(), static_cast<unsigned>(buf.size()));
        // A negative count is a read or data error; gzerror supplies its text when there is one.
        if (got < 0) {
            int code = 0;
            const char* msg = gzerror(in, &code);
            why = msg && *msg ? msg : "read error";
            break;
        }
        // Zero means the end of the decompressed data.
        if (got == 0) break;
        if (!out.Write(buf.data(), static_cast<size_t>(got))) {
            why = "write error";
            break;
        }
    }
    // A stream cut short shows up only here (Z_BUF_ERROR).
    int closed = gzclose_r(in);
    // The close result is judged only after a clean read, so the first error is the one logged.
    if (why.empty() && closed != Z_OK) why = closed == Z_BUF_ERROR ? "data ends in the middle of the stream" : "read error";
    if (why.empty() && !out.Commit()) why = "cannot complete the file";
    if (!why.empty()) {
        out.Discard();
        // Uncompress failures are logged against the source path, unlike Compress, which logs
        // against the destination.
        Fail("Uncompress", from, why.c_str());
        return false;
    }
    return true;
}

} // namespace qz::misc
