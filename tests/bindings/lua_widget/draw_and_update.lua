-- DoDraw answering true without BaseDoDraw hides the children; DoUpdate answering true skips only
-- the widget's own update hook (the children are updated by the tree).
T = { __CreateInstance = function() return "" end }
hide = true
draws, updates = 0, 0
function T.DoDraw(w, renderer) draws = draws + 1 return hide end
function T.DoUpdate(w)
  updates = updates + 1
  w.BaseDoUpdate()
  return true
end
lw.SetLua("lua_widget_cases")
lw.SetOverloadTable("T")
-- Where the renderer's class is not declared the renderer arrives as nil, with a report.
local function drop_renderer_reports()
  local e = take_error()
  while e do
    check(string.find(e, "CRenderer", 1, true), e)
    e = take_error()
  end
end

draw()
drop_renderer_reports()
check_eq(journal(), "", "the children are hidden")
hide = false
draw()
drop_renderer_reports()
check_eq(journal(), "draw")
check_eq(draws, 2)
update()
check_eq(journal(), "update")
check_eq(updates, 1)
