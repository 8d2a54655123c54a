-- The namespace, the application object and the texture and font managers.
local core = qz.core
check_eq(core.QZ_Unknown, 0)
check_eq(core.QZ_Windows, 1)
check_eq(core.QZ_MacOSX, 2)
check_eq(core.QZ_iPhone, 3)
check_eq(core.g_QZPlatform, core.QZ_Windows, "scripts see the Windows build")
check_eq(g_Application, nil, "the constants live in qz.core only")
check_eq(g_QZPlatform, nil)

local app = core.g_Application
check_eq(__get_typeex(app), "qz.core.CApplication", "neither const nor owned")
check_eq(__get_typeex(core.g_Application), "qz.core.CApplication")
app.SetDebugLevel(5)
check_eq(core.g_Application.GetDebugLevel(), 5, "every read is the same object")
check_eq(core.CApplication.DebugNone, 0)
check_eq(core.CApplication.DebugCheats, 1)
check_eq(core.CApplication.DebugLight, 2)
check_eq(core.CApplication.DebugHeavy, 3)
check_eq(app.DebugHeavy, 3)
app.SetDebugLevel(7)
check_eq(app.GetDebugLevel(), 7, "no range check")
app.SetDebugLevel(4294967295)
check_eq(app.GetDebugLevel(), 4294967295)
app.SetDebugLevel(0)

-- Const pairs go by the object's constness. "__const" marks the holder itself, and every read of
-- g_Application is that one holder: each const call is undone at once.
local function through_const(f)
  __const(app)
  local r = f(app)
  __const(app, false)
  return r
end
check_eq(__get_typeex(app.GetSettings()), "qz.core.CSettings")
check_eq(__get_typeex(through_const(function(a) return a.GetSettings() end)), "qz.core.CSettings const")
check_eq(__get_typeex(app.GetWidgetManager()), "qz.gui.CWidgetManager")
check_eq(__get_typeex(through_const(function(a) return a.GetWidgetManager() end)), "qz.gui.CWidgetManager const")
check_eq(__get_typeex(app.GetTimeManager()), "qz.core.CTimeManager")
check_eq(__get_typeex(app.GetTextureManager()), "qz.core.CTextureManager")
check_eq(__get_typeex(app.GetFontManager()), "qz.core.CFontManager")
check_eq(__get_typeex(app.GetAudioManager()), "qz.core.CAudioManager")
check(app.GetAppDataFolder().c_str():find("Core Cases", 1, true) ~= nil, "the data folder")
check_eq(__get_typeex(app.GetAppDataFolder()), "std.wstring const")
check_eq(app.GetTopWindow().get(), nil, "no window yet")

-- No class exists for the resource declarations: one report, no value, either way.
check_eq(select("#", app.GetResourceDeclarations()), 0)
expect_exact_error("CreateCustomLuaVariable<ByPtr> can't find GenericClass for qz::core::CResourceDeclarations!\n")
check_eq(through_const(function(a) return select("#", a.GetResourceDeclarations()) end), 0)
expect_exact_error("CreateCustomLuaVariable<ByPtr> can't find GenericClass for qz::core::CResourceDeclarations!\n")

-- A non-const member through a const object matches nothing.
check_eq(through_const(function(a) return a.SetDebugLevel(1) end), nil)
expect_error("Can't match method to call")
check_eq(app.GetDebugLevel(), 0)

-- The frame limit: 1000 / fps milliseconds, so 0 and anything above 1000 turn it off.
for _, c in ipairs({{50, 20}, {0, 0}, {40, 25}, {2000, 0}, {1000, 1}, {4294967295, 0}}) do
  app.LimitFPS(c[1])
  check_eq(frame_interval(), c[2], "LimitFPS(" .. c[1] .. ")")
end
app.LimitFPS(0)

-- Screen sizes beyond any display are refused before they reach the window.
check_eq(app.ChangeScreenMode(false, true, 100000, 600), nil)
expect_error("is no screen size")
check_eq(app.ChangeScreenMode(false, true, 800, 600), false, "no window to change here")

-- Texture and font managers: misses are nil.
local textures = app.GetTextureManager()
check_eq(textures.GetItem(""), nil)
check_eq(textures.GetItem("nosuch"), nil)
check_eq(textures.GetItem(nil), nil)
check_eq(__const(app.GetTextureManager()).GetItem("nosuch"), nil)
textures.PreloadSurfacesByPrefix("nosuch")
textures.StopSurfacesPreloading()
textures.UnloadAllOnDemandSurfaces()
local fonts = app.GetFontManager()
check_eq(fonts.GetItem("nosuch"), nil)
check_eq(__const(app.GetFontManager()).GetItem("nosuch"), nil)
check_eq(fonts.GetItem(string.rep("f", 200)), nil, "a long id finds nothing")
