local FV, FR = qz.misc.FloatVector, qz.misc.FloatRect
local m = qz.misc

local function vec(v) return v and (v.X .. "," .. v.Y) end
local function points(p)
  local t = {}
  for i = 0, 3 do t[#t + 1] = "(" .. vec(p.Point(i)) .. ")" end
  return table.concat(t, " ")
end

local p = m.Poly4FromRect(FR(0, 0, 2, 1))
check_eq(points(p), "(0,0) (2,0) (2,1) (0,1)")
check_eq(p.IsContains(1, 0.5), true)
check_eq(p.IsContains(2, 0.5), false, "a point on an edge is outside")
check_eq(((p + FV(1, 1)) - FV(1, 1)) == p, true)
check_eq(p + qz.misc.IntVector(1, 1) == m.Poly4FromRect(FR(1, 1, 2, 1)), true)

-- Equality within 0.001.
local near = m.Poly4(p)
near.Point(2).X = 2.0005
check_eq(near == p, true)
near.Point(2).X = 2.002
check_eq(near == p, false)

-- Intersection by containment either way, then by crossing edges.
local inner = m.Poly4FromRect(FR(0.5, 0.25, 0.5, 0.5))
check_eq(p.IsIntersects(inner), true)
check_eq(inner.IsIntersects(p), true)
check_eq(p.IsIntersects(m.Poly4FromRect(FR(1, -1, 0.5, 3))), true)
check_eq(p.IsIntersects(m.Poly4FromRect(FR(5, 5, 1, 1))), false)

-- Point indices above 3 are refused, never read or written outside the polygon.
check_eq(p.Point(4), nil)
expect_exact_error("qz.misc.Poly4: point index 4 is outside 0 to 3.\n")
check_eq(p.Point(-1), nil)
expect_exact_error("qz.misc.Poly4: point index 4294967295 is outside 0 to 3.\n")
check_eq(__get_typeex(__const(m.Poly4(p)).Point(0)), "qz.misc.FloatVector const")

-- Rotation and scaling about a point, through Poly4 *.
local rotated = m.Poly4FromPoints(FV(1, 0), FV(1, 0), FV(1, 0), FV(1, 0)) * m.MatrixRotation(math.pi / 2)
check_near(rotated.Point(0).X, 0)
check_near(rotated.Point(0).Y, 1)
local scaled = m.Poly4FromPoints(FV(1, 1), FV(2, 1), FV(1, 1), FV(1, 1)) * m.MatrixScale(2, 2, 1, 1)
check_eq(vec(scaled.Point(0)), "1,1")
check_eq(vec(scaled.Point(1)), "3,1")
check_eq(points(p * 2), "(0,0) (4,0) (4,2) (0,2)")
local s = m.Poly4(p)
s.Scale(2, 3)
check_eq(points(s), "(0,0) (4,0) (4,3) (0,3)")

-- Matrices: row vectors, Elem(row, col) is element row*3+col.
local t = m.MatrixTranslation(5, 7)
check_eq(t.Elem(2, 0), 5)
check_eq(t.Elem(2, 1), 7)
check_eq(t.Elem(3, 0), nil)
expect_exact_error("qz.misc.FloatMatrix: element (3, 0) is outside the 3 by 3 matrix.\n")
check_eq(m.FloatMatrix().Elem(1, 1), 1, "a new matrix is the identity")
check_eq(m.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9).Elem(1, 2), 6)
check_eq((t * m.MatrixTranslation(1, 1)).Elem(2, 0), 6)
check_eq((-t).Elem(2, 1), -7)
check_eq((t / 0).Elem(2, 0), math.huge)
check_eq(m.MatrixInvert(t).Elem(2, 1), -7)
check_eq(select("#", m.MatrixInvert(m.MatrixScale(0, 1))), 0, "a flattening matrix has no inverse")
expect_exact_error("qz.misc.MatrixInvert: the matrix has no inverse (its determinant is 0).\n")
check_eq(2 * t, nil)
expect_error("Can't match method to call 'qz.misc.FloatMatrix.__mul'")
check_eq(m.MatrixRotation(0, 1, 1).Elem(0, 0), 1)

-- Locations.
local loc = m.Location(m.Poly4FromRect(FR(0, 0, 2, 1)))
check_eq(vec(loc.Pos), "1,0.5")
check_eq(points(loc.Contour), "(-1,-0.5) (1,-0.5) (1,0.5) (-1,0.5)")
check_eq(points(loc.GetPoly()), "(0,0) (2,0) (2,1) (0,1)")
check_eq(loc.IsContains(FV(1, 0.5)), true)
loc.Scale(2, 2)
check_eq(vec(loc.Pos), "1,0.5")
check_eq(points(loc.Contour), "(-2,-1) (2,-1) (2,1) (-2,1)")
loc.Pos.X = 5
check_eq(loc.Pos.X, 5, "Pos refers into the Location")
loc.Angle = 1.5
check_near(loc.Angle, 1.5)
check_eq(vec(m.Location().Pos), "0,0")
check_eq(m.CalculateFloatVectorModule(FV(3, 4)), 5)
check_eq(vec(m.Poly4ConvertToAbsPos(p, FV(0.5, 0.5))), "1,0.5")
check_eq(vec(m.Poly4ConvertToLocalPos(p, FV(1, 0.5))), "0.5,0.5")

-- A reference into a Lua-owned polygon keeps the polygon alive and changes it.
local poly = m.Poly4FromRect(FR(0, 0, 1, 1))
local corner = m.Poly4FromRect(FR(0, 0, 1, 1)).Point(0)
collectgarbage("collect")
collectgarbage("collect")
corner.X = 1
check_eq(corner.X, 1)
local live = poly.Point(2)
live.X = 9
check_eq(poly.Point(2).X, 9)
