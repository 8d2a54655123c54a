-- Run first, before anything of the game is loaded: the sample keeps its saves.
function ShoudDisableSaves()
  return false
end
