// The level's end: the captured frame in shades of grey. "amount" blends from the colours (0)
// to full grey (1).
sampler2D frame : register(s0);
float amount;

float4 ps_main(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(frame, uv);
    float g = dot(c.rgb, float3(0.299, 0.587, 0.114));
    return float4(lerp(c.rgb, float3(g, g, g), amount), 1);
}
