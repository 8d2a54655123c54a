#pragma once
// A greyscale pixel shader for the shader-drawing tests: "amount" 1 turns the picture grey, 0
// passes it through.
namespace qetest {

inline const char* const kGreyShader = R"(
sampler2D image : register(s0);
float amount;
float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(image, uv);
    float g = dot(c.rgb, float3(0.299, 0.587, 0.114));
    return float4(lerp(c.rgb, float3(g, g, g), amount), 1);
}
)";

} // namespace qetest
