#pragma once
// The greyscale pixel shader of the sample's level end (sample/shaders/greyscale.hlsl), which the
// shader-drawing tests run: "amount" 1 turns the picture grey, 0 passes it through.
#include <string>

#include "support/read_all.h"

namespace qetest {

inline std::string GreyShader()
{
    return qz::testing::ReadAll(std::string(QZ_SOURCE_DIR) + "/sample/shaders/greyscale.hlsl");
}

} // namespace qetest
