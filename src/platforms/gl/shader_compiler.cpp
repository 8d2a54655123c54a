/*
 * Compiles one HLSL pixel shader into GLSL 330 for the GL device in two steps that pass a SPIR-V
 * word vector between them. ToSpirv parses and links the source with glslang as a lone fragment
 * stage, in the DX9-compatible HLSL mode. ToGlsl then reflects that SPIR-V through the SPIRV-Cross
 * C API. It flattens the single constant block into one vec4 array and renames samplers and inputs
 * to the names the device binds. It records all of these in CompiledShader and the constant list,
 * then emits the GLSL text. Any step can fail, leaving a reason in `messages`.
 */
#include "platforms/gl/shader_compiler.h"

#include <algorithm>
#include <cctype>
#include <mutex>

// The library is built with its HLSL front end; the header hides the HLSL setters without this.
#ifndef ENABLE_HLSL
#define ENABLE_HLSL 1
#endif
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

namespace qz::device {

namespace {

// glslang needs InitializeProcess before any TShader is built; call_once makes concurrent first
// callers wait for a single initialisation.
void InitGlslangOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// A null pointer gives an empty string; the cast to unsigned char keeps toupper defined for bytes
// above 127.
std::string Upper(const char* text)
{
    std::string s = text ? text : "";
    for (auto& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Varying names the device's vertex stage writes, by input semantic.
const char* VaryingFor(const std::string& semantic)
{
    // The caller passes the upper-cased semantic, so "texcoord0" in the source arrives as
    // TEXCOORD0, and an unnumbered semantic counts as index 0; null means the semantic has no
    // varying, which ToGlsl reports as unsupported.
    if (semantic == "TEXCOORD" || semantic == "TEXCOORD0")
        return "qz_TexCoord0";
    if (semantic == "COLOR" || semantic == "COLOR0")
        return "qz_Color0";
    if (semantic == "COLOR1")
        return "qz_Color1";
    return nullptr;
}

// glslang is built without run-time type information, so the sanitizer's dynamic type checks on
// its classes cannot link: the compile step calls only the library's exported members and reaches
// the few inline ones' fields directly.
struct ShaderFields : glslang::TShader {
    // Naming the inherited protected member through the derived type is allowed here, and the
    // resulting pointer-to-member has the base type, so it applies to a plain TShader without a
    // cast.
    static auto Environment() { return &ShaderFields::environment; }
    static auto Stage() { return &ShaderFields::stage; }
};
// The same access for a TProgram's per-stage shader lists and per-stage linked intermediates.
struct ProgramFields : glslang::TProgram {
    static auto Stages() { return &ProgramFields::stages; }
    static auto Intermediates() { return &ProgramFields::intermediate; }
};

// Parses, links and converts the fragment stage; false with glslang's info log on a parse or link
// failure or a missing entry point, and true only when SPIR-V words were produced. The attribute
// keeps the sanitizer from adding dynamic type checks to this function.
__attribute__((no_sanitize("vptr"))) bool ToSpirv(const char* source, size_t length, const char* entryPoint,
                                                  std::vector<uint32_t>& spirv, std::string& messages)
{
    InitGlslangOnce();
    glslang::TShader shader(EShLangFragment);
    const char* strings[] = {source};
    // Passing the length means the source need not end with a zero byte.
    const int lengths[] = {int(length)};
    shader.setStringsWithLengths(strings, lengths, 1);
    shader.setEntryPoint(entryPoint);
    shader.setSourceEntryPoint(entryPoint);
    // The environment is written field by field rather than through setter calls, for the reason
    // given above the helper structs.
    glslang::TEnvironment& env = shader.*ShaderFields::Environment();
    env.input.languageFamily = glslang::EShSourceHlsl;
    env.input.stage = EShLangFragment;
    env.input.dialect = glslang::EShClientVulkan;
    env.input.dialectVersion = 100;
    env.client.client = glslang::EShClientVulkan;
    env.client.version = glslang::EShTargetVulkan_1_0;
    env.target.language = glslang::EShTargetSpv;
    env.target.version = glslang::EShTargetSpv_1_0;
    env.target.hlslFunctionality1 = true; // keeps the input semantics in the SPIR-V
    // Inputs and resources without an explicit location or binding get one, so ToGlsl can read a
    // binding back from every sampler.
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    // SPIR-V and Vulkan semantic rules, the HLSL reader, and the Direct3D 9 compatibility that ps_
    // profiles are written for.
    auto rules = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    // No include handler: an #include cannot be resolved, as with the original compiler call.
    glslang::TShader::ForbidIncluder includer;
    // Default resource limits, default version 100, no profile, neither forcing the version nor
    // requiring forward compatibility.
    if (!shader.parse(GetDefaultResources(), 100, ENoProfile, false, false, rules, includer)) {
        messages = shader.getInfoLog();
        return false;
    }
    glslang::TProgram program;
    (program.*ProgramFields::Stages())[shader.*ShaderFields::Stage()].push_back(&shader);
    // mapIO assigns the auto-mapped locations and bindings and needs a linked program; the ||
    // skips it when linking fails.
    if (!program.link(rules) || !program.mapIO()) {
        messages = program.getInfoLog();
        return false;
    }
    // A missing entry point is only a warning to the linker; it leaves nothing to run.
    std::string linkLog = program.getInfoLog();
    if (linkLog.find("Entry point not found") != std::string::npos) {
        messages = linkLog;
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    // Link produced the fragment intermediate, the only stage filled in.
    glslang::GlslangToSpv(*(program.*ProgramFields::Intermediates())[EShLangFragment], spirv, &options);
    // An empty result is a failure with `messages` left empty.
    return !spirv.empty();
}

// Owns the SPIRV-Cross context; destroying it frees everything allocated from it, including the
// parsed IR, the compiler and the returned GLSL text. Error keeps the last message the context
// reported.
struct CrossContext {
    spvc_context Context = nullptr;
    std::string Error;
    ~CrossContext()
    {
        if (Context)
            spvc_context_destroy(Context);
    }
};

bool ToGlsl(const std::vector<uint32_t>& spirv, CompiledShader& out, std::vector<ShaderConstant>& constants,
            std::string& messages)
{
    CrossContext cross;
    if (spvc_context_create(&cross.Context) != SPVC_SUCCESS) {
        messages = "cannot create the shader translator";
        return false;
    }
    // The callback writes through the user pointer into `cross`, which lives on this stack frame
    // for as long as the context does.
    spvc_context_set_error_callback(
        cross.Context, [](void* user, const char* error) { static_cast<CrossContext*>(user)->Error = error; }, &cross);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_compiler_options options = nullptr;
    // With TAKE_OWNERSHIP the compiler consumes `ir`, so `ir` is not used again.
    if (spvc_context_parse_spirv(cross.Context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(cross.Context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS ||
        spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS) {
        // Falls back to a fixed text when the callback reported nothing.
        messages = cross.Error.empty() ? "cannot translate the shader" : cross.Error;
        return false;
    }
    // Desktop GLSL 330, not the ES dialect.
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);

    spvc_resources resources = nullptr;
    if (spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        messages = cross.Error;
        return false;
    }
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;

    // The global constants form one block; flattened it becomes one vec4 array, the registers c0...
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    // Only one uniform block can map onto the c registers.
    if (count > 1) {
        messages = "constant buffers other than the global constants are not supported";
        return false;
    }
    // The outputs are reset first, so no constants or array name from an earlier compile remain
    // when this shader has no block.
    constants.clear();
    out.ConstantArrayName.clear();
    out.ConstantRegisters = 0;
    if (count == 1) {
        // The struct type of the block gives the layout of its members.
        spvc_type block = spvc_compiler_get_type_handle(compiler, list[0].base_type_id);
        size_t blockSize = 0;
        spvc_compiler_get_declared_struct_size(compiler, block, &blockSize);
        // Each member keeps its byte offset and declared size; for example, a float4 declared
        // second sits at offset 16 with size 16, which is register c1.
        for (unsigned i = 0; i < spvc_type_get_num_member_types(block); ++i) {
            unsigned offset = 0;
            size_t size = 0;
            spvc_compiler_type_struct_member_offset(compiler, block, i, &offset);
            spvc_compiler_get_declared_struct_member_size(compiler, block, i, &size);
            const char* name = spvc_compiler_get_member_name(compiler, list[0].base_type_id, i);
            constants.push_back(ShaderConstant{name ? name : "", offset, uint32_t(size)});
        }
        out.ConstantArrayName = "qz_Constants";
        // Rounds up to whole 16-byte registers: a 20-byte block gives (20 + 15) / 16 = 2
        // registers.
        out.ConstantRegisters = uint32_t((blockSize + 15) / 16);
        // The block's type is renamed so the emitted array can be found under ConstantArrayName.
        spvc_compiler_set_name(compiler, list[0].base_type_id, out.ConstantArrayName.c_str());
        if (spvc_compiler_flatten_buffer_block(compiler, list[0].id) != SPVC_SUCCESS) {
            messages = cross.Error.empty() ? "the constants cannot be flattened" : cross.Error;
            return false;
        }
    }

    // Samplers read the stage of their register s0...
    out.Samplers.clear();
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        // The binding of a combined sampler is its s register, so register s3 reads stage 3;
        // stages must stay below MaxStages.
        uint32_t stage = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
        if (stage >= MaxStages) {
            messages = "sampler register s" + std::to_string(stage) + " out of range";
            return false;
        }
        // Names follow the order of the resource list, not the stage, so the pair in Samplers is
        // what links a name to its stage.
        std::string name = "qz_Sampler" + std::to_string(i);
        spvc_compiler_set_name(compiler, list[i].id, name.c_str());
        out.Samplers.emplace_back(name, stage);
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
    size_t separate = count;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS, &list, &count);
    // Only combined samplers are handled.
    if (separate + count > 0) {
        messages = "separate textures and samplers are not supported";
        return false;
    }

    // Inputs are matched with the vertex stage by name, after their semantics.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    out.Inputs.clear();
    for (size_t i = 0; i < count; ++i) {
        // The UserSemantic decoration is present because hlslFunctionality1 was set; it is
        // upper-cased for VaryingFor.
        std::string semantic = Upper(spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationUserSemantic));
        const char* varying = VaryingFor(semantic);
        if (!varying) {
            // When there is no semantic, the message names the input variable instead.
            messages = "input semantic " + (semantic.empty() ? std::string(list[i].name) : semantic) +
                       " is not supported";
            return false;
        }
        spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
        // Only float scalars or vectors of 1 to 4 components pass, so a float2 TEXCOORD0 becomes
        // ("qz_TexCoord0", 2).
        uint32_t components = spvc_type_get_vector_size(type);
        if (spvc_type_get_basetype(type) != SPVC_BASETYPE_FP32 || spvc_type_get_columns(type) != 1 ||
            spvc_type_get_num_array_dimensions(type) != 0 || components < 1 || components > 4) {
            messages = "input " + semantic + " must be a float vector";
            return false;
        }
        // Renaming the input to the varying lets GL match it with the vertex stage output of the
        // same name.
        spvc_compiler_set_name(compiler, list[i].id, varying);
        out.Inputs.emplace_back(varying, components);
    }

    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || !glsl) {
        messages = cross.Error.empty() ? "cannot translate the shader" : cross.Error;
        return false;
    }
    // Copied before `cross` is destroyed, because the context owns that text.
    out.Glsl = glsl;
    return true;
}

} // namespace

// Checks the arguments, requires a profile beginning with "ps_" (ps_2_0 passes, vs_2_0 or null
// fails), then runs ToSpirv and ToGlsl; `messages` is cleared first, so a successful compile
// leaves it empty.
bool CompileHlslPixelShader(const char* source, size_t length, const char* entryPoint, const char* profile,
                            CompiledShader& out, std::vector<ShaderConstant>& constants, std::string& messages)
{
    messages.clear();
    if (!source || !entryPoint || !*entryPoint) {
        messages = "no source or entry point";
        return false;
    }
    std::string p = profile ? profile : "";
    // rfind from position 0 only matches a prefix.
    if (p.rfind("ps_", 0) != 0) {
        messages = "profile " + p + " is not a pixel-shader profile";
        return false;
    }
    std::vector<uint32_t> spirv;
    if (!ToSpirv(source, length, entryPoint, spirv, messages))
        return false;
    return ToGlsl(spirv, out, constants, messages);
}

} // namespace qz::device
