#pragma once
// Private to the OpenGL device (src/platforms/gl); code outside includes device.h.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qz::device {

// The two fixed-function texture stages as a fragment program sees them. Every value the picture
// does not depend on is set to a fixed one (ignored arguments, stages after a disabled one, the
// texture argument of a stage without a texture, unknown operations and arguments), so that states
// that draw alike share one program.
struct FixedStages {
    struct Stage {
        uint8_t ColorOp = 1, ColorArg1 = 0, ColorArg2 = 0;
        uint8_t AlphaOp = 1, AlphaArg1 = 0, AlphaArg2 = 0;
        bool operator==(const Stage&) const = default;
    };
    Stage Stages[2];
    bool operator==(const FixedStages&) const = default;
};

// states: the texture-stage states of stages 0 and 1 as the device keeps them (indexed by
// TextureStageState); textured: whether each stage has a texture bound.
FixedStages ReduceFixedStages(const uint32_t (*states)[32], const bool textured[2]);

// Straight-line GLSL 330 for exactly those stages: the fixed-function pipeline's colour and alpha
// operations, a stage without a texture reading opaque white. Reads qz_Color0, qz_Color1 and
// qz_TexCoord0, samples qz_Stage0 and qz_Stage1, writes qz_Out.
std::string FixedFragmentSource(const FixedStages& stages);

// The linked fragment programs of the stage states seen so far, made on first use.
class CGLFixedPrograms {
public:
    struct Program {
        FixedStages Key;
        GLuint Name = 0; // 0 when the program did not link
        GLint TargetSize = -1;
    };

    // Links the programs of Direct3D's default stages (stage 0 modulates texture and diffuse,
    // stage 1 off) with and without a texture, which nearly every draw uses.
    bool Prepare(std::string& error);
    // The program of the stages; its Name is 0 when it cannot be linked (logged once).
    const Program& Find(const FixedStages& stages);
    // Deletes every program; the device calls it while its context is still current.
    void Clear();

private:
    const Program* Lookup(const FixedStages& stages);
    const Program& Link(const FixedStages& stages, std::string& error);

    std::vector<Program> m_Programs;
    size_t m_Last = 0;
};

} // namespace qz::device
