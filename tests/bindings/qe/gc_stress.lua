-- Collection at every step while scripts build, wrap, clone, move and drop scene objects, scenes,
-- areas, corners, effects and cursors, on this state and on a level state started twice.
local V = qz.misc.FloatVector
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000)

local level_state = qz.lua.CLua("qe_level", false)
qz.lua.BindQZ(level_state)
local window = qz.gui.CWindow()
local level = qe.CLevel()
level.SetId("L1")
for run = 1, 2 do
  check_eq(qe.StartLevel(level_state, window, level, "L1", nil, "init_ran = true", "first", "second", true), 42,
           "start " .. run)
end
check_eq(qe.OnClose(level_state), true, "the level state still answers")

local effects = qe.g_EffectsList.Instance()
for round = 1, 20 do
  local scene = qe.CScenePtrT(qe.CScene())
  scene.SetId("scene" .. round)
  local group = qe.CSceneGroupPtrT(qe.CSceneGroup())
  group.InsertChild(qe.CImageObject(), nil)
  group.InsertChild(qe.CClipObject(), nil)
  scene.InsertObject(group, nil)
  scene.InsertObject(qe.CImageObject(), group)
  local area = qe.CArea()
  local corner = qe.CAreaPointPtrT(qe.CAreaPoint(V(0, 0)))
  area.InsertPoint(corner, nil)
  area.InsertPoint(qe.CAreaPoint(V(10, 0)), corner)
  area.InsertPoint(qe.CAreaPoint(V(10, 10)), nil)
  scene.InsertArea(area, nil)
  scene.UpdateTotalChildList()
  local clones = {}
  local it = scene.GetChilds()
  while not it.IsEnd() do
    clones[#clones + 1] = it.Get().get().Clone()
    it.Next()
  end
  check_eq(#clones, 3)
  local cursor = qe.CCursor()
  cursor.SetCursorObject(scene.GetObjects().Get().get())
  effects.AddEffect(qe.CAlphaEffectPtrT(qe.CAlphaEffect(clones[1], true, false, 1e7, nil)))
  effects.AddEffect(qe.CAlphaEffect(group, false, false, -1, nil))
  effects.Update()
  scene.RemoveArea(scene.GetAreas().Get().get())
  scene.RemoveObject(group)
  check_eq(tostring(group.GetFullId()), "scene" .. round .. "/")
  check_eq(scene.EnumObjects(), 1)
  cursor.ClearCursor(true)
  corner = nil
  clones = nil
  check_eq(qe.OnClose(level_state), true)
end
effects.Clear()
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)
collectgarbage("collect")
check_eq(qe.OnClose(level_state), true)
