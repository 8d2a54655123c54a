/*
 * Checks the HLSL pixel-shader compiler on its own and CPixelShader running on a recording device.
 * The ShaderCompiler tests call CompileHlslPixelShader directly and read back the generated GLSL,
 * the constant offsets, the sampler stages, the inputs and the failure messages. PixelShaderTest
 * installs a recording device in SetUp and releases the CDirect3D instance in TearDown, so every
 * test gets a new device with its own call log. Shader tests write their source to a temporary
 * file through ShaderFile and then check the recorded device calls. To simulate a lost device, a
 * test releases the device and installs a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "device_test_helpers.h"
#include "graphics/pixel_shader.h"
#include "platforms/gl/shader_compiler.h"
#include "support/work_folder.h"

using namespace qz::device;
using qz::graphics::CDirect3D;
using qz::graphics::CPixelShader;

namespace {

// Two samplers sit at s0 and s1, amount at c1, and tint has no register. Only amount and tint are
// reflected as constants.
const char* kTinted = R"(
sampler2D image : register(s0);
sampler2D mask : register(s1);
float amount : register(c1);
float4 tint;
float4 ps_main(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR
{
    float4 c = tex2D(image, uv) * colour * tex2D(mask, uv).a;
    return float4(lerp(c.rgb, tint.rgb, amount), c.a);
}
)";

// The file in a temp folder of its own (named after it, so that several can be open at once).
struct ShaderFile {
    // The folder member is declared before path, so it is built first and path can be made inside
    // it. Naming the folder after the file stem lets several ShaderFile objects exist at once.
    ShaderFile(const char* name, const char* text)
        : folder(std::filesystem::path(name).stem().string() + "_"), path((folder / name).string())
    {
        std::ofstream(path) << text;
    }
    qz::testing::TempFolder folder;
    std::string path;
};

TEST(ShaderCompiler, ConstantsSamplersAndInputsAreReflected)
{
    CompiledShader code;
    std::vector<ShaderConstant> constants;
    std::string messages;
    ASSERT_TRUE(CompileHlslPixelShader(kTinted, std::strlen(kTinted), "ps_main", "ps_2_0", code, constants, messages))
        << messages;
    // The output is GLSL 330, and constants are expected in a block named qz_Constants.
    EXPECT_NE(code.Glsl.find("#version 330"), std::string::npos);
    EXPECT_NE(code.Glsl.find("qz_Constants"), std::string::npos) << code.Glsl;
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[0].Name, "amount");
    // Each register holds four 4-byte floats, so c1 gives 1 * 16 = 16 bytes.
    EXPECT_EQ(constants[0].Offset, 16u); // register c1
    EXPECT_EQ(constants[1].Name, "tint");
    EXPECT_EQ(code.Samplers.size(), 2u);
    std::vector<uint32_t> stages;
    for (const auto& s : code.Samplers)
        stages.push_back(s.second);
    // The stages are sorted before comparing, so the test does not depend on the order of the
    // Samplers container.
    std::sort(stages.begin(), stages.end());
    EXPECT_EQ(stages, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(code.Inputs.size(), 2u);
    // TEXCOORD0 and COLOR0 become the inputs qz_TexCoord0 and qz_Color0 with the matching vector
    // widths.
    EXPECT_NE(code.Glsl.find("in vec2 qz_TexCoord0;"), std::string::npos) << code.Glsl;
    EXPECT_NE(code.Glsl.find("in vec4 qz_Color0;"), std::string::npos) << code.Glsl;
}

TEST(ShaderCompiler, WhatCannotRunIsRefusedWithAReason)
{
    struct Case {
        const char* source;
        const char* profile;
        const char* reason;
    } cases[] = {
        {"float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1) }", "ps_2_0", "ERROR"},
        {"float4 ps_main(float2 uv : TEXCOORD3) : COLOR { return float4(uv, 0, 1); }", "ps_2_0",
         "input semantic TEXCOORD3 is not supported"},
        {"float4 ps_main(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }", "vs_2_0",
         "not a pixel-shader profile"},
        {"#include \"common.hlsl\"\nfloat4 ps_main() : COLOR { return 1; }", "ps_2_0", "ERROR"},
        {"float4 other() : COLOR { return 1; }", "ps_2_0", "Entry point not found"},
    };
    for (const auto& c : cases) {
        CompiledShader code;
        std::vector<ShaderConstant> constants;
        std::string messages;
        EXPECT_FALSE(CompileHlslPixelShader(c.source, std::strlen(c.source), "ps_main", c.profile, code, constants,
                                            messages))
            << c.source;
        EXPECT_NE(messages.find(c.reason), std::string::npos) << messages;
    }
}

struct PixelShaderTest : ::testing::Test {
    void SetUp() override
    {
        // Each test gets a new recording device, and TearDown releases it through the CDirect3D
        // instance.
        device = qz::testing::UseRecordingDevice();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override { CDirect3D::Instance()->Release(false); }
    CRecordingDevice* device = nullptr;
};

TEST_F(PixelShaderTest, LoadSetConstantAndReplace)
{
    ShaderFile file("qz_tinted_test.hlsl", kTinted);
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(file.path.c_str(), "ps_main", "ps_2_0"));
    IPixelShader* first = shader.GetHandle();
    ASSERT_NE(first, nullptr);
    // Calls from loading are cleared, so the checks below count only constant updates.
    device->ClearCalls();
    EXPECT_TRUE(shader.GetConstantTable()->SetFloat("amount", 0.25f));
    // An unknown constant name returns false and sends nothing to the device, which is why only
    // one call is recorded.
    EXPECT_FALSE(shader.GetConstantTable()->SetFloat("missing", 1.0f));
    auto sets = device->CallsOf(Call::SetPixelShaderConstantF);
    ASSERT_EQ(sets.size(), 1u);
    // A is the start register: amount lives in c1.
    EXPECT_EQ(sets[0]->A, 1u); // register c1
    float values[4];
    std::memcpy(values, sets[0]->Data.data(), 16);
    EXPECT_EQ(values[0], 0.25f);

    // A second load releases the first shader and its map entry.
    ASSERT_TRUE(shader.LoadShader(file.path.c_str(), "ps_main", "ps_2_0"));
    EXPECT_NE(shader.GetHandle(), nullptr);
    // The call log was cleared after the first load, so this single CreatePixelShader comes from
    // the second load.
    EXPECT_EQ(device->CountCalls(Call::CreatePixelShader), 1u);
    shader.Unload();
    EXPECT_EQ(shader.GetHandle(), nullptr);
}

TEST_F(PixelShaderTest, FailuresAreReportedAndLeaveTheShaderEmpty)
{
    qz::testing::LogCapture log;
    CPixelShader shader;
    // A missing file and a source that does not compile both return false and leave no handle or
    // constant table.
    EXPECT_FALSE(shader.LoadShader("/nonexistent/shader.hlsl", "ps_main", "ps_2_0"));
    ShaderFile broken("qz_broken_test.hlsl", "float4 ps_main() : COLOR { return oops; }");
    EXPECT_FALSE(shader.LoadShader(broken.path.c_str(), "ps_main", "ps_2_0"));
    EXPECT_EQ(shader.GetHandle(), nullptr);
    EXPECT_EQ(shader.GetConstantTable(), nullptr);
    // The log line has the graphics channel, level 3, the file path and then the compiler text,
    // which names the bad identifier.
    EXPECT_TRUE(log.Contains("[graphics][3]: LoadShader failed: " + broken.path + ": ")) << log.Text();
    EXPECT_TRUE(log.Contains("oops")) << log.Text();

    ShaderFile good("qz_good_test.hlsl", kTinted);
    // Only the next CreatePixelShader fails. The source compiles, so the failure comes from the
    // device step and gets its own log line.
    device->FailNext(Call::CreatePixelShader, ErrOutOfMemory);
    EXPECT_FALSE(shader.LoadShader(good.path.c_str(), "ps_main", "ps_2_0"));
    EXPECT_TRUE(log.Contains("[graphics][3]: CreatePixelShader failed\n"));
    EXPECT_EQ(shader.GetHandle(), nullptr);

    CDirect3D::Instance()->Release(false);
    // With the device released, loading fails even for a good file.
    EXPECT_FALSE(shader.LoadShader(good.path.c_str(), "ps_main", "ps_2_0")); // no device
}

TEST_F(PixelShaderTest, ShadersComeBackWithTheDevice)
{
    ShaderFile file("qz_tinted_back_test.hlsl", kTinted);
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(file.path.c_str(), "ps_main", "ps_2_0"));
    // ReleaseAll drops the device shader of every loaded CPixelShader, and this one's handle
    // becomes null.
    CPixelShader::ReleaseAll();
    EXPECT_EQ(shader.GetHandle(), nullptr);

    // The device goes and comes back: the shader is made again from its compiled code.
    CDirect3D::Instance()->Release(false);
    device = qz::testing::UseRecordingDevice();
    ASSERT_NE(device, nullptr);
    // After a new device is installed, GetHandle returns a shader again, and the new device has
    // recorded exactly one CreatePixelShader.
    EXPECT_NE(shader.GetHandle(), nullptr);
    EXPECT_EQ(device->CountCalls(Call::CreatePixelShader), 1u);
}

} // namespace
