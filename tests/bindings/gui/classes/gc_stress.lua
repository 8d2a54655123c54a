-- Garbage-collection stress of the widget and effect classes: seeded random rounds make widgets
-- and effects, wrap them in pointer classes, add them to parents, remove and drop them, with
-- collection steps and updates between. The sanitizers watch for freed objects and leaks; a
-- kept value whose widget the tree freed meanwhile is refused with a report, which is dropped.
local gui = qz.gui
local seed = 3701
math.randomseed(seed)
local red = qz.graphics.CImage("red")
local makers = {
  function() return gui.CWidget("w", math.random(0, 3), 0) end,
  function() return gui.CLabelWidget() end,
  function() return gui.CLabelWidget(font, "text", "label", 0, 0) end,
  function() return gui.CImageWidget(red, "image", 0, 0) end,
  function() return gui.CButtonWidget(red, gui.CLabelWidget(nil, "b", "l", 0, 0), "button", 0, 0) end,
  function() return gui.CCheckboxWidget(red, red, font, "c", "check", 0, 0) end,
  function() return gui.CClipWidget("clip", 0, 0) end,
  function() return gui.CComboBoxWidget("combo", 0, 0) end,
  function() return gui.CListWidget(red, gui.CScrollWidget(red, red, red, red, true, "s", 0, 0), font, "list", 0, 0) end,
  function() return gui.CScrollWidget(red, red, red, red, false, "scroll", 0, 0) end,
  function() return gui.CSliderWidget(red, red, "slider", 0, 0) end,
  function() return gui.CTableWidget("table", 0, 0) end,
  function() return gui.CTabWidget("tabs", 0, 0) end,
  function() return gui.CFlashWidget("none.swf", 8, 8, "m", "flash", 0, 0) end,
  function() return gui.CRadioButtonGroupWidget("a", "b", nil, "radio", 0, 0) end,
  function() return gui.CProgressBarWidget() end,
  function() return gui.CLuaWidget("lua", 0, gui.CWidget.BroadcastOnMouseMove) end,
  function() return gui.CToolTipHelperWidget() end,
}
local effects = {
  function() return gui.CEffect() end,
  function() return gui.CPositionChangeEffect(qz.misc.FloatVector(math.random(0, 50), 0), math.random(0, 30), math.random(0, 30), nil) end,
  function() return gui.CColorChangeEffect(qz.graphics.Color(), math.random(0, 30), 0, nil) end,
}
local roots = { gui.CWindowPtrT(gui.CWindow()), gui.CWindowPtrT(gui.CWindow()) }
local kept = {}
for round = 1, 400 do
  local action = math.random(1, 9)
  local root = roots[math.random(1, #roots)]
  if action <= 3 then
    local w = makers[math.random(1, #makers)]()
    if math.random(1, 2) == 1 then w = gui.CWidgetPtrT(w) end
    if math.random(1, 3) > 1 then root.AddWidget(w) end
    if math.random(1, 2) == 1 then kept[#kept + 1] = w end
  elseif action == 4 and #kept > 0 then
    local i = math.random(1, #kept)
    local w = kept[i]
    if math.random(1, 2) == 1 then root.RemoveWidget(w) end
    table.remove(kept, i)
  elseif action == 5 then
    local e = effects[math.random(1, #effects)]()
    if math.random(1, 2) == 1 then e = gui.CEffectPtrT(e) end
    root.AddEffect(e)
    if math.random(1, 3) == 1 then e.SetDead(true) end
  elseif action == 6 and #kept > 1 then
    -- Nested: a kept widget under another (refused where it would make a cycle).
    kept[math.random(1, #kept)].AddWidget(kept[math.random(1, #kept)])
  elseif action == 7 then
    root.RemoveAllWidgets()
    if math.random(1, 4) == 1 then root.RemoveAllEffects() end
  elseif action == 8 then
    local child = gui.CWindowPtrT(gui.CWindow())
    root.AddChildWindow(child)
    if math.random(1, 2) == 1 then root.RemoveChildWindow() end
  else
    advance(math.random(1, 20))
  end
  root.Update()
  root.Draw(renderer)
  collectgarbage("step", math.random(1, 8))
  while take_error() do end
end
kept = nil
for _, root in ipairs(roots) do
  root.RemoveAllWidgets()
  root.RemoveAllEffects()
  root.RemoveChildWindow()
  root.Update()
end
roots = nil
collectgarbage("collect")
check(true, "seed " .. seed)
