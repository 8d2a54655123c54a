-- The nine fixed-capacity string classes live straight in qz.
for _, name in ipairs({"StringA24", "StringA32", "StringA40", "StringA56", "StringA88", "StringA120",
                       "StringW28", "StringW60", "StringW124"}) do
  local s = qz[name]("abc")
  check_eq(s.c_str(), "abc", name)
  check_eq(tostring(qz[name]()), "", name .. " empty")
  check_eq(__get_typeex(s), "qz." .. name .. " owned")
end
check_eq(qz.sound, nil, "the sound declaration leaves no table")

local empty = qz.StringA88()
check_eq(empty.c_str(), "")
check_eq(empty.empty(), true)
check_eq(tostring(empty), "")

-- find: positions from the start of the whole text; no match is all bits set.
local abc = qz.StringA88("abc")
for _, case in ipairs({{"c", 0, 2}, {"bc", 1, 1}, {"a", 1, 4294967295}, {"x", 0, 4294967295},
                       {"", 3, 3}, {"", 4, 4294967295}, {"a", -1, 4294967295}, {nil, 0, 0}}) do
  check_eq(abc.find(case[1], case[2]), case[3], "find " .. tostring(case[1]) .. " from " .. case[2])
end
check_eq(abc.empty(), false)
check_eq(abc.find("a"), nil, "find needs both arguments")
expect_error("Can't match method to call 'qz.StringA88.find'")
check_eq(qz.StringW28("abc").find("c", 0), 2)
check_eq(qz.StringW28("\208\175bc").find("c", 0), 2, "positions count UTF-16 units")
check_eq(qz.StringW28("\208\175bc").c_str(), "\208\175bc")

-- Bytes after a zero are not part of the text.
check_eq(qz.StringA24("ab\0cd").c_str(), "ab")

-- Joining: an object of the class or a Lua string on either side; the result has the object's class.
local ab, cd = qz.StringA24("ab"), qz.StringA24("cd")
for _, sum in ipairs({ab + cd, ab + "cd", "ab" + cd}) do
  check_eq(__get_typeex(sum), "qz.StringA24 owned")
  check_eq(sum.c_str(), "abcd")
end
check_eq(ab.c_str(), "ab", "operands keep their texts")
check_eq(ab + qz.StringA88("cd"), nil)
expect_error("Can't match method to call 'qz.StringA24.__add'")
check_eq(ab + 5, nil)
expect_error("Can't match method to call 'qz.StringA24.__add'")

-- Equality: by content within a class; never with a Lua string or another class under ==.
check_eq(qz.StringA88("id") == qz.StringA88("id"), true)
check_eq(qz.StringA88("id") == qz.StringA88("ie"), false)
check_eq(qz.StringA88("id") == "id", false)
check_eq(qz.StringA24("id") == qz.StringA88("id"), false)
local eq = getmetatable(abc).__eq
check_eq(eq(abc, "abc"), true, "the text overload, called directly")
check_eq(eq(abc, "abd"), false)
check_eq(eq(empty, nil), true, "nil is the empty text")

-- No copy constructor, and nothing else converts.
for _, bad in ipairs({qz.StringA24("x"), 5, true, {}}) do
  check_eq(qz.StringA24(bad), nil)
  expect_error("Can't match constructor to create qz.StringA24")
end
check_eq(qz.StringA24("a", "b"), nil)
expect_error("Can't match constructor to create qz.StringA24")
check_eq(qz.StringA24(nil).c_str(), "", "nil is the empty text")

-- A text must fit: 23 characters go into a StringA24, 24 are refused (never cut).
check_eq(qz.StringA24(string.rep("x", 23)).c_str(), string.rep("x", 23))
check_eq(qz.StringA24(string.rep("x", 24)), nil)
expect_exact_error("qz.StringA24: a text of 24 characters does not fit (at most 23).\n")
check_eq(qz.StringW28(string.rep("\208\175", 28)), nil)
expect_exact_error("qz.StringW28: a text of 28 characters does not fit (at most 27).\n")
check_eq(qz.StringA24(string.rep("x", 20)) + "abcd", nil)
expect_exact_error("qz.StringA24: a text of 24 characters does not fit (at most 23).\n")
check_eq(qz.StringA24(string.rep("x", 20)) + "abc" ~= nil, true)

-- The comparisons and operators that are not declared are Lua's own errors.
check(not pcall(function() return abc .. "x" end), "no __concat")
check(not pcall(function() return abc < abc end), "no __lt")
