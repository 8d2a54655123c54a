#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The drawing device the graphics code is written against. Its calls, numbers and life cycle follow
// Direct3D 9 (the API the game was made for), so the batcher and the renderer can be read side by
// side with that API; two implementations exist: OpenGL 3.3 core (gl_device.cpp) and a recording
// device that draws nothing (recording_device.h). No SDL or OpenGL type appears here.
namespace qz::device {

// HRESULT-style results: negative values are failures.
using Result = int32_t;
constexpr Result Ok = 0;
constexpr Result ResultFalse = 1; // a query that has not been signalled yet
constexpr Result ErrFail = static_cast<Result>(0x80004005u);
constexpr Result ErrOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result ErrDeviceLost = static_cast<Result>(0x88760868u);
constexpr Result ErrDeviceNotReset = static_cast<Result>(0x88760869u);
constexpr Result ErrNotAvailable = static_cast<Result>(0x8876086Au);
constexpr Result ErrInvalidCall = static_cast<Result>(0x8876086Cu);
inline bool Failed(Result r) { return r < 0; }

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum Format : uint32_t {
    FmtUnknown = 0,
    FmtA8R8G8B8 = 21,
    FmtX8R8G8B8 = 22,
    FmtR5G6B5 = 23,
    FmtA1R5G5B5 = 25,
    FmtA4R4G4B4 = 26,
    FmtDXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FmtDXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FmtDXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

enum Pool : uint32_t { PoolDefault = 0, PoolManaged = 1, PoolSystemMem = 2 };
constexpr uint32_t UsageRenderTarget = 0x1;
constexpr uint32_t LockReadOnly = 0x10;
constexpr uint32_t LockNoSysLock = 0x800;
constexpr uint32_t LockDiscard = 0x2000;

enum PrimitiveType : uint32_t {
    PtPointList = 1, PtLineList = 2, PtLineStrip = 3, PtTriangleList = 4, PtTriangleStrip = 5, PtTriangleFan = 6,
};

// The one vertex format of the system: pre-transformed position, diffuse, specular, one texture set.
constexpr uint32_t FvfXyzRhw = 0x004;
constexpr uint32_t FvfDiffuse = 0x040;
constexpr uint32_t FvfSpecular = 0x080;
constexpr uint32_t FvfTex1 = 0x100;
constexpr uint32_t FvfSprite = FvfXyzRhw | FvfDiffuse | FvfSpecular | FvfTex1; // 0x1C4

// Render states (numbers of Direct3D 9) the system sets.
enum RenderState : uint32_t {
    RsZEnable = 7, RsZWriteEnable = 14, RsSrcBlend = 19, RsDestBlend = 20, RsCullMode = 22,
    RsDitherEnable = 26, RsAlphaBlendEnable = 27, RsSpecularEnable = 29, RsClipping = 136,
    RsLighting = 137, RsScissorTestEnable = 174,
};
enum Blend : uint32_t { BlendZero = 1, BlendOne = 2, BlendSrcAlpha = 5, BlendInvSrcAlpha = 6 };
constexpr uint32_t CullNone = 1;

enum TextureStageState : uint32_t {
    TssColorOp = 1, TssColorArg1 = 2, TssColorArg2 = 3, TssAlphaOp = 4, TssAlphaArg1 = 5, TssAlphaArg2 = 6,
    TssTexCoordIndex = 11,
};
enum TextureOp : uint32_t {
    TopDisable = 1, TopSelectArg1 = 2, TopSelectArg2 = 3, TopModulate = 4, TopModulate2x = 5, TopModulate4x = 6,
    TopAdd = 7, TopAddSigned = 8, TopSubtract = 10,
};
enum TextureArg : uint32_t {
    TaDiffuse = 0, TaCurrent = 1, TaTexture = 2, TaTFactor = 3, TaSpecular = 4,
    TaComplement = 0x10, // or-ed into an argument: one minus its value
};
enum SamplerState : uint32_t { SampAddressU = 1, SampAddressV = 2, SampMagFilter = 5, SampMinFilter = 6, SampMipFilter = 7 };
enum TextureAddress : uint32_t { AddressWrap = 1, AddressMirror = 2, AddressClamp = 3 };
enum TextureFilter : uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };
constexpr uint32_t MaxStages = 8;

constexpr uint32_t CreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t SwapEffectDiscard = 1;
constexpr uint32_t PresentIntervalImmediate = 0x80000000u;
constexpr uint32_t ClearTarget = 0x1;
constexpr uint32_t QueryTypeEvent = 8;
constexpr uint32_t IssueEnd = 0x1;
constexpr uint32_t GetDataFlush = 0x1;

struct PresentParameters {
    uint32_t BackBufferWidth = 0; // 0 in windowed mode: the window's client size
    uint32_t BackBufferHeight = 0;
    Format BackBufferFormat = FmtUnknown;
    uint32_t BackBufferCount = 0;
    uint32_t SwapEffect = 0;
    void* DeviceWindow = nullptr; // the shell's window (an SDL_Window* for the OpenGL device)
    bool Windowed = true;
    uint32_t FullScreenRefreshRate = 0;
    uint32_t PresentationInterval = 0;
};

struct Caps {
    uint32_t PixelShaderVersion = 0; // 0xFFFF0200 for ps_2_0
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t MaxSimultaneousTextures = 0;
};
constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }

struct DisplayMode {
    uint32_t Width = 0, Height = 0, RefreshRate = 0;
    device::Format Format = FmtUnknown;
};

struct LockedRect {
    int32_t Pitch = 0;
    void* Bits = nullptr;
};

struct Rect { // left, top, right, bottom, right and bottom exclusive
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SurfaceDesc {
    device::Format Format = FmtUnknown;
    uint32_t Usage = 0;
    device::Pool Pool = PoolDefault;
    uint32_t Width = 0, Height = 0;
};

// Bytes per row for a width in a format (rows of 4x4 blocks for the compressed ones).
uint32_t RowBytes(Format format, uint32_t width);
uint32_t RowCount(Format format, uint32_t height);
bool IsCompressed(Format format);
// The levels of a texture, halving down to 1x1; levels 0 means the whole chain.
std::vector<SurfaceDesc> LevelDescs(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                    Pool pool);
// Where a lock of rect (the whole surface when null) starts in the surface's memory; false when
// the rectangle is empty or reaches outside the surface.
bool LockOffset(const SurfaceDesc& desc, const Rect* rect, size_t& offset);
uint32_t VertexCount(PrimitiveType type, uint32_t primitives);

// Reference counted like COM objects: the creator holds one reference; the device holds its own
// while an object is bound, so a bound object never goes away under it.
class IObject {
public:
    uint32_t AddRef() { return ++m_Refs; }
    uint32_t Release()
    {
        uint32_t left = --m_Refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~IObject() = default;

private:
    uint32_t m_Refs = 1;
};

// Points a device's binding slot at object (or nothing), holding a reference to what it names.
template <class T>
void Rebind(T*& slot, std::type_identity_t<T>* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

class ISurface : public IObject {
public:
    virtual SurfaceDesc GetDesc() const = 0;
    virtual Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect() = 0;
};

class ITexture : public IObject {
public:
    virtual SurfaceDesc GetLevelDesc(uint32_t level) const = 0;
    virtual uint32_t GetLevelCount() const = 0;
    virtual Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
    virtual Result GetSurfaceLevel(uint32_t level, ISurface** out) = 0;
};

class IPixelShader : public IObject {};

class IQuery : public IObject {
public:
    virtual Result Issue(uint32_t flags) = 0;
    virtual Result GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

// What the HLSL compiler hands to CreatePixelShader: GLSL 330 fragment code and its reflection.
// Constants c0... live in one array uniform; each sampler names the stage it reads.
struct CompiledShader {
    std::string Glsl;
    std::string ConstantArrayName;  // uniform vec4 NAME[ConstantRegisters], empty when none
    uint32_t ConstantRegisters = 0;
    std::vector<std::pair<std::string, uint32_t>> Samplers; // uniform name, stage
    std::vector<std::pair<std::string, uint32_t>> Inputs;   // varying name, components (1..4)
};

class IDevice : public IObject {
public:
    virtual Result TestCooperativeLevel() = 0;
    virtual Result Reset(PresentParameters* params) = 0;
    virtual Result GetDeviceCaps(Caps* caps) = 0;

    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Present() = 0; // whole back buffer to the window
    virtual Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;

    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
    virtual Result SetSamplerState(uint32_t sampler, SamplerState type, uint32_t value) = 0;
    virtual Result SetTexture(uint32_t stage, ITexture* texture) = 0;
    virtual Result SetFVF(uint32_t fvf) = 0;
    virtual Result SetPixelShader(IPixelShader* shader) = 0;
    virtual Result SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count) = 0;
    virtual Result SetScissorRect(const Rect* rect) = 0;
    virtual Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) = 0;

    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, ITexture** out) = 0;
    virtual Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                               ISurface** out) = 0;
    virtual Result CreatePixelShader(const CompiledShader& code, IPixelShader** out) = 0;
    virtual Result CreateQuery(uint32_t type, IQuery** out) = 0;

    virtual Result GetRenderTarget(uint32_t index, ISurface** out) = 0;
    virtual Result SetRenderTarget(uint32_t index, ISurface* surface) = 0;
    // Copies a render target (the back buffer or a render-target texture level) into a
    // system-memory surface of the same size and format.
    virtual Result GetRenderTargetData(ISurface* renderTarget, ISurface* destination) = 0;

    // Not of Direct3D: the shell reports that the device was lost (display-mode change, context
    // reset). From then on scenes fail and TestCooperativeLevel answers ErrDeviceNotReset (or
    // ErrDeviceLost while canResetNow is false, until a later call with true) until Reset succeeds.
    virtual void ReportLost(bool canResetNow = true) = 0;
};

// The Direct3D object: adapter modes and device creation.
class ISystem {
public:
    virtual ~ISystem() = default;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, Format format) = 0;
    virtual Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* out) = 0;
    virtual Result CreateDevice(uint32_t adapter, void* window, uint32_t behaviourFlags, PresentParameters* params,
                                IDevice** out) = 0;
};

// The OpenGL 3.3 core system (SDL window with an OpenGL context, libepoxy).
std::unique_ptr<ISystem> CreateOpenGLSystem();

} // namespace qz::device
