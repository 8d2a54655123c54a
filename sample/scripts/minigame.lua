-- "Find three stars": a mini-game widget whose handlers live in the table `stars`. Each click is
-- tested against the stars' rectangles (their pictures are the widget's children "star1" to
-- "star3"); a star found stays found and its picture is hidden; when all three are found the
-- result is set and the game ends, which the mini-game window hears as "end_game".

stars = {}

local STARS = {
  {x = 60, y = 80, w = 64, h = 64},
  {x = 300, y = 260, w = 64, h = 64},
  {x = 460, y = 60, w = 64, h = 64},
}

local function Log(text)
  qz.diag.LogA("lua", qz.diag.LogInfo, text)
end

function stars.OnLoad(widget)
  widget.SetOnMouseDownScriptName("OnMouseDown")
  widget.SetOnPreferredSizeScriptName("PreferredSize")
  widget.SetGameResult(0)
  stars.found = {}
  stars.count = 0
end

function stars.PreferredSize(widget)
  return qz.misc.FloatVector(576, 476)
end

function stars.OnMouseDown(widget, pos, button, modifiers, pass)
  if pass then
    return false
  end
  for i, star in ipairs(STARS) do
    if not stars.found[i] and pos.X >= star.x and pos.X < star.x + star.w and pos.Y >= star.y and
        pos.Y < star.y + star.h then
      stars.found[i] = true
      stars.count = stars.count + 1
      -- A found star leaves the picture.
      local picture = widget.GetWidget("star" .. i, false)
      if picture then
        picture.AddFlags(qz.gui.CBaseWidget.FlagHidden)
      end
      Log("MiniGame: star " .. i .. " found")
      if stars.count == #STARS then
        widget.SetGameResult(1)
        widget.OnEndGame()
      end
      return true
    end
  end
  return false
end

-- The window ends with 1 when the game is won; its "Close" button and Escape leave it with 0, and
-- the box stays in the room for another try.
MiniGameWindow = {}

local KEY_ESC = 10014

function MiniGameWindow.OnChildAction(window, name, sender)
  if name == "end_game" then
    Log("MiniGame: won")
    window.EndModal(1)
  elseif name == "pressed" and sender and sender.GetId().c_str() == "close" then
    Log("MiniGame: closed")
    window.EndModal(0)
  end
end

function MiniGameWindow.OnKeyDown(window, key, modifiers, data, pass)
  if key == KEY_ESC then
    Log("MiniGame: left with escape")
    window.EndModal(0)
    return true
  end
  return window.SuperOnKeyDown(key, modifiers, data, pass)
end
