#pragma once
#include <string>
#include <vector>

namespace qz::os {

struct StackFrame {
    const void* address = nullptr;
    std::string symbol; // demangled where possible
};

// Up to `maxFrames` return addresses of the calling thread, innermost first (this function's
// own frame included).
std::vector<StackFrame> CaptureBacktrace(int maxFrames);

// Text for a debugger or the console (standard error here).
void DebugOutput(const char* text);

} // namespace qz::os
