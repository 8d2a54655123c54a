local g, m = qz.graphics, qz.misc
local Color, FR, IR = g.Color, m.FloatRect, m.IntRect
local white = Color()

-- Text: nothing for a nil font or an empty text; the seventh argument changes nothing.
renderer.RenderString(nil, "AB", 10, 10, 2, 2, 0, white, Color(0))
check_eq(drawn_vertices(), 0, "nil font")
renderer.RenderString(font, "", 10, 10, 2, 2, 0, white, Color(0))
check_eq(drawn_vertices(), 0, "empty text")
renderer.RenderString(font, "A", 10, 10, 2, 2, 0, white, Color(0))
local perGlyph = drawn_vertices()
check(perGlyph > 0, "a glyph is drawn")
renderer.RenderString(font, "AB", 10, 10, 2, 2, 0, white, Color(0))
local two = drawn_vertices()
renderer.RenderString(font, "AB", 10, 10, 2, 2, 77.5, white, Color(0))
check_eq(drawn_vertices(), two, "the seventh argument")

-- Positions far beyond any window are held, never converted out of range.
for _, far in ipairs({1e30, -1e30, 0 / 0, 2 ^ 31, -2 ^ 31}) do
  renderer.RenderString(font, "AB", far, far, 0, 1, 0, white, Color(0))
end
drawn_vertices()

-- Length 0 draws the whole text, a length beyond it is capped, and no selection is drawn.
renderer.RenderText(font, "ABC", IR(0, 0, 200, 50), 0, 0, white, Color(0))
local whole = drawn_vertices()
check_eq(whole, 3 * perGlyph)
renderer.RenderText(font, "ABC", IR(0, 0, 200, 50), 0, 1000, white, Color(0))
check_eq(drawn_vertices(), whole, "length beyond the text")
renderer.RenderText(font, "ABC", IR(0, 0, 200, 50), 0, 2, white, Color(0))
check_eq(drawn_vertices(), 2 * perGlyph)

-- Texts of any length.
local long = string.rep("A", 2000)
check_eq(font.GetStringWidth(long), 2000 * font.GetStringWidth("A"))
renderer.RenderString(font, long, 0, 0, 2, 2, 0, white, Color(0))
check_eq(drawn_vertices(), 2000 * perGlyph)
renderer.RenderText(font, long, IR(0, 0, 100000, 50), 1, 0, white, Color(0))
check_eq(drawn_vertices(), 2000 * perGlyph)

-- The font's metrics; its texture cannot be assigned.
check_eq(font.PixHeight, 12)
check(font.Texture ~= nil)
font.Texture = nil
expect_exact_error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n")
check(font.Texture ~= nil)
local lineSpacing = font.LineSpacing
font.LineSpacing = lineSpacing + 3
check_eq(font.LineSpacing, lineSpacing + 3)
font.LineSpacing = lineSpacing

-- Draws with a nil texture or a transparent colour draw nothing.
renderer.RenderTexture(nil, 0, 0, 0, white)
renderer.RenderFilledPoly4(m.Poly4FromRect(FR(0, 0, 10, 10)), Color(0, 255, 255, 255))
check_eq(drawn_vertices(), 0)
renderer.RenderFilledPoly4(m.Poly4FromRect(FR(0, 0, 10, 10)), white)
renderer.RenderLine(m.FloatVector(0, 0), m.FloatVector(5, 5), white)
renderer.RenderRect(FR(0, 0, 10, 10), white)
check(drawn_vertices() > 0)

-- The current colour: a const reference, changed only through SetColor and the state stack.
local current = renderer.GetColor()
check_eq(__get_typeex(current), "qz.graphics.Color const")
current.Red = 5
expect_exact_error("MetaOperatorNewIndex: can't assign a value to a member 'Red' of a const object.\n")
check_eq(renderer.GetColor().Red, 255)
renderer.PushState()
renderer.SetColor(Color(1, 2, 3))
check_eq(renderer.GetColor().Red, 1)
renderer.SetBlendMode(g.BlendAdditive)
renderer.SetBlendMode(7)
expect_exact_error("qz.graphics.CRenderer.SetBlendMode: 7 is not a blend mode.\n")
renderer.PopState()
check_eq(renderer.GetColor().Red, 255)

-- Unbalanced stacks from a script: a pop of the base entry and pushes past the limit are refused
-- with a log line each.
local function count(text, what)
  local n = 0
  for _ in string.gmatch(text, what) do n = n + 1 end
  return n
end
local before = log_text()
renderer.PopState()
check_eq(renderer.GetColor().Red, 255)
check(count(log_text(), "stack pop refused") > count(before, "stack pop refused"), "the pop is logged")
before = log_text()
for i = 1, 40 do
  renderer.PushState()
  renderer.SetColor(Color(i, 0, 0))
end
check(count(log_text(), "stack push refused") > count(before, "stack push refused"), "pushes past the limit")
for i = 1, 40 do renderer.PopState() end
check_eq(renderer.GetColor().Red, 255, "back at the base entry")
renderer.ApplyMatrix(m.MatrixTranslation(0, 0))
check_eq(renderer.GetMatrix().Elem(0, 0), 1)

-- Window facts and display modes.
renderer.SetSourceResolution(640, 480)
check_eq(renderer.GetSourceResolution().X, 640)
check_eq(renderer.GetScale().X, renderer.GetScale().X)
check_eq(renderer.GetActiveRect().Width >= 0, true)
check_eq(type(renderer.Is32BPP()), "boolean")
check_eq(renderer.IsFullscreen(), false)
check_eq(modes.empty(), false)
local first = modes.begin().value
check_eq(first.Width .. "x" .. first.Height, "800x600")
check_eq(first.Bpp32, true)
first.Bpp32 = false
check_eq(modes.begin().value.Bpp32, false)
local function list(l)
  local out, it = {}, l.begin()
  while not (it == l._end()) do
    local r = it.value
    out[#out + 1] = r.Width .. "x" .. r.Height
    it.inc()
  end
  return table.concat(out, " ")
end
local fresh = g.CRenderer.ResolutionsT()
check_eq(fresh.empty(), true)
renderer.GetAvailableResolutions(fresh)
check_eq(fresh.empty(), false, "the recording device offers modes")
local last = modes.begin()
for i = 1, 199 do last.inc() end
last = last.value
check_eq(last.Width, 640)
renderer.GetAvailableResolutions(modes)
check_eq(list(modes), list(fresh), "the list holds the renderer's modes only")
check_eq(last.Width, nil, "a mode the list no longer holds")
expect_exact_error("Can't use qz.graphics.Resolution: the object has been deleted by the program.\n")
check_eq(first.Width .. "x" .. first.Height, list(fresh):match("^(%S+)"), "the first node is reused")
