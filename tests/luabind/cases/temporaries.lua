-- A Lua string passed for a class parameter builds a temporary through a one-parameter
-- constructor (cost 3); the temporary is gone when the call returns.
check_eq(counter("Name.alive"), 0)
check_eq(test.NameLength("abcd"), 4)
check_eq(counter("Name.seenAlive"), 1, "the temporary lived during the call")
check_eq(counter("Name.alive"), 0, "and was freed after it")

-- Nothing is built when the choice fails.
check_eq(test.NameLength(1, 2), nil)
expect_error("Caused by: no one can be used.")
check_eq(counter("Name.alive"), 0)

-- An object of the class passes by itself (cost 1) and is not copied.
local n = test.Name("xyz")
check_eq(test.NameLength(n), 3)
check_eq(counter("Name.seenAlive"), 1)
