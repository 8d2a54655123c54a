// The fragment programs the OpenGL device generates for the fixed-function texture stages: each
// row of stage states is drawn through the device and checked against the value the stage
// operations give, and against the program that interpreted every stage state through uniforms
// before the device generated one per state (kept below as the reference, run as a pixel shader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platforms/gl/device.h"
#include "platforms/gl/gl_fixed_programs.h"
#include "platforms/gl/gl_test_window.h"

using namespace qz::device;

namespace {

// The interpreting program, word for word, except that the stage states arrive as pixel-shader
// constants: c0 the has-texture flags, c1 and c2 colour operation and arguments, c3 and c4 alpha.
const char* kInterpreter = R"(#version 330 core
in vec4 qz_Color0;
in vec4 qz_Color1;
in vec2 qz_TexCoord0;
uniform sampler2D qz_Stage0;
uniform sampler2D qz_Stage1;
uniform vec4 qz_StageState[5];
out vec4 qz_Out;

vec4 Arg(int a, vec4 current, vec4 tex)
{
    int which = a & 15;
    vec4 r = which == 0 ? qz_Color0 : which == 1 ? current : which == 2 ? tex : which == 4 ? qz_Color1 : vec4(1.0);
    return (a & 16) != 0 ? vec4(1.0) - r : r;
}

vec4 Op(int op, vec4 a, vec4 b)
{
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a * b * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a + b, 0.0, 1.0);
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a - b, 0.0, 1.0);
    return a;
}

void main()
{
    ivec2 qz_HasTexture = ivec2(qz_StageState[0].xy);
    ivec3 qz_ColorOp[2] = ivec3[2](ivec3(qz_StageState[1].xyz), ivec3(qz_StageState[2].xyz));
    ivec3 qz_AlphaOp[2] = ivec3[2](ivec3(qz_StageState[3].xyz), ivec3(qz_StageState[4].xyz));
    vec4 current = qz_Color0;
    for (int s = 0; s < 2; ++s) {
        if (qz_ColorOp[s].x == 1)
            break;
        // A stage without a texture reads opaque white, as the fixed-function pipeline does.
        vec4 tex = vec4(1.0);
        if (s == 0 && qz_HasTexture.x != 0) tex = texture(qz_Stage0, qz_TexCoord0);
        if (s == 1 && qz_HasTexture.y != 0) tex = texture(qz_Stage1, qz_TexCoord0);
        vec3 c = Op(qz_ColorOp[s].x, Arg(qz_ColorOp[s].y, current, tex), Arg(qz_ColorOp[s].z, current, tex)).rgb;
        float a = current.a;
        if (qz_AlphaOp[s].x != 1)
            a = Op(qz_AlphaOp[s].x, Arg(qz_AlphaOp[s].y, current, tex), Arg(qz_AlphaOp[s].z, current, tex)).a;
        current = vec4(c, a);
    }
    qz_Out = current;
}
)";

// The stages' inputs. The diffuse and specular colours are the same over a quad; each texture has
// 2 x 2 texels, the first of which the expected values use.
constexpr uint32_t kDiffuse = 0x99CC6633u;  // alpha .6, colour .8 .4 .2
// Both colours are fed to every vertex of each quad, so interpolation leaves them constant and the
// first pixel of a cell sees exactly these values.
constexpr uint32_t kSpecular = 0x66339966u; // alpha .4, colour .2 .6 .4
// MakeTexture copies two texels (8 bytes) per row for two rows, so each of these vectors must hold
// four texels in row order.
const std::vector<uint32_t> kTexels0 = {0xCC6633FFu, 0xFF000000u, 0x00FFFFFFu, 0x80402010u}; // .8; .4 .2 1
const std::vector<uint32_t> kTexels1 = {0x3399CC33u, 0x10203040u, 0xFFFFFFFFu, 0x00000000u}; // .2; .6 .8 .2

// Short names for the kRows table: C is ORed into an argument to take its complement (one minus
// the value), and Off turns a stage's colour or alpha operation off.
constexpr uint32_t C = TaComplement;
constexpr uint32_t Off = TopDisable;

// One texture stage's six states. DrawRows sets them on the device in this order and also loads
// them into the interpreter's constants: colour to register 1 + stage and alpha to register 3 +
// stage.
struct Stage {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};
// As stage 1, its colour operation being off ends the stages after stage 0, so its arguments never
// take effect.
constexpr Stage kStageOff = {Off, TaTexture, TaCurrent, Off, TaTexture, TaCurrent};

// One row, drawn in a cell of its own. texture0 and texture1 say whether a texture is bound on
// stage 0 and stage 1; an unbound stage reads opaque white.
struct Row {
    const char* name;
    Stage stage0, stage1;
    bool texture0, texture1;
    // Worked example for "modulate texture and diffuse": the first texel (alpha .8; colour .4 .2
    // 1) times the diffuse (alpha .6; colour .8 .4 .2) gives .48, .32, .08, .2. As bytes that is
    // 122.4, 81.6, 20.4 and 51, which round to 0x7A521433.
    uint32_t expected; // ARGB over the first texels
};

// Expected values: the stage operations on the inputs above, rounded to bytes.
const Row kRows[] = {
    {"modulate texture and diffuse", {TopModulate, TaTexture, TaCurrent, TopModulate, TaTexture, TaCurrent}, kStageOff,
     true, false, 0x7A521433u},
    {"modulate without a texture reads white", {TopModulate, TaTexture, TaCurrent, TopModulate, TaTexture, TaCurrent},
     kStageOff, false, false, kDiffuse},
    {"select argument 1", {TopSelectArg1, TaDiffuse, TaTexture, TopSelectArg1, TaTexture, TaDiffuse}, kStageOff, true,
     false, 0xCCCC6633u},
    {"select argument 2", {TopSelectArg2, TaDiffuse, TaTexture, TopSelectArg2, TaTexture, TaDiffuse}, kStageOff, true,
     false, 0x996633FFu},
    {"modulate 2x", {TopModulate2x, TaTexture, TaDiffuse, TopModulate2x, TaTexture, TaDiffuse}, kStageOff, true, false,
     0xF5A32966u},
    {"modulate 4x", {TopModulate4x, TaTexture, TaSpecular, TopModulate4x, TaTexture, TaDiffuse}, kStageOff, true, false,
     0xFF527AFFu},
    {"add", {TopAdd, TaTexture, TaDiffuse, TopAdd, TaTexture, TaDiffuse}, kStageOff, true, false, 0xFFFF99FFu},
    {"add signed", {TopAddSigned, TaTexture, TaDiffuse, TopAddSigned, TaTexture, TaDiffuse}, kStageOff, true, false,
     0xE5B31AB2u},
    {"subtract texture minus diffuse", {TopSubtract, TaTexture, TaDiffuse, TopSubtract, TaTexture, TaDiffuse},
     kStageOff, true, false, 0x330000CCu},
    {"subtract diffuse minus texture", {TopSubtract, TaDiffuse, TaTexture, TopSubtract, TaDiffuse, TaTexture},
     kStageOff, true, false, 0x00663300u},
    {"complement", {TopModulate, TaTexture | C, TaDiffuse, TopModulate, TaTexture, TaDiffuse | C}, kStageOff, true,
     false, 0x527A5200u},
    {"texture factor is white", {TopModulate, TaTFactor, TaDiffuse, TopSubtract, TaDiffuse, TaTFactor | C}, kStageOff,
     true, false, kDiffuse},
    {"specular", {TopAdd, TaSpecular, TaDiffuse, TopSelectArg1, TaDiffuse, TaSpecular}, kStageOff, true, false,
     0x99FFFF99u},
    {"colour and alpha differ", {TopAdd, TaTexture, TaDiffuse, TopSelectArg1, TaDiffuse, TaTexture}, kStageOff, true,
     false, 0x99FF99FFu},
    // Direct3D leaves an alpha operation turned off under a working colour operation undefined:
    // the stage keeps the alpha it was given.
    {"alpha operation off keeps the alpha", {TopModulate, TaTexture, TaDiffuse, Off, TaTexture, TaDiffuse}, kStageOff,
     true, false, 0x99521433u},
    {"colour operation off ends the stages", {Off, TaTexture, TaDiffuse, TopSelectArg1, TaTexture, TaDiffuse},
     {TopSelectArg1, TaTexture, TaCurrent, TopSelectArg1, TaTexture, TaCurrent}, true, true, kDiffuse},
    {"two stages", {TopModulate, TaTexture, TaCurrent, TopModulate, TaTexture, TaCurrent},
     {TopAdd, TaTexture, TaCurrent, TopModulate, TaTexture, TaCurrent}, true, true, 0x18EBE066u},
    {"second stage without a texture", {TopModulate, TaTexture, TaCurrent, TopModulate, TaTexture, TaCurrent},
     {TopModulate, TaTexture, TaCurrent, TopSubtract, TaCurrent, TaTexture}, true, false, 0x00521433u},
    {"second stage complement of current", {TopSelectArg1, TaTexture, TaCurrent, TopSelectArg1, TaDiffuse, TaCurrent},
     {TopSubtract, TaCurrent | C, TaSpecular, TopAddSigned, TaCurrent, TaTexture | C}, true, true, 0xE5663300u},
    {"second stage alpha off", {TopModulate, TaTexture, TaCurrent, TopModulate, TaTexture, TaCurrent},
     {TopSelectArg1, TaSpecular, TaCurrent, Off, TaTexture, TaCurrent}, true, true, 0x7A339966u},
};

// The target is 64 x 64 pixels, so it holds 8 x 8 cells of 8 pixels each. That is room for every
// row of kRows and for the 64 cells of the streaming test.
constexpr int kSize = 64, kCell = 8;
// Where a row's cell starts in the target.
int CellX(int cell) { return cell % (kSize / kCell) * kCell; }
// Cells run left to right, eight to a line. For example, cell 10 starts at x = 10 % 8 * 8 = 16 and
// y = 10 / 8 * 8 = 8.
int CellY(int cell) { return cell / (kSize / kCell) * kCell; }

// Laid out as the draws under FvfSprite give it: a position with rhw 1, diffuse and specular in
// ARGB, and one texture coordinate. Its size is passed to DrawPrimitiveUP as the stride.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

// Compares the two colours one byte at a time, at shifts 0, 8, 16 and 24, and fails as soon as any
// channel differs by more than tolerance. For example, 0x7A521433 and 0x7B521432 pass with a
// tolerance of 1.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int s = 0; s <= 24; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance)
            return false;
    return true;
}

// Each test gets a hidden window, a device on it, the two stage textures, the interpreting pixel
// shader and a separate A8R8G8B8 target. Drawing goes to that target, not to the window's back
// buffer.
class FixedStagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<qz::testing::HiddenGLWindow>(kSize, kSize);
        ASSERT_NE(window->Get(), nullptr) << window->Error();
        system = CreateOpenGLSystem();
        // params is kept as a member because the lost-device test passes the same parameters to
        // Reset.
        params.Windowed = true;
        ASSERT_EQ(system->CreateDevice(0, window->Get(), CreateSoftwareVertexProcessing, &params, &device), Ok);
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), Ok);
        // textures[0] is only ever bound to stage 0 and textures[1] only to stage 1.
        textures[0] = MakeTexture(kTexels0);
        textures[1] = MakeTexture(kTexels1);
        // ConstantArrayName and ConstantRegisters map pixel-shader constants c0 to c4 onto
        // qz_StageState[5]. Samplers ties qz_Stage0 and qz_Stage1 to stages 0 and 1. Inputs names
        // the varyings with their component counts.
        CompiledShader code;
        code.Glsl = kInterpreter;
        code.ConstantArrayName = "qz_StageState";
        code.ConstantRegisters = 5;
        code.Samplers = {{"qz_Stage0", 0}, {"qz_Stage1", 1}};
        code.Inputs = {{"qz_Color0", 4}, {"qz_Color1", 4}, {"qz_TexCoord0", 2}};
        ASSERT_EQ(device->CreatePixelShader(code, &interpreter), Ok);
        // The target is made after GetRenderTarget, so backBuffer still holds the window's own
        // target. The lost-device test switches back to it.
        MakeTarget();
    }
    // Objects the device made are released before the device, and the device before the system and
    // window.
    void TearDown() override
    {
        for (ITexture* t : textures)
            if (t)
                t->Release();
        if (interpreter)
            interpreter->Release();
        if (target)
            target->Release();
        if (backBuffer)
            backBuffer->Release();
        if (device)
            device->Release();
        system.reset();
        window.reset();
    }

    // Makes a 2 x 2 managed A8R8G8B8 texture. Each 8-byte row is written at lr.Pitch rather than
    // back to back, since the locked rows may be wider than the texels.
    ITexture* MakeTexture(const std::vector<uint32_t>& texels)
    {
        ITexture* t = nullptr;
        EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, FmtA8R8G8B8, PoolManaged, &t), Ok);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), Ok);
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch, &texels[size_t(y) * 2], 8);
        EXPECT_EQ(t->UnlockRect(0), Ok);
        return t;
    }
    // An A8R8G8B8 render target, so that the alpha the programs write can be read back.
    void MakeTarget()
    {
        // A default-pool render-target texture. Its level 0 becomes render target 0, and the local
        // reference to that level is dropped right after.
        ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, UsageRenderTarget, FmtA8R8G8B8, PoolDefault, &target), Ok);
        ISurface* level = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &level), Ok);
        ASSERT_EQ(device->SetRenderTarget(0, level), Ok);
        level->Release();
    }

    // Every row in a cell of its own, with the generated programs or with the interpreter.
    std::vector<uint32_t> DrawRows(bool interpret)
    {
        // Clearing to zero leaves every cell that no row draws at zero. Point filtering makes the
        // first pixel of each cell take the first texel as it is, not blended with its neighbours.
        EXPECT_EQ(device->BeginScene(), Ok);
        device->Clear(ClearTarget, 0, 0, 0);
        device->SetRenderState(RsAlphaBlendEnable, 0);
        device->SetFVF(FvfSprite);
        for (uint32_t s = 0; s < 2; ++s) {
            device->SetSamplerState(s, SampMagFilter, FilterPoint);
            device->SetSamplerState(s, SampMinFilter, FilterPoint);
        }
        // With no pixel shader, the device generates a program from the stage states. The
        // interpreter instead reads the same states from the constants filled below, so both paths
        // see one table.
        device->SetPixelShader(interpret ? interpreter : nullptr);
        int cell = 0;
        for (const Row& row : kRows) {
            const Stage* stages[2] = {&row.stage0, &row.stage1};
            // Register c0 holds the has-texture flags, which the interpreter turns into an ivec2.
            // Registers c1 to c4 start at zero and are filled per stage.
            float constants[5][4] = {{float(row.texture0), float(row.texture1), 0, 0}};
            for (uint32_t s = 0; s < 2; ++s) {
                const Stage& st = *stages[s];
                device->SetTextureStageState(s, TssColorOp, st.colorOp);
                device->SetTextureStageState(s, TssColorArg1, st.colorArg1);
                device->SetTextureStageState(s, TssColorArg2, st.colorArg2);
                device->SetTextureStageState(s, TssAlphaOp, st.alphaOp);
                device->SetTextureStageState(s, TssAlphaArg1, st.alphaArg1);
                device->SetTextureStageState(s, TssAlphaArg2, st.alphaArg2);
                // The operation and argument values travel as floats, and the interpreter casts
                // them back to ints with ivec3.
                const float colour[4] = {float(st.colorOp), float(st.colorArg1), float(st.colorArg2), 0};
                const float alpha[4] = {float(st.alphaOp), float(st.alphaArg1), float(st.alphaArg2), 0};
                std::memcpy(constants[1 + s], colour, sizeof(colour));
                std::memcpy(constants[3 + s], alpha, sizeof(alpha));
            }
            // A row without a texture unbinds the stage, so both the generated program and the
            // interpreter must read white there.
            device->SetTexture(0, row.texture0 ? textures[0] : nullptr);
            device->SetTexture(1, row.texture1 ? textures[1] : nullptr);
            device->SetPixelShaderConstantF(0, &constants[0][0], 5);
            // Shifted by Direct3D 9's half pixel, as the renderer hands vertices over.
            const float x0 = float(CellX(cell)) - 0.5f, y0 = float(CellY(cell)) - 0.5f;
            // The quad spans exactly kCell pixels each way, so it fills its cell and nothing else.
            const float x1 = x0 + kCell, y1 = y0 + kCell;
            // u and v run from 0 to 1 across the cell, so its top-left pixel samples the first
            // texel.
            const Vertex quad[6] = {
                {x0, y0, 0, 1, kDiffuse, kSpecular, 0, 0}, {x1, y0, 0, 1, kDiffuse, kSpecular, 1, 0},
                {x0, y1, 0, 1, kDiffuse, kSpecular, 0, 1}, {x0, y1, 0, 1, kDiffuse, kSpecular, 0, 1},
                {x1, y0, 0, 1, kDiffuse, kSpecular, 1, 0}, {x1, y1, 0, 1, kDiffuse, kSpecular, 1, 1},
            };
            EXPECT_EQ(device->DrawPrimitiveUP(PtTriangleList, 2, quad, sizeof(Vertex)), Ok) << row.name;
            ++cell;
        }
        EXPECT_EQ(device->EndScene(), Ok);
        return Read();
    }

    // Copies level 0 of the target into a system-memory surface and then row by row at its pitch.
    // If any step fails, the pixels stay zero, so the comparisons fail instead of reading garbage.
    std::vector<uint32_t> Read()
    {
        ISurface *level = nullptr, *copy = nullptr;
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_EQ(target->GetSurfaceLevel(0, &level), Ok);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(kSize, kSize, FmtA8R8G8B8, PoolSystemMem, &copy), Ok);
        LockedRect lr;
        if (level && copy && device->GetRenderTargetData(level, copy) == Ok &&
            copy->LockRect(&lr, nullptr, LockReadOnly) == Ok) {
            for (int y = 0; y < kSize; ++y)
                std::memcpy(&pixels[size_t(y) * kSize], static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch, kSize * 4);
            copy->UnlockRect();
        }
        if (copy)
            copy->Release();
        if (level)
            level->Release();
        return pixels;
    }

    // The pixels of a row's cell.
    static std::vector<uint32_t> Cell(const std::vector<uint32_t>& pixels, int cell)
    {
        // Collects the cell's 8 x 8 pixels row by row. Element 0 is the top-left pixel, the one
        // that samples the first texel.
        std::vector<uint32_t> out;
        for (int y = CellY(cell); y < CellY(cell) + kCell; ++y)
            for (int x = CellX(cell); x < CellX(cell) + kCell; ++x)
                out.push_back(pixels[size_t(y) * kSize + x]);
        return out;
    }

    std::unique_ptr<qz::testing::HiddenGLWindow> window;
    std::unique_ptr<ISystem> system;
    PresentParameters params;
    IDevice* device = nullptr;
    // Two textures, one per stage. They are released in TearDown, and a null entry is skipped.
    ITexture* textures[2] = {};
    ITexture* target = nullptr;
    ISurface* backBuffer = nullptr;
    // The interpreting program made in SetUp, used only when DrawRows(true) binds it.
    IPixelShader* interpreter = nullptr;
};

// Both passes draw into the same target one after the other. Each generated cell must come within
// 1 per channel of the row's expected value, and all 64 of its pixels must match the interpreter's
// bit for bit.
TEST_F(FixedStagesTest, EveryOperationDrawsAsTheStagesDefineAndAsTheInterpreterDid)
{
    const std::vector<uint32_t> generated = DrawRows(false);
    const std::vector<uint32_t> interpreted = DrawRows(true);
    for (int cell = 0; cell < int(std::size(kRows)); ++cell) {
        const Row& row = kRows[cell];
        char text[64];
        // Formats both values in hex so a failure message shows them side by side. Two 8-digit
        // numbers fit well within 64 characters.
        std::snprintf(text, sizeof(text), "expected %08X, drawn %08X", row.expected, Cell(generated, cell)[0]);
        EXPECT_TRUE(Near(Cell(generated, cell)[0], row.expected, 1)) << row.name << ": " << text;
        EXPECT_EQ(Cell(generated, cell), Cell(interpreted, cell)) << row.name;
    }
}

TEST_F(FixedStagesTest, ALostDeviceMakesItsProgramsAgain)
{
    // The frame drawn before the loss is the reference. After the reset, the same rows must give
    // identical pixels, which needs the generated programs to work again.
    const std::vector<uint32_t> before = DrawRows(false);
    device->ReportLost(true);
    // Default-pool objects go before a reset; the drawing target is one.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), Ok);
    target->Release();
    target = nullptr;
    ASSERT_EQ(device->Reset(&params), Ok);
    // A new target replaces the released one, because DrawRows and Read both use the member
    // target.
    MakeTarget();
    EXPECT_EQ(DrawRows(false), before);
}

// Draws reach the device one after another, frame after frame, as batches of up to 6,000
// vertices and, rarely, as one larger than a streaming buffer: each must draw its own vertices,
// also once a buffer has filled and the next is taken up, given new storage or used again.
TEST_F(FixedStagesTest, EveryDrawDrawsItsOwnVerticesAsTheStreamingBuffersFillAndTakeTurns)
{
    // Gives each frame and cell a distinct colour: red is 20 + 3 x cell, green is 200 - 3 x cell,
    // and blue is 0x40 + 50 x frame. For example, frame 1, cell 2 gives 0xFF1AC272. Vertices from
    // another draw or from an earlier frame would therefore show as a wrong colour.
    const auto colour = [](int frame, int cell) {
        return 0xFF000000u | uint32_t(cell * 3 + 20) << 16 | uint32_t(200 - cell * 3) << 8 | uint32_t(0x40 + frame * 50);
    };
    // Vertex count, cells drawn by its first and last quads (the rest are empty triangles).
    struct Draw {
        // Draws use 6,000 or 150,000 vertices. Both counts are multiples of 3 and at least 12, so
        // the first and last quads never overlap.
        size_t vertices;
        int first, last;
    };
    // 64 x 192,000 bytes a frame: more than a buffer holds; in the middle frame one draw of 4.8 MB.
    const auto frameDraws = [](int frame) {
        std::vector<Draw> draws;
        for (int i = 0; i < 64; ++i)
            draws.push_back({6000, i % 32 * 2, i % 32 * 2 + 1});
        if (frame == 1)
            draws.insert(draws.begin() + 20, Draw{150000, 40, 41});
        return draws;
    };
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(device->BeginScene(), Ok);
        device->Clear(ClearTarget, 0, 0, 0);
        device->SetRenderState(RsAlphaBlendEnable, 0);
        device->SetFVF(FvfSprite);
        device->SetTexture(0, nullptr);
        device->SetTexture(1, nullptr);
        device->SetPixelShader(nullptr);
        for (const Draw& d : frameDraws(frame)) {
            // Every vertex starts at the origin, so the triangles between the first and last quads
            // collapse to a point and draw nothing.
            std::vector<Vertex> v(d.vertices, Vertex{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0});
            // The first quad sits at vertex 0 and the last at vertices - 6. A draw whose bytes
            // were misplaced would put colour in the wrong cell or leave a cell black.
            for (const auto& [at, cell] : {std::pair{size_t(0), d.first}, std::pair{d.vertices - 6, d.last}}) {
                const float x0 = float(CellX(cell)) - 0.5f, y0 = float(CellY(cell)) - 0.5f;
                const float x1 = x0 + kCell, y1 = y0 + kCell;
                const uint32_t c = colour(frame, cell);
                const Vertex quad[6] = {{x0, y0, 0, 1, c, 0, 0, 0}, {x1, y0, 0, 1, c, 0, 0, 0},
                                        {x0, y1, 0, 1, c, 0, 0, 0}, {x0, y1, 0, 1, c, 0, 0, 0},
                                        {x1, y0, 0, 1, c, 0, 0, 0}, {x1, y1, 0, 1, c, 0, 0, 0}};
                std::copy(std::begin(quad), std::end(quad), v.begin() + ptrdiff_t(at));
            }
            // Each triangle takes three vertices, so 6,000 vertices make 2,000 triangles.
            ASSERT_EQ(device->DrawPrimitiveUP(PtTriangleList, uint32_t(d.vertices / 3), v.data(), sizeof(Vertex)), Ok);
        }
        ASSERT_EQ(device->EndScene(), Ok);
        const std::vector<uint32_t> pixels = Read();
        // All draws of a cell in a frame use the same colour. So whichever draws last, every pixel
        // of every cell must equal this frame's colour.
        for (int cell = 0; cell < 64; ++cell)
            EXPECT_EQ(Cell(pixels, cell), std::vector<uint32_t>(kCell * kCell, colour(frame, cell)))
                << "frame " << frame << ", cell " << cell;
        // Presenting ends the frame before the next one refills the streaming buffers.
        ASSERT_EQ(device->Present(), Ok);
    }
}

// The body of main() of the program generated for a stage state.
std::string Body(const uint32_t (*states)[32], bool texture0)
{
    // Only stage 0 may have a texture here. Stage 1 is always passed as untextured.
    const bool textured[2] = {texture0, false};
    // ReduceFixedStages works from the raw state table and the texture flags, and
    // FixedFragmentSource turns the result into GLSL.
    const std::string s = FixedFragmentSource(ReduceFixedStages(states, textured));
    // This assumes the first "{" followed by a newline opens main's body. The + 2 skips the brace
    // and the newline, and the body runs up to the last "}".
    const size_t start = s.find("{\n") + 2;
    return s.substr(start, s.rfind('}') - start);
}

// A stage modulating its texture with the current colour gives one fetch and one product. Without
// a texture the texture reads white, so only the diffuse colour is left. Selecting the diffuse
// colour drops the fetch even when a texture is bound.
TEST(FixedStageSource, TheStatesOfEveryDrawAreOneOrTwoLines)
{
    // Two stages of 32 states each, zeroed and indexed by the Tss values.
    uint32_t states[2][32] = {};
    states[0][TssColorOp] = states[0][TssAlphaOp] = TopModulate;
    states[0][TssColorArg1] = states[0][TssAlphaArg1] = TaTexture;
    states[0][TssColorArg2] = states[0][TssAlphaArg2] = TaCurrent;
    states[1][TssColorOp] = states[1][TssAlphaOp] = TopDisable;
    EXPECT_EQ(Body(states, true), "    vec4 t0 = texture(qz_Stage0, qz_TexCoord0);\n    qz_Out = t0 * qz_Color0;\n");
    EXPECT_EQ(Body(states, false), "    qz_Out = qz_Color0;\n");

    states[0][TssColorOp] = states[0][TssAlphaOp] = TopSelectArg1;
    states[0][TssColorArg1] = states[0][TssAlphaArg1] = TaDiffuse;
    EXPECT_EQ(Body(states, true), "    qz_Out = qz_Color0;\n");
}

} // namespace
