-- A class-typed data member is reached in place: assigning its fields changes the object.
local l = test.Line()
l.from.x = 5
check_eq(l.from.x, 5)
check_eq(__get_typeex(l.from), "test.Vec", "a view into the object, not owned")
l.from = test.Vec(1, 2)
check_eq(l.from.y, 2, "assigning the member copies the value in")
l.from.Scale(2)
check_eq(l.from.x, 2, "methods run on the member itself")
l.fixed = 4
expect_exact_error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n")
check_eq(l.fixed, 3)

-- Pointer members: nil reads as nil; a pointer to a constant object is never assigned.
check_eq(l.to, nil)
l.to = nil
expect_no_error()
l.anchor = nil
expect_exact_error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n")
l.anchor = l.from
expect_exact_error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n")
check_eq(l.anchor, nil)

-- Through a const reference the member is const too.
local c = test.ConstLine()
check_eq(__get_typeex(c.from), "test.Vec const")
c.from.x = 9
expect_exact_error("MetaOperatorNewIndex: can't assign a value to a member 'x' of a const object.\n")
check_eq(c.from.x, 0)
