-- A constructor served by a function of its own; it may refuse its arguments with a report.
check_eq(test.Id("short").Text(), "short")
check_eq(test.Id(nil).Text(), "")
check_eq(test.Id("far too long"), nil, "a refused call gives no value")
expect_exact_error("test.Id: 'far too long' is longer than 8.\n")

-- The same function serves the implicit conversion, and refuses there too.
local a = test.Id("ab")
check_eq((a + "cd").Text(), "abcd", "a Lua string on the right")
check_eq(("cd" + a).Text(), "cdab", "and on the left: both operands are parameters")
check_eq(__get_typeex(a + a), "test.Id owned")
check_eq(a + "far too long", nil)
expect_exact_error("test.Id: 'far too long' is longer than 8.\n")
check_eq(a + 5, nil)
expect_error("Can't match method to call 'test.Id.__add'")
check_eq(a.Text(), "ab", "the operands are unchanged")
