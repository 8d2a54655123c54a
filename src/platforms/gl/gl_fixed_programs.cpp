/*
 * Turns the device's texture-stage states into GLSL fragment programs and caches the linked
 * programs. ReduceFixedStages folds the raw states of stages 0 and 1 into a FixedStages key,
 * FixedFragmentSource writes straight-line GLSL for that key, and CGLFixedPrograms keeps one
 * linked program per distinct key in a vector. Lookup checks the last hit first and then scans the
 * vector. Link pairs the fragment source with VertexSource's vertex stage and points the stage
 * samplers at texture units 0 and 1. Programs are made ahead of time by Prepare or on first use by
 * Find, and every GL call here needs the device's context current.
 */
#include "platforms/gl/gl_fixed_programs.h"

#include "diag/log.h"
#include "platforms/gl/device.h"
#include "platforms/gl/gl_device.h"
#include "platforms/gl/gl_programs.h"

namespace qz::device {

namespace {

// The source of a constant opaque white: the texture factor, which nothing changes from white,
// and every source the stages do not offer.
constexpr uint8_t kWhite = TaTFactor;

// The result is always an operation OpValue writes code for, so values it cannot draw never split
// the key.
uint8_t ReduceOp(uint32_t op)
{
    switch (op) {
    case TopDisable:
    case TopSelectArg1:
    case TopSelectArg2:
    case TopModulate:
    case TopModulate2x:
    case TopModulate4x:
    case TopAdd:
    case TopAddSigned:
    case TopSubtract: return uint8_t(op);
    }
    return TopSelectArg1; // an operation the stages do not know passes its first argument on
}

// The low four bits pick the source, and of the other bits only the complement flag is kept, so
// other modifier bits never make a new key. For example, TaCurrent on stage 0 becomes TaDiffuse,
// because nothing comes before the first stage.
uint8_t ReduceArg(uint32_t arg, uint32_t stage, bool textured)
{
    uint32_t source = arg & 15;
    if (source == TaCurrent && stage == 0)
        source = TaDiffuse; // what the first stage starts from
    else if (source == TaTexture && !textured)
        source = kWhite; // a stage without a texture reads opaque white, as the fixed-function pipeline does
    else if (source != TaDiffuse && source != TaCurrent && source != TaTexture && source != TaSpecular)
        source = kWhite;
    return uint8_t(source | (arg & TaComplement));
}

// SelectArg2 is rewritten as SelectArg1 of the second argument, and a select's unused second
// argument is zeroed, so both ways of selecting the same source give equal keys.
void ReduceOperation(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t stage, bool textured, uint8_t& outOp,
                     uint8_t& outArg1, uint8_t& outArg2)
{
    outOp = ReduceOp(op);
    outArg1 = ReduceArg(arg1, stage, textured);
    outArg2 = ReduceArg(arg2, stage, textured);
    if (outOp == TopSelectArg2) {
        outOp = TopSelectArg1;
        outArg1 = outArg2;
    }
    if (outOp == TopSelectArg1)
        outArg2 = 0;
}

// A stage without a texture never reports one here, because ReduceArg has already turned its
// texture arguments into white; this decides whether that stage's sampler is declared and sampled.
bool ReadsTexture(const FixedStages::Stage& s)
{
    for (uint8_t arg : {s.ColorArg1, s.ColorArg2, s.AlphaArg1, s.AlphaArg2})
        if ((arg & 15) == TaTexture)
            return true;
    return false;
}

// A GLSL vec4 expression, and whether it is known to be all ones or all zeros (so that a product
// with it folds away: the result is the same to the bit).
struct Value {
    std::string Text;
    enum Kind { Any, One, Zero } Known = Any;
};

// current and texture are the GLSL names read for TaCurrent and TaTexture, and every other source
// is the literal white. The complement of a known one folds to a known zero; any other complement
// is 1 - x with nothing known.
Value ArgValue(uint8_t arg, const std::string& current, const std::string& texture)
{
    Value v;
    switch (arg & 15) {
    case TaDiffuse: v.Text = "qz_Color0"; break;
    case TaCurrent: v.Text = current; break;
    case TaTexture: v.Text = texture; break;
    case TaSpecular: v.Text = "qz_Color1"; break;
    default: v = {"vec4(1.0)", Value::One};
    }
    if (!(arg & TaComplement))
        return v;
    if (v.Known == Value::One)
        return {"vec4(0.0)", Value::Zero};
    return {"(vec4(1.0) - " + v.Text + ")"};
}

// A white operand returns the other one unchanged, and a zero operand gives zero. For example, a
// texture modulated with white is just t0.
Value Product(const Value& a, const Value& b)
{
    if (a.Known == Value::One)
        return b;
    if (b.Known == Value::One)
        return a;
    if (a.Known == Value::Zero || b.Known == Value::Zero)
        return {"vec4(0.0)", Value::Zero};
    return {a.Text + " * " + b.Text};
}

// A clamped value is never treated as a known one or zero, so it never folds.
Value Saturated(const std::string& text)
{
    return {"clamp(" + text + ", 0.0, 1.0)"};
}

// The arithmetic is written as the fixed-function stages define it, in the same order, so the
// result does not depend on which program computed it.
Value OpValue(uint8_t op, const Value& a, const Value& b)
{
    switch (op) {
    case TopModulate: return Product(a, b);
    case TopModulate2x: return Saturated(Product(a, b).Text + " * 2.0");
    case TopModulate4x: return Saturated(Product(a, b).Text + " * 4.0");
    // Sums and differences do not fold, so a white operand appears as the literal vec4(1.0).
    case TopAdd: return Saturated(a.Text + " + " + b.Text);
    case TopAddSigned: return Saturated(a.Text + " + " + b.Text + " - 0.5");
    case TopSubtract: return Saturated(a.Text + " - " + b.Text);
    }
    return a; // TopSelectArg1, the only other operation a reduced stage has
}

// A space outside parentheses marks a binary operator in the text this file builds, so only such
// text is wrapped. For example, qz_Color0 gives qz_Color0.rgb and a * b gives (a * b).rgb, while
// clamp(x + y, 0.0, 1.0) stays unwrapped because its spaces sit inside parentheses.
std::string Swizzle(const std::string& text, const char* components)
{
    int depth = 0;
    bool atom = true; // no operator outside parentheses
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        atom = atom && !(c == ' ' && depth == 0);
    }
    return (atom ? text : "(" + text + ")") + components;
}

// The colour of one enabled stage given the colour it starts from.
std::string StageResult(const FixedStages::Stage& s, const std::string& current, const std::string& texture)
{
    Value colour = OpValue(s.ColorOp, ArgValue(s.ColorArg1, current, texture), ArgValue(s.ColorArg2, current, texture));
    // When the alpha operation is disabled, the stage passes on the alpha of the colour it starts
    // from.
    std::string alpha = current;
    if (s.AlphaOp != TopDisable) {
        const Value a = ArgValue(s.AlphaArg1, current, texture), b = ArgValue(s.AlphaArg2, current, texture);
        alpha = OpValue(s.AlphaOp, a, b).Text;
    }
    // Direct3D's default stage 0 gives t0 * qz_Color0 for both colour and alpha, so the whole vec4
    // is written once, without swizzles.
    if (colour.Text == alpha)
        return colour.Text;
    return "vec4(" + Swizzle(colour.Text, ".rgb") + ", " + Swizzle(alpha, ".a") + ")";
}

} // namespace

// textured[s] turns stage s's texture argument into white. Stages that are not reached, and the
// alpha fields of a stage whose alpha operation is disabled, keep FixedStages' defaults, so states
// that draw alike give equal keys.
FixedStages ReduceFixedStages(const uint32_t (*states)[32], const bool textured[2])
{
    FixedStages out;
    for (uint32_t s = 0; s < 2; ++s) {
        const uint32_t* in = states[s];
        // A disabled colour operation ends the stages: later ones are never reached.
        if (in[TssColorOp] == TopDisable)
            break;
        FixedStages::Stage& o = out.Stages[s];
        ReduceOperation(in[TssColorOp], in[TssColorArg1], in[TssColorArg2], s, textured[s], o.ColorOp, o.ColorArg1,
                        o.ColorArg2);
        if (in[TssAlphaOp] != TopDisable)
            ReduceOperation(in[TssAlphaOp], in[TssAlphaArg1], in[TssAlphaArg2], s, textured[s], o.AlphaOp,
                            o.AlphaArg1, o.AlphaArg2);
    }
    return out;
}

std::string FixedFragmentSource(const FixedStages& stages)
{
    const FixedStages::Stage& first = stages.Stages[0];
    const FixedStages::Stage& second = stages.Stages[1];
    // Stage 1 counts as on only when stage 0 is, which matches the break in ReduceFixedStages.
    const bool firstOn = first.ColorOp != TopDisable, secondOn = firstOn && second.ColorOp != TopDisable;
    const bool sample0 = firstOn && ReadsTexture(first), sample1 = secondOn && ReadsTexture(second);

    // These inputs are the varyings that Link asks VertexSource to write.
    std::string s = "#version 330 core\nin vec4 qz_Color0;\nin vec4 qz_Color1;\nin vec2 qz_TexCoord0;\n";
    if (sample0)
        s += "uniform sampler2D qz_Stage0;\n";
    if (sample1)
        s += "uniform sampler2D qz_Stage1;\n";
    s += "out vec4 qz_Out;\n\nvoid main()\n{\n";
    if (sample0)
        s += "    vec4 t0 = texture(qz_Stage0, qz_TexCoord0);\n";
    if (!firstOn) {
        s += "    qz_Out = qz_Color0;\n";
    } else if (!secondOn) {
        s += "    qz_Out = " + StageResult(first, "qz_Color0", "t0") + ";\n";
    } else {
        // With two stages, the result of stage 0 is kept in s0, and stage 1 reads s0 as its
        // current colour.
        s += "    vec4 s0 = " + StageResult(first, "qz_Color0", "t0") + ";\n";
        if (sample1)
            s += "    vec4 t1 = texture(qz_Stage1, qz_TexCoord0);\n";
        s += "    qz_Out = " + StageResult(second, "s0", "t1") + ";\n";
    }
    s += "}\n";
    return s;
}

// Builds Direct3D's default stages and reduces them once with a texture and once without; without
// a texture the texture argument becomes white, so the two keys differ. A link failure stops here
// and returns false with the driver's message.
bool CGLFixedPrograms::Prepare(std::string& error)
{
    uint32_t states[2][32] = {};
    states[0][TssColorOp] = states[0][TssAlphaOp] = TopModulate;
    states[0][TssColorArg1] = states[0][TssAlphaArg1] = TaTexture;
    states[0][TssColorArg2] = states[0][TssAlphaArg2] = TaCurrent;
    states[1][TssColorOp] = states[1][TssAlphaOp] = TopDisable;
    for (bool textured : {true, false}) {
        const bool stages[2] = {textured, false};
        const FixedStages key = ReduceFixedStages(states, stages);
        if (!Lookup(key) && !Link(key, error).Name)
            return false;
    }
    return true;
}

// Checking m_Last first lets repeated lookups of the same key skip the scan.
const CGLFixedPrograms::Program* CGLFixedPrograms::Lookup(const FixedStages& stages)
{
    if (m_Last < m_Programs.size() && m_Programs[m_Last].Key == stages)
        return &m_Programs[m_Last];
    for (size_t i = 0; i < m_Programs.size(); ++i)
        if (m_Programs[i].Key == stages) {
            m_Last = i;
            return &m_Programs[i];
        }
    return nullptr;
}

// Link caches a failed program too, with Name 0, so the error is logged only the first time and
// later calls return the cached failure.
const CGLFixedPrograms::Program& CGLFixedPrograms::Find(const FixedStages& stages)
{
    if (const Program* known = Lookup(stages))
        return *known;
    std::string error;
    const Program& made = Link(stages, error);
    if (!made.Name)
        Log(diag::LogError, "fixed-function fragment program does not link: %s", error.c_str());
    return made;
}

// Always appends, even when linking fails. The returned reference holds only until the next Link
// grows m_Programs.
const CGLFixedPrograms::Program& CGLFixedPrograms::Link(const FixedStages& stages, std::string& error)
{
    const std::vector<std::pair<std::string, uint32_t>> inputs = {
        {"qz_Color0", 4}, {"qz_Color1", 4}, {"qz_TexCoord0", 2}};
    Program p;
    p.Key = stages;
    p.Name = LinkProgram(VertexSource(inputs), FixedFragmentSource(stages), error);
    if (p.Name) {
        // glUniform1i sets uniforms of the program in use, so it is bound first. A sampler the
        // source does not declare has location -1, which OpenGL ignores.
        glUseProgram(p.Name);
        glUniform1i(glGetUniformLocation(p.Name, "qz_Stage0"), 0);
        glUniform1i(glGetUniformLocation(p.Name, "qz_Stage1"), 1);
        p.TargetSize = glGetUniformLocation(p.Name, "qz_TargetSize");
    }
    m_Programs.push_back(p);
    m_Last = m_Programs.size() - 1;
    return m_Programs.back();
}

// Resetting m_Last keeps Lookup's fast check within the emptied vector.
void CGLFixedPrograms::Clear()
{
    for (const Program& p : m_Programs)
        if (p.Name)
            glDeleteProgram(p.Name);
    m_Programs.clear();
    m_Last = 0;
}

} // namespace qz::device
