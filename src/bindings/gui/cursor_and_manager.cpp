#include "bindings/gui/gui_groups.h"
#include "graphics/texture.h"
#include "gui/cursor.h"
#include "gui/widget_manager.h"
#include "misc/vector.h"

namespace qz::lua {

namespace {

using IntVector = misc::Vector<int>;

luabind::Class<gui::CCursor> CursorClass()
{
    using gui::CCursor;
    return luabind::Class<CCursor>("CCursor")
        .Constant("CursorPointer", CCursor::CursorPointer)
        .Constant("CursorHand", CCursor::CursorHand)
        .Constant("CursorText", CCursor::CursorText)
        .Constant("CursorHourglass", CCursor::CursorHourglass)
        .Constant("CursorCustom", CCursor::CursorCustom)
        .Constant("CursorNone", CCursor::CursorNone)
        // Any kind is stored; the cursor update shows the pointer for a kind it does not know.
        .Method("SetCursor", +[](CCursor& c, int kind) { c.SetCursor(kind); })
        // The cursor keeps the texture without counting it: a texture a script made lives on.
        .Method("SetCustomCursor", &CCursor::SetCustomCursor, luabind::Adopt{1})
        .Method("GetCursor", +[](CCursor& c) { return c.GetCursor(); })
        .Method("IsCustomCursorsEnabled", &CCursor::IsCustomCursorsEnabled)
        .Method("EnableCustomCursors", &CCursor::EnableCustomCursors)
        .Method("HideCursor", &CCursor::HideCursor)
        .Method("IsHidden", &CCursor::IsHidden)
        .Method("GetPosition", +[](const CCursor& c) -> IntVector { return c.GetPosition(); });
}

luabind::Class<gui::CWidgetManager> WidgetManagerClass()
{
    return luabind::Class<gui::CWidgetManager>("CWidgetManager")
        .Method("GetKeyboardState", &gui::CWidgetManager::GetKeyboardState);
}

} // namespace

void DeclareCursor(luabind::Namespace& gui)
{
    gui.Add(CursorClass());
    luabind::Namespace cursor("g_Cursor");
    cursor.Function("Instance", &gui::CCursor::Instance);
    gui.Add(std::move(cursor));
}

void DeclareWidgetManager(luabind::Namespace& gui)
{
    gui.Add(WidgetManagerClass());
}

} // namespace qz::lua
