-- Member access errors, operators, casts, class constants and C++ exceptions.
local v = test.Vec(3, 4)
check_eq(v.Length(), 5)
check_eq(v.Len, 5, "getter property")
v.X2 = 10
check_eq(v.x, 5, "setter property")

check_eq(v.nope, nil)
expect_exact_error("MetaOperatorIndex: error - unknown symbol nope.\n")
v.nope = 1
expect_exact_error("MetaOperatorIndex: error - unknown symbol nope.\n")
check_eq(v[1], nil)
expect_exact_error("MetaOperatorIndex: panic - currently supports only string indexes.\n")
v[1] = 2
expect_exact_error("MetaOperatorNewIndex: panic - currently supports only string indexes.\n")
v.x = "str"
expect_exact_error("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n")
v.Len = 3
expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n")
v.X2 = "a"
expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n* string\n")
v.Length = 1
expect_error("unknown symbol Length")

-- Operators: the object must be the left operand.
local w = v * 2
check_eq(w.x, 10)
check_eq((2 * v), nil)
expect_error("Can't match method to call 'test.Vec.__mul'")
check_eq((-v).x, -5)
check_eq((v + test.Vec(1, 1)).y, 5)
check(v == test.Vec(5, 4), "__eq with the same class")
check(test.Vec(0, 0) ~= test.Tracked(0), "different classes are never equal, no call")
check_eq(tostring(test.Vec(1, 2)), "(1, 2)")
local ok = pcall(function() return v .. "x" end)
check(not ok, "no __concat declared: Lua's own error")

-- Class constants: in the class table, through objects, inherited into derived tables.
check_eq(test.Vec.Dims, 2)
check_eq(v.Dims, 2)
check_eq(test.Vec.AllBits, -1)
check_eq(test.Derived.BaseFlag, 4)
check_eq(test.Derived.DerivedFlag, 8)
check_eq(test.Vec.__MLUABIND_LUANAMESPACEDESCRIPTIONTAG, "test.Vec")
check_eq(test.Answer, 42)

-- Inheritance and casts.
local d = test.Derived()
check_eq(d.Who(), "Derived")
check_eq(d.baseField, 7)
check_eq(test.TakeBase(d), "Derived", "a derived object passes for its base")
local b = test.DerivedAsBase()
check_eq(__get_type(b), "test.Base")
check_eq(b.OnlyDerived, nil)
expect_error("unknown symbol OnlyDerived")
local asDerived = __cast(b, "test.Derived")
check_eq(asDerived.OnlyDerived(), "OnlyDerived")
check_eq(__get_typeex(asDerived), "test.Derived")
check_eq(__cast(b, test.Derived).OnlyDerived(), "OnlyDerived")
check_eq(__cast(test.Derived(), "test.Base").Who(), "Derived")
check_eq(__cast(test.Vec(), "test.Derived"), nil)
check_eq(__cast(), nil)
expect_exact_error("LuaCast: missings parameters")
check_eq(__cast(b, 5), nil)
expect_exact_error("LuaCast: can't retreive target type name")
check_eq(__cast(b, "test.Nope"), nil)
expect_exact_error("LuaCast: can't target generic class for test.Nope")
check_eq(__cast_unsafe(b, "test.Nope"), nil)
check_eq(__cast_unsafe(), nil)
expect_exact_error("LuaCastUnsafe: missings parameters")
check_eq(__get_type(1), "number")
check_eq(__get_type(), "nil")
check_eq(__get_rtti_type(d), "kitfix::Derived")

-- A C++ exception arrives as a Lua error carrying its text.
local th = test.Thrower()
local ok2, msg = pcall(function() th.Throw() end)
check(not ok2, "the throw became a Lua error")
check(msg and string.find(msg, "boom from C++", 1, true), "with the exception's text: " .. tostring(msg))
local ok3, msg3 = pcall(function() return th.Bad end)
check(not ok3 and string.find(msg3, "getter failed", 1, true), "getter exceptions too")
check_eq(th.Throw ~= nil, true, "the state goes on")

-- Enumeration constants, scoped ones included.
check_eq(test.Derived.Scoped, 5)
