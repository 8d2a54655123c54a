-- The level's quest script as the scene widget's flow meets it: every function the engine calls
-- writes one line into `journal`; `busy` answers "IsClikThread"; object scripts may set the modify
-- flag and write lines of their own with `note`.
journal = {}
busy = false
local modify = false
function note(text) journal[#journal + 1] = text end
-- The lines written since the last call, joined by "|".
function take_journal()
  local text = table.concat(journal, "|")
  journal = {}
  return text
end
quest = {}
function IsClikThread() note("IsClikThread") return busy end
function quest.SetModifyFlag(v) note("quest.SetModifyFlag " .. tostring(v)) modify = v end
function quest.GetModifyFlag() note("quest.GetModifyFlag") return modify end
function quest.SetClickPos(p) note(string.format("quest.SetClickPos %g,%g", p.X, p.Y)) end
function quest.SetScriptObject(o) note("quest.SetScriptObject " .. o.GetId()) end
function quest.right_click(p) note(string.format("quest.right_click %g,%g", p.X, p.Y)) end
function wrong_click(p) note(string.format("wrong_click %g,%g", p.X, p.Y)) end
function clear_cursor() note("clear_cursor") end
cursor_lua_widget = {}
function cursor_lua_widget.AllowChangeCursor() note("cursor_lua_widget.AllowChangeCursor") end
function cursor_lua_widget.SetGameCursor(id) note("cursor_lua_widget.SetGameCursor " .. id) end
function cursor_lua_widget.DropGameCursor() note("cursor_lua_widget.DropGameCursor") end
function pre_click_event() note("pre_click_event") end
function post_click_event() note("post_click_event") end
function wrone_item_click() note("wrone_item_click") end
function empty_script_function(o) note("empty_script_function " .. o.GetId()) end
function CreateScript(name, o) note("CreateScript " .. name .. " " .. o.GetId()) _G[name](o) end
function quest._OnCloseScene(w, flag) note("quest._OnCloseScene " .. tostring(flag)) end
function quest.OnCloseScene(w, flag) note("quest.OnCloseScene " .. tostring(flag)) end
function quest.OnLevelChanged() note("quest.OnLevelChanged") end
