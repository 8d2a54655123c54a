-- __cast_unsafe is the checked conversion of __cast, for bound values only: an address is never
-- read as a class it is not of.
local b = test.DerivedAsBase()
check_eq(__cast_unsafe(b, "test.Derived").OnlyDerived(), "OnlyDerived")
check_eq(__get_typeex(__cast_unsafe(__const(test.Derived()), "test.Base")), "test.Base const")
check_eq(__cast_unsafe(test.Vec(1, 2), "test.Derived"), nil, "a value of another class gives nil")
check_eq(__cast_unsafe(test.Derived(), "test.Vec"), nil)
check_eq(__cast_unsafe(raw_pointer(), "test.Vec"), nil, "a raw address is refused")
expect_exact_error("LuaCastUnsafe: missings parameters")
check_eq(__cast_unsafe(raw_pointer(), "test.Nope"), nil)
expect_exact_error("LuaCastUnsafe: missings parameters")

-- same(): one object whatever class it is seen as.
local d = test.Derived()
check(same(d, __cast(d, "test.Base")))
check(not same(d, test.Derived()))
local p = test.WidgetPtrT(test.Widget())
check(same(p, p.get()) and same(p.get(), p))
