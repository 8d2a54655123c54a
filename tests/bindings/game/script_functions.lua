-- The game's helpers as the scripts call them.
local names = {{"", false}, {"   ", false}, {"\t", true}, {" a", true}}
for _, c in ipairs(names) do
  check_eq(game.IsValidProfileName(c[1]), c[2], string.format("%q", c[1]))
end

-- The music manager is one object; unknown groups change nothing for a script.
local tracks = game.g_TrackManager.Instance()
check(tracks ~= nil)
check_eq(__get_type(tracks), "game.CTrackManager")
tracks.SetActiveGroup("no such group")
tracks.ReplayGroup("no such group")
tracks.InitTracks()
