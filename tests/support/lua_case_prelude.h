/*
 * Holds, as one Lua source string, assertion helpers that record failures without stopping the
 * script. Each failed check appends a "source:line: message" entry to the global table __failures,
 * and the case runs on. Each expect_* helper calls take_error once, so it consumes one report
 * whether or not it matches.
 */
#pragma once
// The functions every Lua case file may call: check, check_eq, check_near and the expect_* family.
// The host provides take_error, which hands out its oldest error report (nil when none).
namespace qz::testing {

// fail adds 1 to the level because fail's own frame is one level deeper. The helpers pass 2, so
// the recorded line is the case file's call of the helper. For example, check_near(0.10005, 0.1)
// passes, since the gap 0.00005 is within 1e-4. expect_error searches in plain mode, so '.' or '%'
// in a fragment match literally.
inline const char* const kCasePrelude = R"lua(
__failures = {}
local function fail(level, msg)
  local info = debug.getinfo(level + 1, "Sl")
  __failures[#__failures + 1] = info.short_src .. ":" .. info.currentline .. ": " .. msg
end
function check(cond, msg)
  if not cond then fail(2, tostring(msg or "check failed")) end
end
function check_eq(got, want, msg)
  if got ~= want then
    fail(2, (msg and (msg .. ": ") or "") .. "got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
-- Floats compared to a tolerance (single precision).
function check_near(got, want, msg)
  if type(got) ~= "number" or math.abs(got - want) > 1e-4 then
    fail(2, (msg and (msg .. ": ") or "") .. "got " .. tostring(got) .. ", want " .. tostring(want))
  end
end
-- The oldest binding report must contain `fragment` (plain text); it is consumed.
function expect_error(fragment)
  local e = take_error()
  if e == nil then
    fail(2, "expected a report containing " .. string.format("%q", fragment) .. ", got none")
  elseif not string.find(e, fragment, 1, true) then
    fail(2, "expected a report containing " .. string.format("%q", fragment) .. ", got " .. string.format("%q", e))
  end
end
function expect_exact_error(text)
  local e = take_error()
  if e ~= text then
    fail(2, "expected report " .. string.format("%q", text) .. ", got " .. string.format("%q", tostring(e)))
  end
end
function expect_no_error()
  local e = take_error()
  if e ~= nil then fail(2, "unexpected report " .. string.format("%q", e)) end
end
)lua";

} // namespace qz::testing
