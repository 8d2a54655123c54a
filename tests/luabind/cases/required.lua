-- Required parameters: nil, and a value holding no object, make the candidate unusable.
check_eq(test.TextLength("abc"), 3)
check_eq(test.TextLength(nil), nil, "nil for a required text runs nothing")
expect_error("Caused by: no one can be used.")

local shelf = test.Shelf()
local w = test.Widget()
w.SetValue(4)
shelf.Add(w)
check_eq(shelf.Sum(w), 5)
for _, bad in ipairs({{"nil", nil}, {"empty pointer", test.WidgetPtrT(nil)}}) do
  check_eq(shelf.Sum(bad[2]), nil, bad[1])
  expect_error("Can't match method to call 'test.Shelf.Sum', candidates are:\nSum(test.Widget*) const\n")
  shelf.Add(bad[2])
  expect_error("Caused by: no one can be used.")
end
local count = 0
local it = shelf.GetItems()
while not it.IsEnd() do count = count + 1; it.Next() end
check_eq(count, 1, "nothing empty was added")

-- An implicit construction obeys its constructor's required parameter: no temporary from nil.
check_eq(test.LabelLength("four"), 4)
check_eq(test.LabelLength(nil), nil)
expect_error("Caused by: no one can be used.")
check_eq(test.Label(nil), nil)
expect_exact_error("Can't match constructor to create test.Label, candidates are:\ntest.Label(const char*)\nParameters are:\n* lua type: nil\nCaused by: no one can be used.")
