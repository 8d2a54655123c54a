-- The game's clip helpers as the scripts call them, on the clips of the store: "steps" (two text
-- objects "label", an image "picture", phrase marks at 0, 1000 and 3000) and "plain".
local clip = qz.misc.anim.CClip()
clip.Load("steps")
check_eq(game.misc.ReplaceTextInClipW(clip, "label", "new"), true, "both text objects of the id")
check_eq(game.misc.ReplaceTextInClipW(clip, "picture", "new"), false, "only an image has that id")
check_eq(game.misc.ReplaceTextInClipW(clip, "nothing", "new"), false)

-- {time, next phrase, previous phrase}
local phrases = {{1500, 3000, 0}, {500, 1000, -1}, {3500, -1, -1}, {0, 1000, -1}}
for _, c in ipairs(phrases) do
  clip.SetTime(c[1])
  check_eq(game.GetNextClipPhraseTime(clip, false), c[2], "next at " .. c[1])
  check_eq(game.GetNextClipPhraseTime(clip, true), c[3], "previous at " .. c[1])
end

local plain = qz.misc.anim.CClip()
plain.Load("plain")
check_eq(game.GetNextClipPhraseTime(plain, false), -1, 'no "__show_steps_object"')
