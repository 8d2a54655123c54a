-- qz.misc's free functions, the global text functions and std's math.
local function fmt(...) return FormatString(...).c_str() end

-- FormatString: typed arguments, C conversions, the 32767-unit cut.
check_eq(fmt(_T("%s and %s"), _T("a"), _T("b")), "a and b")
check_eq(fmt(_T("%d%%"), 50), "50%")
check_eq(fmt(_T("%03d"), 7), "007")
check_eq(__get_typeex(FormatString(_T("%d"), 1)), "std.wstring owned")
check_eq(fmt(_T("%5d|%-5d|%+d"), 42, -42), "   42|-42  |", "two arguments: the third conversion has none")
check_eq(fmt(_T("%x %X"), 255, 255), "ff FF")
check_eq(fmt(_T("%o %u"), 255, -1), "377 4294967295")
check_eq(fmt(_T("%#x %#o"), 255, 8), "0xff 010")
check_eq(fmt(_T("%.3d|% d"), 7, 1), "007| 1")
check_eq(fmt(_T("%c%c"), 72, 105), "Hi")
check_eq(fmt(_T("[%5s|%-4s]"), _T("ab"), _T("cd")), "[   ab|cd  ]")
check_eq(fmt(_T("%.2s"), _T("abcdef")), "ab")
check_eq(fmt(_T("%*d"), 5, 7), "    7")
check_eq(fmt(_T("%-3d|"), 1, 0), "1  |")
check_eq(fmt(_T("%s=%d"), _T("n"), 3), "n=3")
check_eq(fmt(_T("%d:%s"), 3, _T("n")), "3:n")
check_eq(fmt(_T("%s %s %s"), _T("a"), _T("b")), "a b ", "a third conversion without an argument writes nothing")
check_eq(fmt(_T("%s|%d"), 1, 2), "|2", "a text conversion for a number writes nothing")
check_eq(fmt(_T("%n%p%e|%s"), _T("a"), _T("b")), "|", "no argument is ever written through or read as another kind")
check_eq(FormatString(_T("100%")), nil) -- no one-argument overload
expect_error("FormatString")
-- A Lua string never matches an integer: "7" reaches the (wide, wide) overload, and %d writes nothing.
check_eq(fmt("%d", "7"), "")
local long = string.rep("x", 40000)
check_eq(#fmt(_T("%s"), _T(long)), 32767)
check_eq(fmt(_T("%s"), _T("\208\175")), "\208\175")

-- _T and T_.
check_eq(__get_typeex(_T("a")), "std.wstring owned")
check_eq(_T(std.string("\208\175b")).c_str(), "\208\175b")
check_eq(_T(std.wstring("c")).c_str(), "c")
check_eq(T_(_T("\208\175b")).c_str(), "\208\175b")
check_eq(__get_typeex(T_(std.string("x"))), "std.string owned")
check_eq(T_("x"), nil)
expect_error("T_")

-- StringCompare: a before b, or equal.
for _, c in ipairs({{"abc", "abd", true}, {"abc", "abc", true}, {"abd", "abc", false}, {"ab", "abc", true},
                    {"", "", true}, {"b", "", false}}) do
  check_eq(qz.misc.StringCompare(c[1], c[2]), c[3], c[1] .. " vs " .. c[2])
end

-- Bitwise functions on 32 bits.
check_eq(qz.misc.BitwiseAnd(6, 3), 2)
check_eq(qz.misc.BitwiseOr(6, 3), 7)
check_eq(qz.misc.BitwiseXor(6, 3), 5)
check_eq(qz.misc.BitwiseAnd(-1, 255), 255)
check_eq(qz.misc.BitwiseOr(-2147483648, 1), -2147483647)

-- Geometry.
local V = qz.misc.FloatVector
local out = V(9, 9)
check_eq(qz.misc.GetLinesIntersect(V(0, 0), V(1, 1), V(0, 1), V(1, 2), out), false)
check_eq(out.X, 9) check_eq(out.Y, 9)
check_eq(qz.misc.GetLinesIntersect(V(0, 0), V(2, 2), V(0, 2), V(2, 0), out), true)
check_near(out.X, 1) check_near(out.Y, 1)
local pair = qz.misc.GetAngle(V(0, 0), V(1, 0), V(0, 1))
check_eq(__get_typeex(pair), "qz.misc.BoolFloatPair owned")
check_eq(pair.first, true) check_near(pair.second, -math.pi / 2)
pair = qz.misc.GetAngle(V(0, 0), V(0, 1), V(1, 0))
check_eq(pair.first, true) check_near(pair.second, math.pi / 2)
pair = qz.misc.GetAngle(V(3, 4), V(3, 4), V(1, 0))
check_eq(pair.first, false) check_eq(pair.second, 0)
local fresh = qz.misc.BoolFloatPair()
check_eq(fresh.first, false) check_eq(fresh.second, 0)
fresh.first = true fresh.second = 1.5
check_eq(fresh.first, true) check_eq(fresh.second, 1.5)
local b0 = qz.misc.GetBezierPos(V(1, 2), V(7, 8), V(3, 3), V(5, 5), 0)
local b1 = qz.misc.GetBezierPos(V(1, 2), V(7, 8), V(3, 3), V(5, 5), 1)
check_near(b0.X, 1) check_near(b0.Y, 2) check_near(b1.X, 7) check_near(b1.Y, 8)
local foot = qz.misc.GetOrthogonalPos(V(0, 0), V(2, 2), V(2, 0))
check_near(foot.X, 1) check_near(foot.Y, 1)
foot = qz.misc.GetOrthogonalPos(V(1, 0), V(1, 5), V(4, 3))
check_near(foot.X, 1) check_near(foot.Y, 3)
check_near(qz.misc.CalculateFloatVectorModule(V(3, 4)), 5)

-- std's math.
check_eq(std.abs(-2.5), 2.5)
std.srand(1)
check_eq(std.rand(), 41)
check_eq(std.rand(), 18467)
check_eq(std.atof("  -1.5e2xyz"), -150)
check_eq(std.atof("0x10"), 16)
check_eq(std.atof("abc"), 0)
check_eq(std.floor(-1.5), -2) check_eq(std.ceil(-1.5), -1)
check_eq(std.pow(2, 10), 1024) check_eq(std.sqrt(16), 4)
check_near(std.atan2(1, 1), math.pi / 4)
check_near(std.cos(0) + std.sin(0) + std.tan(0), 1)
check_near(std.acos(1) + std.asin(0) + std.atan(0), 0)
check_near(std.cosh(0) + std.sinh(0) + std.tanh(0), 1)
check_near(std.exp(0) + std.log(1) + std.log10(100), 3)

-- Files and folders (in a temporary file of the system's own).
local path = os.tmpname()
local f = io.open(path, "wb") f:write("abc") f:close()
check_eq(qz.misc.CalcFileCRC(path), -899311408)
check_eq(qz.misc.CheckExistPath(path), true)
f = io.open(path, "wb") f:close()
check_eq(qz.misc.CalcFileCRC(path), -1, "an empty file")
os.remove(path)
check_eq(qz.misc.CalcFileCRC(path), -1, "a missing file")
check_eq(qz.misc.CheckExistPath(path), false)
check_eq(qz.misc.AppendPath("a", "b").c_str(), "a/b")
check_eq(qz.misc.AppendPath("a\\", "b").c_str(), "a/b")
check_eq(qz.misc.AppendPath("a/", "\\b").c_str(), "a/b")
local here = qz.misc.GetCurrentDirectory().c_str()
check(#here > 0, "the current folder")
qz.misc.SetCurrentDirectory(nil)
qz.misc.SetCurrentDirectory("/no/such/folder/at/all")
check_eq(qz.misc.GetCurrentDirectory().c_str(), here)
qz.misc.SetNamedFullAccess(here, true)

-- Compress and Uncompress round-trip; a damaged input leaves no target behind.
local src, gz, back = os.tmpname(), os.tmpname(), os.tmpname()
os.remove(gz) os.remove(back)
local text = {}
for i = 1, 2000 do text[i] = tostring(i * 7919 % 1000) end
text = table.concat(text, ",")
f = io.open(src, "wb") f:write(text) f:close()
check_eq(qz.misc.Compress(src, gz), true)
check_eq(qz.misc.Uncompress(gz, back), true)
f = io.open(back, "rb") check_eq(f:read("*a"), text) f:close()
os.remove(back)
f = io.open(gz, "rb") local packed = f:read("*a") f:close()
f = io.open(gz, "wb") f:write(packed:sub(1, math.floor(#packed / 2))) f:close()
check_eq(qz.misc.Uncompress(gz, back), false, "a truncated gzip file")
check_eq(io.open(back, "rb"), nil, "no partial target")
local corrupt = packed:sub(1, 12) .. string.rep("\255", 40) .. packed:sub(53)
f = io.open(gz, "wb") f:write(corrupt) f:close()
check_eq(qz.misc.Uncompress(gz, back), false, "a corrupt gzip file")
check_eq(io.open(back, "rb"), nil, "no partial target")
check_eq(qz.misc.Compress(src .. ".missing", back), false)
os.remove(src) os.remove(gz)
