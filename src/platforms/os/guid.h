#pragma once
#include <cstdint>

namespace qz::os {

// The fields of a GUID in the layout CoCreateGuid fills.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

// A new random (version 4) GUID from the system's random source.
bool NewGuid(Guid& out);

} // namespace qz::os
