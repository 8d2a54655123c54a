#include "qzgame/address_sanitizer.h"
#include "qzgame/entry.h"

#if QZ_ADDRESS_SANITIZER
// The sanitizer build's own runs: Mesa's software OpenGL driver, and D-Bus where SDL finds no
// session bus, keep a few blocks to the end of the process. They are not ours, and a leak report
// would give every run exit code 1.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n"
           "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv)
{
    return qz::platform::GameMain(qz::platform::JoinArguments(argc, argv));
}
