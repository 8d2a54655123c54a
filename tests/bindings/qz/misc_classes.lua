-- qz.misc's classes: string tables, local strings, the file watcher and the XML writer.
local notFound5 = 'String "$5" has not found!'

-- A table made in Lua holds no strings.
local t = qz.misc.CStringTable()
check_eq(t.GetString(5), notFound5)
check_eq(t.FormatByStringsID("a$5b").c_str(), "a" .. notFound5 .. "b")
check_eq(t.FormatByStringsID("$$10").c_str(), "$10")
check_eq(t.FormatByStringsID(std.wstring("x$5")).c_str(), "x" .. notFound5)
check_eq(t.FormatByStringsID(std.string("$5")).c_str(), notFound5)
check_eq(t.FormatByStringsID(nil).c_str(), "")
check_eq(t.GetStringLen("plain text"), 10)
-- More digits than an id holds: an id that is not found, never a wrapped one.
check_eq(t.FormatByStringsID("$4294967301").c_str(), 'String "$4294967301" has not found!')
check_eq(t.FormatByStringsID("$2147483647").c_str(), 'String "$2147483647" has not found!')
local long = string.rep("\208\175", 600)
check_eq(#t.GetString(-1), #'String "$-1" has not found!')

-- The loaded singleton, not owned by Lua.
local singleton = qz.misc.g_StringTable.Instance()
check_eq(__get_typeex(singleton), "qz.misc.CStringTable")
check_eq(__get_typeex(t), "qz.misc.CStringTable owned")

-- Local strings translate with the singleton.
check_eq(qz.misc.CLocalString().c_str(), "")
check_eq(qz.misc.CLocalString("plain").c_str(), "plain")
check_eq(qz.misc.CLocalString(qz.misc.CLocalString("copy")).c_str(), "copy")
check_eq(qz.misc.CLocalString(long).c_str(), long, "a text of any length")

-- A file watcher: the initial mark, reset, and the changed files as a table of strings.
local path = os.tmpname()
local w = qz.misc.CFileWatcher(false, 1000)
check_eq(w.WatchFile(path, true), true)
check_eq(w.IsFilesChanged(), true)
local changed = w.GetChangedFiles()
check_eq(type(changed), "table")
check_eq(#changed, 1) check_eq(changed[1], path)
w.ResetChanges()
check_eq(w.IsFilesChanged(), false)
check_eq(#w.GetChangedFiles(), 0)
w.ClearWatches(true)
w = nil
collectgarbage("collect")
os.remove(path)

-- The XML writer: the exact text, a flush that writes its end once.
local file = os.tmpname()
local function saved(writer)
  writer.SaveToFile(file)
  local f = io.open(file, "rb") local s = f:read("*a") f:close()
  return s
end
local x = qz.misc.CXmlWriter()
local a = qz.misc.CXmlElement(x, "a")
local b = qz.misc.CXmlElement(a, "b")
b.Flush() a.Flush() a.Flush() b.Flush()
check_eq(saved(x), '<?xml version="1.0" encoding="UTF-8"?>\n<a >\n<b />\n</a>\n')

x = qz.misc.CXmlWriter(false)
a = qz.misc.CXmlElement(x, "a")
a.Attr("k", "v")
a.Attr("q", 'say "hi" <now> & &amp; &#38; &#x26; &name; \1\t')
a.Flush()
x.Write("tail", -1)
x.Write("abc", 2)
x.Write("xy", 100)
x.Write("& <\208\175>")
check_eq(saved(x), '<a k="v" q="say &quot;hi&quot; &lt;now> &amp; &amp; &#38; &#x26; &name; &#x01;\t" />\n' ..
                   'tailabxy&amp; &lt;\208\175&gt;')
check_eq(__get_typeex(qz.misc.CXmlWriter(true, false)), "qz.misc.CXmlWriter owned")
x = qz.misc.CXmlWriter(false)
check_eq(saved(x), "", "an empty writer makes an empty file")

-- An element outlives its writer's last reference: its late close writes into a live writer.
local orphan = qz.misc.CXmlElement(qz.misc.CXmlWriter(), "late")
collectgarbage("collect")
orphan.Attr("still", "here")
orphan = nil
collectgarbage("collect")
os.remove(file)
