-- The text helpers of qe.
for _, c in ipairs({{"  Ann$  ", "AnnS"}, {"   ", ""}, {"a b", "a b"}}) do
  check_eq(tostring(qe.PrepareProfileName(c[1])), c[2], string.format("%q", c[1]))
end
check_eq(tostring(qe.ReplaceDollarByS("$$")), "SS")

-- Both overloads, by the arguments given; results are cut to what fits 1024 units.
check_eq(tostring(qe.StringFormat("<%s>", "a")), "<a>")
check_eq(tostring(qe.StringFormat("%d+%d", 2, 3)), "2+3")
check_eq(#tostring(qe.StringFormat(string.rep("x", 2000), "")), 1023)
check_eq(#tostring(qe.StringFormat("%s", string.rep("y", 1500))), 1023)
