-- The full-screen shader effect as scripts make it: owned by Lua, without a pointer class; with
-- no renderer or no shader every operation leaves things as they are.
local draw = qe.CShaderDraw()
check_eq(__get_type(draw), "qe.CShaderDraw")
check_eq(qe.CShaderDrawPtrT, nil)
check_eq(type(draw.IsShadersEnabled()), "boolean")
draw.SetShaderValue("strength", 0.5)
check_eq(draw.LoadShader("shaders/missing.psh"), false)
draw.SetShaderValue("strength", 0.5)
draw.Init()
draw.StartSurface(nil)
draw.SetTargetShaderSurface(nil, false)
draw.FlushSurface(nil)
draw.SetShaderValue(1)
expect_error("Can't match method to call")
draw = nil
collectgarbage("collect")
