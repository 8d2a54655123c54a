/*
 * Converts a byte buffer between character sets with one iconv descriptor. The input goes through
 * in one pass into a growing output string, then a call with null input flushes any pending shift
 * state. The descriptor is closed on every path once it is opened.
 */
#include "platforms/os/charset.h"

#include <cerrno>
#include <iconv.h>

namespace qz::os {

CharsetResult ConvertCharset(const char* to, const char* from, const char* input, size_t inBytes,
                             std::string& output, size_t& failedAt)
{
    failedAt = 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return CharsetResult::Unavailable;
    // The 16 spare bytes leave room for flush output even when the input is empty.
    output.assign(inBytes + 16, '\0'); // grown on demand
    char* in = const_cast<char*>(input);
    size_t inLeft = inBytes;
    size_t produced = 0;
    bool ok = true;
    for (bool flushing = false;;) {
        char* out = output.data() + produced;
        size_t outLeft = output.size() - produced;
        // After the buffer grows, each call resumes writing at `produced`; the input pointers
        // already stand where conversion stopped.
        const size_t r = flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft) : iconv(cd, &in, &inLeft, &out, &outLeft);
        produced = output.size() - outLeft;
        if (r != size_t(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        // E2BIG only means the output is full, so the buffer doubles and the same phase retries;
        // any other error ends as Invalid.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        output.resize(output.size() * 2);
    }
    iconv_close(cd);
    if (!ok) {
        // inLeft counts the unconverted bytes, so 10 input bytes with 3 left give failedAt 7.
        failedAt = inBytes - inLeft;
        output.clear();
        return CharsetResult::Invalid;
    }
    output.resize(produced);
    return CharsetResult::Ok;
}

} // namespace qz::os
