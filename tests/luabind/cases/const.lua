-- Const objects run only const methods; a const method on a non-const object costs double.
local o = test.Over()
check_eq(o.K(), "K()", "the non-const overload wins on a non-const object")
check_eq(o.OnlyConst(), "OnlyConst", "a const method still runs on a non-const object")
local c = __const(test.Over())
check_eq(c.K(), "K() const")
check_eq(__get_typeex(c), "test.Over const owned")
check_eq(__get_typeex(__const(c, false)), "test.Over owned")

local t = test.ConstTracked()
check_eq(__get_typeex(t), "test.Tracked const")
check_eq(t.GetId(), 99)
check_eq(t.SetId(5), nil)
expect_exact_error("Can't match method to call 'test.Tracked.SetId const', candidates are:\n" ..
  "SetId(int)\nParameters are:\n* number\nCaused by: no one can be used.\n")
check_eq(test.BorrowTracked().GetId(), 99, "the refused call changed nothing")

t.id = 1
expect_exact_error("MetaOperatorNewIndex: can't assign a value to a member 'id' of a const object.\n")
local v = __const(test.Vec(1, 2))
v.X2 = 8
expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n")
check_eq(v.x, 1)
-- A property with no setter says so first, on a const object too.
v.Len = 3
expect_exact_error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n")

-- A const object does not pass for a non-const reference.
check_eq(test.TakeBase(__const(test.Derived())), nil)
expect_error("* custom class: const test.Derived")

-- A function read before the object became const follows the object's flag at call time.
local o2 = test.Over()
local k = o2.K
check_eq(k(), "K()")
__const(o2)
check_eq(k(), "K() const")
check_eq(o2.K, k, "the object keeps its bound functions")
