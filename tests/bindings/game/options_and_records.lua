-- Options and the high-score table as the main state's scripts use them. This file runs before
-- any other touches the table: it is empty until the first Clear.
local records = game.g_RecordTable.Instance()
check(records.GetRecords().IsEnd(), "empty before Clear")
local early = game.CProfile()
early.SetName("Early")
check_eq(records.AddRecord(early, 1000), -1, "no entry before Clear")
check(records.GetRecords().IsEnd())

-- The high-score table: empty until Clear, ten default entries after, 1-based positions.
local player = game.CProfile()
player.SetName("R")
player.SetGameGUID("game-R")
records.Clear()
check_eq(records.GetLastRecordPos(), -1)
check_eq(records.AddRecord(player, 0), -1)
check_eq(records.AddRecord(player, 1), 1)
check_eq(records.GetLastRecordPos(), 1)
local walked, it = 0, records.GetRecords()
while not it.IsEnd() do
  walked = walked + 1
  it.Next()
end
check_eq(walked, 10)
local first = records.GetRecords()
local entry = first.Get()
check_eq(tostring(entry.Name), "R")
check_eq(entry.Score, 1)
entry.Name = "Zed"
check_eq(tostring(records.GetRecords().Get().Name), "Zed")
-- A change of the table ends older iterators; their entries may be gone.
check_eq(records.AddRecord(player, 7), 1)
check(first.IsEnd())
first.Get()
expect_error("its table has changed")
local entry_name = entry.Name
records.Clear()
local _ = entry.Score
expect_error("has been deleted by the program")
entry_name.size()
expect_error("has been deleted by the program")

-- Positions count from 1: the new record is reached after position - 1 steps.
local function record_at(steps)
  local walk = game.g_RecordTable.Instance().GetRecords()
  for _ = 1, steps do walk.Next() end
  return walk.Get()
end
for i, score in ipairs({50, 40, 30}) do
  local p = game.CProfile()
  p.SetName("P" .. i)
  p.SetGameGUID("game-P" .. i)
  check_eq(records.AddRecord(p, score), i)
end
local fourth = game.CProfile()
fourth.SetName("Mid")
fourth.SetGameGUID("game-Mid")
local pos = records.AddRecord(fourth, 35)
check_eq(pos, 3)
check_eq(records.GetLastRecordPos(), pos)
check_eq(tostring(record_at(pos - 1).Name), "Mid")
check_eq(record_at(pos - 1).Score, 35)
check_eq(tostring(record_at(pos).Name), "P3", "position steps reach the record after it")

-- An iterator outlives the script's table value (the table is the program's).
local walk = game.g_RecordTable.Instance().GetRecords()
records = nil
collectgarbage()
local count = 0
while not walk.IsEnd() do
  count = count + 1
  walk.Next()
end
check_eq(count, 10)
walk = nil
collectgarbage()
game.g_RecordTable.Instance().Save()
