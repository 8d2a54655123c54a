-- The cases both standard string classes share: `run(S)` checks the class S (std.string or
-- std.wstring). Texts are ASCII, so both read the same.
return function(S, name)
  local function str(x) return tostring(x) end

  -- Searches: positions are explicit; a miss is npos, the 32-bit figure.
  check_eq(S.npos, 4294967295)
  check_eq(S("hello").npos, 4294967295)
  local rows = {
    {S("hello").find("l", 0), 2},
    {S("hello").find("z", 0), S.npos},
    {S("hello").find("lo", 0, 1), 2},
    {S("hello").find(S("lo"), 0), 3},
    {S("hello").rfind("ll", -1), 2},
    {S("hello").rfind("l", S.npos, 1), 3},
    {S("hello").find_first_of("lo", 0), 2},
    {S("hello").find_last_not_of("o", -1), 3},
    {S("hello").find("l", 9), S.npos},
    {S("hello").find("l", 0, 1000), 2},  -- a count beyond the text stops at its end
  }
  for i, r in ipairs(rows) do check_eq(r[1], r[2], name .. " search row " .. i) end
  check_eq(S("hello").find("l"), nil)
  expect_error("Can't match method to call '" .. name .. ".find'")
  -- A one-character text fits the character and the text overload of the narrow rfind equally;
  -- the wide text costs a conversion, so the wide character wins.
  if name == "std.string" then
    check_eq(S("hello").rfind("l", 9), nil)
    expect_error("Caused by: ambiguity.")
  else
    check_eq(S("hello").rfind("l", 9), 3)
  end

  -- Constructors 4, 5 and 6 told apart, 7, and counts of -1.
  check_eq(str(S("hello", 1)), "h")
  check_eq(str(S(S("hello"), 1)), "ello")
  check_eq(str(S("hello", 1, 2)), "el")
  check_eq(str(S("hello", 2, -1)), "llo")
  check_eq(str(S(3, "x")), "xxx")
  check_eq(str(S("hi", 99)), "hi")
  check_eq(S(S("hello"), 6), nil)
  expect_exact_error("invalid string position")
  check_eq(S(S("hello"), 6, 1), nil)
  expect_exact_error("invalid string position")
  check_eq(__get_typeex(S("x")), name .. " owned")

  -- Sub-strings and offsets beyond the length: reported with no values, the string unchanged.
  local s = S("hello")
  check_eq(str(s.substr(1, 3)), "ell")
  check_eq(__get_typeex(s.substr(1, 3)), name .. " owned")
  check_eq(str(s.substr(5, 1)), "")
  local offsets = {
    {"substr", function() return s.substr(6, 1) end},
    {"at", function() return s.at(5) end},
    {"erase", function() return s.erase(6, 1) end},
    {"insert", function() return s.insert(6, "x") end},
    {"insert string", function() return s.insert(0, S("ab"), 3, 1) end},
    {"replace", function() return s.replace(6, 1, "x") end},
    {"compare", function() return s.compare(6, 1, "x") end},
    {"append", function() return s.append(S("ab"), 3, 1) end},
    {"assign", function() return s.assign(S("ab"), 3, 1) end},
  }
  for _, row in ipairs(offsets) do
    check_eq(select("#", row[2]()), 0, name .. " " .. row[1] .. " gives no values")
    expect_exact_error("invalid string position")
    check_eq(str(s), "hello", name .. " " .. row[1] .. " leaves the string")
  end
  check_eq(s.at(0), "h")
  check_eq(S("abc").at(3), nil)
  expect_exact_error("invalid string position")
  check_eq(str(s.erase(1, -1)), "h")
  s.assign("hello")

  -- Sizes as the 32-bit program had them; counts above them are refused, never attempted.
  local maxSize = name == "std.string" and 4294967294 or 2147483646
  check_eq(s.max_size(), maxSize)
  check_eq(s.size(), 5)
  check_eq(s.length(), 5)
  for _, f in ipairs({function() return S(maxSize + 1, "x") end,
                      function() return s.append(maxSize, "x") end,
                      function() return s.resize(maxSize + 1, "x") end,
                      function() return s.reserve(maxSize + 1) end,
                      function() return s.insert(0, maxSize, "x") end}) do
    check_eq(f(), nil)
    expect_exact_error("string too long")
  end
  check_eq(S(2^31, "x"), nil, "a block beyond a 32-bit address space")
  expect_exact_error(name == "std.string" and "bad allocation" or "string too long")
  check_eq(str(s), "hello")

  -- Chaining returns the receiver itself, not owned; the iterator forms return nothing.
  local a = S("x")
  local r = a.append("a").append("b")
  check_eq(str(a), "xab")
  check_eq(__get_typeex(r), name)
  r = nil
  collectgarbage("collect")
  check_eq(str(a), "xab")
  local src = S("12")
  check_eq(select("#", a.append(src.begin(), src._end())), 0)
  check_eq(str(a), "xab12")
  a.append(src.rbegin(), src.rend())
  check_eq(str(a), "xab1221")
  a.assign(src.rbegin(), src.rend())
  check_eq(str(a), "21")
  check_eq(str(a.append(2, "z")), "21zz")

  -- push_back takes one character.
  local p = S("ab")
  p.push_back("x")
  check_eq(str(p), "abx")
  p.push_back("xy")
  expect_error("Can't match method to call '" .. name .. ".push_back'")
  p.push_back(120)
  expect_error("Can't match method to call '" .. name .. ".push_back'")
  check_eq(str(p), "abx")

  -- Operators with strings and Lua strings.
  local o = S("ab")
  check_eq(__get_type(o .. "!"), name)
  check_eq(str(o .. "!"), "ab!")
  check_eq(str("!" .. o), "!ab")
  check_eq(str(o .. o), "abab")
  check_eq(str(o + o), "abab")
  check_eq(str(o + "!"), "ab!")
  check_eq(str("!" + o), "!ab")
  check_eq(str(o), "ab")
  local ok = pcall(function() return o .. 5 end)
  check(ok)
  expect_error("Can't match method to call '" .. name .. ".__concat'")
  check_eq(o + 5, nil)
  expect_error("__add")
  check_eq(S("abc") == "abc", false)
  check_eq(S("abc") == S("abc"), true)
  check_eq(S("abc") == S("abd"), false)
  check_eq(S("abc").compare("abc"), 0)
  check(S("abc").compare(S("abd")) < 0)
  check_eq(pcall(function() return #S("abc") end), false, "no length operator")

  -- Swap, with another string and with a temporary.
  local x, y = S("1"), S("22")
  x.swap(y)
  check_eq(str(x) .. str(y), "221")
  x.swap("tmp")
  check_eq(str(x), "tmp")

  -- The other class is no temporary of this one.
  local other = name == "std.string" and std.wstring("w") or std.string("n")
  check_eq(S("abc").compare(other), nil)
  expect_error("Can't match method to call '" .. name .. ".compare'")

  -- Iterators.
  local t = S("abc")
  check_eq(t.begin().value, "a")
  check_eq((t._end() - 1).value, "c")
  check_eq(t.begin() + 3 == t._end(), true)
  check_eq(t.begin() < t._end(), true)
  check_eq(t._end() > t.begin(), true)
  check_eq(t.begin() <= t.begin(), true)
  check_eq(t.rbegin().value, "c")
  check_eq((t.rbegin() + 1).value, "b")
  check_eq(t.rbegin() < t.rend(), true)
  check_eq(__get_type(t.begin()), name .. ".iterator")
  check_eq(__get_type(t.rbegin()), name .. ".reverse_iterator")
  check_eq(__get_type(__const(S("q")).begin()), name .. ".const_iterator")
  check_eq(__get_type(__const(S("q")).rbegin()), name .. ".const_reverse_iterator")
  local it = t.begin()
  check_eq(select("#", it.inc()), 0)
  check_eq(it.value, "b")
  local nextOne = it + 1
  check_eq(it.value, "b")
  check_eq(nextOne.value, "c")
  it.dec()
  check_eq(it.value, "a")
  check_eq(S("").begin() == S("")._end(), false, "holders of two strings")
  expect_error("belongs to another container")
  local e = S("")
  check_eq(e.begin() == e._end(), true)
  check_eq(1 + t.begin(), nil)
  expect_error("__add")

  -- value: writes, then the three refusals in their order.
  local w = S("abc")
  local wi = w.begin()
  wi.value = "x"
  check_eq(str(w), "xbc")
  local ri = w.rbegin()
  ri.value = "z"
  check_eq(str(w), "xbz")
  local ci = __const(w).begin()
  ci.value = "q"
  expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n")
  __const(ci).value = "q"
  expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n")
  __const(wi).value = "q"
  expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n")
  __const(wi, false)
  wi.value = "xy"
  expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n* string\n")
  check_eq(str(w), "xbz")

  -- Iterator edits of the string.
  local g = S("abcd")
  local after = g.erase(g.begin() + 1)
  check_eq(str(g), "acd")
  check_eq(after.value, "c")
  after = g.erase(g.begin(), g.begin() + 2)
  check_eq(str(g), "d")
  check_eq(after.value, "d")
  local at = g.insert(g.begin(), "x")
  check_eq(str(g), "xd")
  check_eq(at.value, "x")
  check_eq(select("#", g.insert(g._end(), 2, "y")), 0)
  check_eq(str(g), "xdyy")
  g.insert(g.begin(), g.begin(), g.begin() + 2)
  check_eq(str(g), "xdxdyy", "a range of the string itself")
  local h = S("12")
  g.insert(g._end(), h.rbegin(), h.rend())
  check_eq(str(g), "xdxdyy21")

  -- Abuse: each refused with a report, the holder and the string unchanged.
  local u = S("ab")
  local stale = u.begin()
  local endIt, rendIt = u._end(), u.rend()
  local abuse = {
    {"value at the end", function() return endIt.value end, "no element at the end"},
    {"value at rend", function() return rendIt.value end, "no element at the end"},
    {"inc past the end", function() endIt.inc() end, "a move beyond the container's ends"},
    {"dec before the start", function() local b = u.begin() b.dec() end, "a move beyond"},
    {"inc past rend", function() rendIt.inc() end, "a move beyond the container's ends"},
    {"+ 10", function() return u.begin() + 10 end, "a move beyond the container's ends"},
    {"- 1 at the start", function() return u.begin() - 1 end, "a move beyond"},
    {"compared across strings", function() return (u.begin() < S("ab").begin()) or nil end, "another container"},
    {"insert with another string's holder", function() u.insert(S("zz").begin(), "x") end, "another container"},
    {"a range of two strings", function() u.insert(u.begin(), u.begin(), S("zz")._end()) end, "another container"},
    {"a range backwards", function() u.append(u._end(), u.begin()) end, "invalid iterator range"},
    {"erase(where) at the end", function() return u.erase(u._end()) end, "no element at the end"},
    {"erase of another string", function() return u.erase(S("zz").begin()) end, "another container"},
  }
  for _, row in ipairs(abuse) do
    local got = row[2]()
    check_eq(got, nil, name .. " " .. row[1])
    expect_error(row[3])
    check_eq(str(u), "ab", name .. " " .. row[1] .. " leaves the string")
  end
  check_eq(endIt == u._end(), true, "the refused inc left the holder")
  u.append("cdefghijklmnopqrstuvwxyz0123456789")
  check_eq(stale.value, nil, "a holder after its string grew")
  expect_error("has changed since it was taken")
  stale.inc()
  expect_error("has changed since it was taken")

  -- A holder keeps its Lua-made string alive.
  local orphan = S("kept").begin() + 1
  collectgarbage("collect")
  collectgarbage("collect")
  check_eq(orphan.value, "e")

  -- Collection under load: strings, references into them, holders and temporaries made and
  -- dropped in every order.
  local keep = {}
  for i = 1, 300 do
    local k = S("abc" .. i)
    local ref = k.append("!")
    local hs = {k.begin(), k.rbegin() + 1, __const(S("c")).begin(), ref._end() - 1}
    keep[i % 7 + 1] = hs[(i % 4) + 1]
    if i % 50 == 0 then collectgarbage("collect") end
  end
  collectgarbage("collect")
  for _, h in pairs(keep) do check(type(h.value) == "string") end
end
