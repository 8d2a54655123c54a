-- The collector at every allocation while the level's values are made, wrapped, shared and
-- dropped: a level from the quest data, quests, clones, box items, scene and mini-game widgets.
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1000)
qe.g_QuestData.Instance().Load()
local loaded = qe.CLevelPtrT(qe.g_QuestData.Instance().CreateLevel("L1"))
check_eq(loaded.EnumScenes(), 2)
local window = qz.gui.CWindowPtrT(qz.gui.CWindow())
for round = 1, 30 do
  local quest = qe.CQuest()
  quest.InsertLevel(loaded, nil)
  quest.InsertLevel(qe.CLevelPtrT(loaded.Clone()), loaded)
  local copy = qe.CQuest(quest)
  quest = nil
  check_eq(copy.EnumLevels(), 2)
  loaded.Clone()
  local box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  local room = loaded.GetSceneById("first")
  local cup = room and room.FindObjectById("cup", false, false)
  if cup then box.InsertObject(cup, nil) end
  box.InsertObject(qe.CImageObject(), nil)
  local item = box.GetObject(0)
  local own = qe.BoxItem(qe.CImageObject(), nil)
  local widget = qe.CSceneWidgetPtrT(qe.CSceneWidget())
  widget.SetScene(room)
  window.AddWidget(widget)
  local boxes = qe.CObjectsBoxWidgetPtrT(qe.CObjectsBoxWidget())
  boxes.SetObjectsBox(box)
  window.AddWidget(boxes)
  local game = qzminigames.CMiniGameWidget()
  game.SetGroupScriptName("stress.")
  window.AddWidget(qzminigames.CMiniGameWidgetPtrT(game))
  if round % 2 == 0 then
    box.Clear()
    check_eq(item.Item, nil)
    expect_error("the object has been deleted by the program")
    window.RemoveWidget(widget)
    window.RemoveWidget(boxes)
  end
  check(own.Item.get() ~= nil)
end
window = nil
loaded = nil
collectgarbage("collect")
collectgarbage("setpause", 200)
collectgarbage("setstepmul", 200)
