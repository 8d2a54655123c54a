-- qz.graphics.CRenderer.ResolutionsT: the list of display modes, its iterators and elements.
local RT = qz.graphics.CRenderer.ResolutionsT

local function mode(l)
  local r = l.Width .. "x" .. l.Height
  return l.Bpp32 and r or r .. "/16"
end
-- The modes from `first` (l.begin() unless given) up to `last` (l._end()).
local function describe(l, first, last)
  local out, it, stop = {}, first or l.begin(), last or l._end()
  while not (it == stop) do
    out[#out + 1] = mode(it.value)
    it.inc()
  end
  return table.concat(out, " ")
end
-- A list of modes "WxH" (16-bit with "/16"); modes have no constructor of their own.
local function of(text)
  local l = RT()
  for w, h, low in text:gmatch("(%d+)x(%d+)(/?1?6?)") do
    l.push_back(l.empty() and RT(1).front() or l.back())
    local m = l.back()
    m.Width, m.Height, m.Bpp32 = tonumber(w), tonumber(h), low == ""
  end
  return l
end
local devices = "800x600 1024x768 1280x1024"

-- Constructors: empty, copy (independent), count of default modes, count of copies.
check_eq(RT().size(), 0)
check_eq(describe(RT(2)), "0x0/16 0x0/16", "default modes")
check_eq(describe(RT(3, of("640x480").front())), "640x480 640x480 640x480")
local original = of("800x600 1024x768")
local copy = RT(original)
copy.front().Width = 1
check_eq(describe(original), "800x600 1024x768", "a copy is independent")
check_eq(describe(copy), "1x600 1024x768")
check_eq(__get_typeex(copy), "qz.graphics.CRenderer.ResolutionsT owned")

-- The renderer's modes replace the old content, in the renderer's order; the copy is the list's own.
local l = of("1x1 2x2 3x3 4x4 5x5")
renderer.GetAvailableResolutions(l)
check_eq(describe(l), devices, "the old content is gone")
l.front().Width = 640
local again = RT()
renderer.GetAvailableResolutions(again)
check_eq(describe(again), devices, "a change to the list never reaches the renderer")
check_eq(describe(again, again.rbegin(), again.rend()), "1280x1024 1024x768 800x600")

-- Elements are references into the list.
l.front().Width = 640
check_eq(l.begin().value.Width, 640, "front writes the element")
l.begin().value.Height = 400
check_eq(l.front().Height, 400, "begin().value and front() designate the same element")
l.back().Bpp32 = false
check_eq(mode(l.rbegin().value), "1280x1024/16")
local it = l.begin()
it.inc()
it.value = of("320x200/16").front()
check_eq(describe(l), "640x400 320x200/16 1280x1024/16", "value assignment copies the three fields")

-- Comparisons are never true: remove erases nothing, merge appends in order and empties the other.
l.remove(l.front())
check_eq(describe(l), "640x400 320x200/16 1280x1024/16", "remove leaves the list")
local a, b = of("1x1"), of("2x2 3x3")
local inB = b.begin()
a.merge(b)
check_eq(describe(a), "1x1 2x2 3x3")
check_eq(b.size(), 0)
check_eq(inB.value.Width, 2, "a holder follows its element into the merged list")
a.merge(a)
check_eq(describe(a), "1x1 2x2 3x3", "merge with itself")

-- Sizes.
local r = of("1x1 2x2")
r.resize(5)
check_eq(describe(r), "1x1 2x2 0x0/16 0x0/16 0x0/16")
r.resize(1)
check_eq(describe(r), "1x1")
r.resize(3, of("7x7").front())
check_eq(describe(r), "1x1 7x7 7x7")
check_eq(r.max_size(), 357913941)
check_eq(r.empty(), false)
r.reverse()
check_eq(describe(r), "7x7 7x7 1x1")
r.clear()
check_eq(r.empty(), true)

-- Insertion and erasure at iterators, ranges from any kind of holder and any list.
local e = of("1x1 2x2 3x3")
local at = e.insert(e._end(), of("4x4").front())
check_eq(at.value.Width, 4, "insert gives the inserted element")
e.insert(e.begin(), 2, of("0x0").front())
check_eq(describe(e), "0x0 0x0 1x1 2x2 3x3 4x4")
local next = e.erase(e.begin())
check_eq(next.value.Width, 0)
next.inc()
local last = e.erase(next, e._end())
check_eq(last == e._end(), true, "erase of a range gives the end")
check_eq(describe(e), "0x0")
local src = of("5x5 6x6 7x7")
e.insert(e._end(), src.begin(), src._end())
e.insert(e.begin(), src.rbegin(), src.rend())
local csrc = __const(RT(src)) -- __const marks the value itself
e.insert(e.begin(), csrc.begin(), csrc._end())
e.insert(e.begin(), csrc.rbegin(), csrc.rend())
check_eq(describe(e), "7x7 6x6 5x5 5x5 6x6 7x7 7x7 6x6 5x5 0x0 5x5 6x6 7x7")
e.assign(src.rbegin(), src.rend())
check_eq(describe(e), "7x7 6x6 5x5", "assign from a reverse range")
e.assign(e.begin(), e._end())
check_eq(describe(e), "7x7 6x6 5x5", "assign from its own range")
e.assign(2, e.front())
check_eq(describe(e), "7x7 7x7", "assign copies of its own element")
e.push_front(of("1x1").front())
e.push_back(of("9x9").front())
e.pop_back()
e.pop_front()
check_eq(describe(e), "7x7 7x7")
local s1, s2 = of("1x1"), of("2x2 3x3")
local inS1 = s1.begin()
s1.swap(s2)
check_eq(describe(s1) .. "|" .. describe(s2), "2x2 3x3|1x1")
check_eq(inS1.value.Width, 1, "a holder designates its element in the other list")
s1.erase(s1.begin())
s2.erase(inS1)
check_eq(s2.size(), 0, "a holder passes where its element's list takes a position")

-- A number where a list is taken makes a temporary list of default modes.
renderer.GetAvailableResolutions(3)
local t = of("1x1")
t.merge(2)
check_eq(describe(t), "1x1 0x0/16 0x0/16")
t.swap(1)
check_eq(describe(t), "0x0/16")

-- Iterators: bidirectional only.
local empty = RT()
check_eq(empty.begin() == empty._end(), true)
check_eq(empty.rbegin() == empty.rend(), true)
local one = of("1x1")
local i1 = one.begin()
check_eq(i1.inc(), nil)
check_eq(i1 == one._end(), true)
i1.dec()
check_eq(i1 == one.begin(), true)
local o = one._end()
o.dec()
check_eq(o.value.Width, 1, "dec from the end")
for _, case in ipairs({
  {"it + 1", function() return i1 + 1 end, "attempt to perform arithmetic"},
  {"it < other", function() return i1 < one._end() end, "attempt to compare"},
}) do
  local ok, err = pcall(case[2])
  check_eq(ok, false, case[1])
  check(tostring(err):find(case[3], 1, true), case[1] .. ": " .. tostring(err))
end
local cone = __const(RT(one))
for _, case in ipairs({
  {"iterator", one.begin()},
  {"const_iterator", cone.begin()},
  {"reverse_iterator", one.rbegin()},
  {"const_reverse_iterator", cone.rbegin()},
}) do
  check_eq(__get_type(case[2]), "qz.graphics.CRenderer.ResolutionsT." .. case[1])
end

-- Assigning value: no setter, then the value's type.
local ci = cone.begin()
ci.value = one.front()
expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n")
one.begin().value = 5
expect_error("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n")
cone.front().Width = 3
expect_error("const")
cone.push_back(one.front())
expect_error("Can't match method")
check_eq(describe(one) .. "|" .. describe(cone), "1x1|1x1", "refused assignments leave the element")

-- Refused with a report, the list and the holder unchanged.
local u = of("1x1 2x2")
local uEnd, uREnd = u._end(), u.rend()
local gone = of("8x8 9x9")
local goneAt = gone.begin()
gone.pop_front()
local moved = of("5x5")
local movedAt = moved.begin()
local mergedInto = of("6x6")
mergedInto.merge(moved)
for _, row in ipairs({
  {"value at _end", function() return uEnd.value end, "iterator: no element at the end.\n"},
  {"value at rend", function() return uREnd.value end, "reverse_iterator: no element at the end.\n"},
  {"inc past _end", function() return uEnd.inc() end, "iterator: a move beyond the list's ends.\n"},
  {"dec past begin", function() return u.begin().dec() end, "iterator: a move beyond the list's ends.\n"},
  {"inc past rend", function() return uREnd.inc() end, "reverse_iterator: a move beyond the list's ends.\n"},
  {"dec past rbegin", function() return u.rbegin().dec() end, "reverse_iterator: a move beyond the list's ends.\n"},
  {"erase at the end", function() return u.erase(u._end()) end, "list erase iterator outside range"},
  {"erase with another list's holder", function() return u.erase(of("3x3").begin()) end,
   "iterator: the iterator belongs to another list.\n"},
  {"insert at another list's end", function() return u.insert(RT()._end(), u.front()) end,
   "iterator: the iterator belongs to another list.\n"},
  {"erase a backwards range", function() return u.erase(u._end(), u.begin()) end, "iterator: invalid iterator range.\n"},
  {"insert a range of two lists", function() return u.insert(u.begin(), u.begin(), of("1x1")._end()) end,
   "iterator: invalid iterator range.\n"},
  {"value of an erased element", function() return goneAt.value end, "iterator: the iterator's element has been erased.\n"},
  {"inc of an erased element", function() return goneAt.inc() end, "iterator: the iterator's element has been erased.\n"},
  {"erase an erased element", function() return gone.erase(goneAt) end, "iterator: the iterator's element has been erased.\n"},
  {"step an element merged away", function() return movedAt.inc() end,
   "iterator: the iterator's element has moved to another list.\n"},
  {"front of an empty list", function() return RT().front() end, "front() called on empty list"},
  {"back of an empty list", function() return RT().back() end, "back() called on empty list"},
  {"pop_front of an empty list", function() return RT().pop_front() end, "pop_front() called on empty list"},
  {"pop_back of an empty list", function() return RT().pop_back() end, "pop_back() called on empty list"},
  {"a count above max_size", function() return u.resize(357913942) end, "list<T> too long"},
  {"a count of -1", function() return u.insert(u.begin(), -1, u.front()) end, "list<T> too long"},
  {"a count no 32-bit program held", function() return u.resize(2 ^ 28) end, "bad allocation"},
  {"a count constructor above max_size", function() return RT(4294967295) end, "list<T> too long"},
}) do
  check_eq(row[2](), nil, row[1])
  expect_exact_error(row[3])
  check_eq(describe(u), "1x1 2x2", row[1] .. " leaves the list")
end
check_eq(uEnd == u._end(), true, "the refused inc left the holder")
check_eq(movedAt.value.Width, 5, "a holder whose element moved still reads it")

-- An element reference dies with its element; holders and references keep a Lua-made list alive.
local f = of("4x4").front()
local owner = of("1x1")
local dead = owner.front()
owner.clear()
check_eq(dead.Width, nil)
expect_exact_error("Can't use qz.graphics.Resolution: the object has been deleted by the program.\n")
local orphan = of("3x3 4x4").rbegin()
collectgarbage("collect")
collectgarbage("collect")
check_eq(orphan.value.Width, 4)
check_eq(f.Width, 4)

-- Collection under load: lists, holders of every kind, element references and temporaries made
-- and dropped in every order.
local keep = {}
for n = 1, 300 do
  local k = of("1x1 2x2")
  k.push_back(k.front())
  local ck = __const(RT(k))
  local hs = {k.begin(), k.rbegin(), ck.begin(), ck.rbegin(), k.back()}
  if n % 3 == 0 then k.merge(of("9x9")) end
  if n % 5 == 0 then renderer.GetAvailableResolutions(k) end
  keep[n % 7 + 1] = hs[(n % 5) + 1]
  if n % 50 == 0 then collectgarbage("collect") end
end
collectgarbage("collect")
for _, h in pairs(keep) do
  local m = __get_type(h) == "qz.graphics.Resolution" and h or h.value
  local w = m and m.Width
  check(w == nil or type(w) == "number")
  while take_error() do end
end
