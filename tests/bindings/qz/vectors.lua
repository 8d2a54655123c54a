local FV, IV = qz.misc.FloatVector, qz.misc.IntVector
local FR, IR, SR = qz.misc.FloatRect, qz.misc.IntRect, qz.misc.ShortRect

local function vec(v) return v and (v.X .. "," .. v.Y) end
local function rect(r) return r and (r.X .. "," .. r.Y .. "," .. r.Width .. "," .. r.Height) end

-- Truncation toward zero, and the mixed operators' rules.
check_eq(vec(IV(1.9, -1.9)), "1,-1")
check_eq(vec(IV(FV(2.5, -2.5))), "2,-2")
check_eq(vec(IV(1, 1) + FV(0.5, -0.5)), "1,0", "the float sum, truncated")
check_eq(vec(IV(1, 1) - FV(0.5, -0.5)), "1,1", "the float operand truncated first")
check_eq(vec(FV(1, 2) + IV(1, 1)), "2,3")
check_eq(vec(FV(1, 2) - IV(1, 1)), "0,1")
check_eq(vec(-FV(1, -2)), "-1,2")
check_eq(vec(FV(1, 2) * 2), "2,4")
check_eq(vec(FV(1, 2) / 0), "inf,inf", "floating division")
check_eq(vec(IV(3, 5) * 2.9), "6,10", "the factor truncated first")
check_eq(vec(IV(7, -7) / 2), "3,-3")
check_eq(FV(3, 4).ModSqr(), 25)
check_eq(FV(1, 2).Dot(IV(3, 4)), 11)
check_eq(IV(1, 2).Dot(FV(0.5, 0.5)), 1)
check_eq(FV(1, 2) == FV(1, 2), true)
check_eq(FV(1, 1) == IV(1, 1), false, "two classes never meet in ==")
check_eq(vec(FV(1, 0) * qz.misc.MatrixTranslation(2, 3)), "3,3")

-- Integers wrap at 32 bits.
check_eq(vec(IV(2147483647, 0) + IV(1, 0)), "-2147483648,0")
check_eq(vec(-IV(-2147483648, 0)), "-2147483648,0")
check_eq(IV(65536, 0).ModSqr(), 0)

-- A number on the left has no operator; the vector on the left works.
check_eq(2 * FV(1, 1), nil)
expect_error("Can't match method to call 'qz.misc.FloatVector.__mul'")

-- Integer division by 0 and of the lowest value by -1 are refused.
check_eq(IV(1, 2) / 0, nil)
expect_exact_error("qz.misc.IntVector: can't divide (1, 2) by 0.\n")
check_eq(IV(-2147483648, 1) / -1, nil)
expect_exact_error("qz.misc.IntVector: can't divide (-2147483648, 1) by -1.\n")

-- Rectangles.
check_eq(SR(0, 0, 70000, 1).Width, 4464, "kept to 16 bits")
local a, touching, apart = IR(0, 0, 10, 10), IR(10, 0, 5, 5), IR(20, 20, 5, 5)
check_eq(a.IsIntersects(touching), false)
check_eq(rect(a.GetIntersection(touching)), "10,0,0,5", "zero width at the shared edge")
check_eq(rect(a.GetIntersection(apart)), "0,0,0,0")
check_eq(rect(a.GetUnion(IR(0, 0, 0, 0))), "0,0,10,10")
check_eq(rect(IR(5, 5, 1, 1).GetUnion(IR(0, 0, 0, 0))), "0,0,6,6", "a zero rectangle counts as (0, 0)")
check_eq(a.IsContains(a), true)
check_eq(a.IsContains(10, 5), false)
check_eq(a.IsContains(0, 0), true)
check_eq(IR(0, 0, 0, 5).IsContains(0, 1), false, "zero width contains nothing")
check_eq(rect(FR(FV(3, 4), FV(1, 1))), rect(FR(FV(1, 1), FV(3, 4))))
check_eq(rect(IR(FR(1.9, -1.9, 2.5, 2.5))), "1,-1,2,2")
check_eq(rect(SR(IR(65537, 0, 1, 1))), "1,0,1,1")
check_eq(rect(FR(IR(1, 2, 3, 4))), "1,2,3,4")
check_eq(FR(0, 0, 1, 1) == FR(0, 0, 1, 1), true)
check_eq(rect(SR(30000, 0, 30000, 1).GetIntersection(SR(30000, 0, 30000, 1))), "0,0,0,0",
         "a 16-bit right edge wraps below the left edge")
check_eq(SR(30000, 0, 30000, 1).IsContains(50000, 0), false, "the point is kept to 16 bits")
check_eq(SR(30000, 0, 30000, 1).IsContains(32767, 0), true, "edges compared in 32 bits")
check_eq(rect(IR(2147483647, 0, 1, 1).GetUnion(IR(0, 0, 1, 1))), "0,0,1,1", "a 32-bit right edge wraps to the lowest value")

-- A FloatRect converts implicitly where an IntRect is expected; a vector does not.
check_eq(a.IsIntersects(FR(5, 5, 1, 1)), true)
check_eq(a.IsIntersects(FV(1, 1)), nil)
expect_error("Can't match method to call 'qz.misc.IntRect.IsIntersects'")

-- ShortRect's two-point constructor needs a class scripts can't make.
check_eq(SR(1, 2), nil)
expect_exact_error("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for 'qz::misc::Vector<short>'.")
expect_error("Can't match constructor to create qz.misc.ShortRect")
