/*
 * Captures the calling thread's return addresses with execinfo's backtrace, pairs each with its
 * line from backtrace_symbols, and demangles the C++ name inside that line; DebugOutput writes
 * text to standard error and flushes it at once.
 */
#include "platforms/os/backtrace.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace qz::os {

namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0xaddr]"; show the demangled name when there is one.
std::string Readable(const char* line)
{
    std::string text = line ? line : "?";
    size_t open = text.find('(');
    size_t plus = text.find('+', open == std::string::npos ? 0 : open);
    // The line is returned unchanged when there is no '(' or '+', or when the name between them is
    // empty, as in "bin(+0x12)".
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    // A nonzero status means the text is not a mangled name; on success the name is allocated with
    // malloc and freed below.
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !name) return text;
    // For example, "bin(_Z3foov+0x12) [0x1]" becomes "bin(foo()+0x12) [0x1]".
    std::string result = text.substr(0, open + 1) + name + text.substr(plus);
    std::free(name);
    return result;
}

} // namespace

std::vector<StackFrame> CaptureBacktrace(int maxFrames)
{
    std::vector<StackFrame> frames;
    if (maxFrames <= 0) return frames;
    std::vector<void*> addresses(static_cast<size_t>(maxFrames));
    int count = backtrace(addresses.data(), maxFrames);
    if (count <= 0) return frames;
    // The array is one allocation freed below; when it is null, every frame gets "?" as its
    // symbol.
    char** symbols = backtrace_symbols(addresses.data(), count);
    frames.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        frames.push_back({addresses[static_cast<size_t>(i)], Readable(symbols ? symbols[i] : nullptr)});
    std::free(symbols);
    return frames;
}

void DebugOutput(const char* text)
{
    if (!text) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

} // namespace qz::os
