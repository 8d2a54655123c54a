-- The interface's report texts as scripts meet them on qz.gui classes. Each row runs a call that
-- fails and names the exact report it gives; the call returns no values.
local w = qz.gui.CWidget("w", 0, 0)
local cw = __const(qz.gui.CWidget("c", 0, 0))
local insets = qz.gui.IntInsets(1, 2, 3, 4)
local rows = {
  {"colon call", function() return w:GetId() end,
   "Can't match method to call 'qz.gui.CBaseWidget.GetId', candidates are:\nGetId() const\n" ..
   "Parameters are:\n* custom class: qz.gui.CWidget\nCaused by: no one can be used.\n"},
  {"non-const method on a const value", function() return cw.UpdateLayout() end,
   "Can't match method to call 'qz.gui.CBaseWidget.UpdateLayout const', candidates are:\nUpdateLayout()\n" ..
   "Parameters are:\nNone\nCaused by: no one can be used.\n"},
  {"constructor, every kind of argument described", function()
     return qz.gui.CBaseWindow(1, "s", true, {}, nil, cw, print) end,
   "Can't match constructor to create qz.gui.CBaseWindow, candidates are:\nqz.gui.CBaseWindow(const qz.StringA88&)\n" ..
   "Parameters are:\n* number\n* string\n* boolean\n* table\n* lua type: nil\n" ..
   "* custom class: const qz.gui.CWidget\n* unknown\nCaused by: no one can be used."},
  {"unknown member", function() return w.Nope end, "MetaOperatorIndex: error - unknown symbol Nope.\n"},
  {"unknown member assigned", function() w.Nope = 1 end, "MetaOperatorIndex: error - unknown symbol Nope.\n"},
  {"key that is not a string", function() return insets[1] end,
   "MetaOperatorIndex: panic - currently supports only string indexes.\n"},
  {"key that is not a string, assigned", function() insets[1] = 1 end,
   "MetaOperatorNewIndex: panic - currently supports only string indexes.\n"},
  {"assignment through a const value", function() __const(qz.gui.IntInsets()).Left = 1 end,
   "MetaOperatorNewIndex: can't assign a value to a member 'Left' of a const object.\n"},
  {"data member cannot take the value", function() insets.Left = "x" end,
   "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
  {"__cast without arguments", function() return __cast() end, "LuaCast: missings parameters"},
  {"__cast to no name", function() return __cast(w, 5) end, "LuaCast: can't retreive target type name"},
  {"__cast to an unknown class", function() return __cast(w, "qz.gui.Nope") end,
   "LuaCast: can't target generic class for qz.gui.Nope"},
  {"__cast_unsafe without arguments", function() return __cast_unsafe() end, "LuaCastUnsafe: missings parameters"},
  {"__cast_unsafe of a number", function() return __cast_unsafe(1, "qz.gui.CWidget") end,
   "LuaCastUnsafe: missings parameters"},
  {"__cast_unsafe to no name", function() return __cast_unsafe(w, 5) end,
   "LuaCastUnsafe: can't retreive target type name"},
}
for _, row in ipairs(rows) do
  local results = {row[2]()}
  check_eq(#results, 0, row[1] .. ": no values")
  local report = take_error()
  check_eq(report, row[3], row[1])
end

-- Casts: up, down with a check, from a pointer; __cast_unsafe is the same checked conversion.
local window = qz.gui.CWindow()
local base = __cast(window, "qz.gui.CBaseWidget")
check_eq(__get_typeex(base), "qz.gui.CBaseWidget")
check(same(__cast(base, qz.gui.CWindow), window))
check_eq(__cast(w, "qz.gui.CWindow"), nil, "a widget is no window")
check_eq(__cast_unsafe(w, "qz.gui.CWindow"), nil, "nor through __cast_unsafe")
check(same(__cast_unsafe(base, "qz.gui.CBaseWindow"), window))
check_eq(__cast_unsafe(w, "qz.gui.Nope"), nil, "an unknown target gives nil without a report")
local ptr = qz.gui.CWindowPtrT(qz.gui.CWindow())
check(same(__cast(ptr, "qz.gui.CBaseWindow"), ptr.get()), "a pointer casts through its up-cast link")
check_eq(__get_typeex(__cast(__const(window), "qz.gui.CBaseWidget")), "qz.gui.CBaseWidget const")
