/*
 * Declares the namespace-wide constants of qz.gui (justification flags and key codes) and two
 * insets classes made from one template. DeclareGuiConstants chains constants directly onto the
 * namespace; DeclareInsets adds FloatInsets and IntInsets, built by InsetsClass for float and int.
 */
#include "bindings/gui/gui_groups.h"
#include "gui/insets.h"
#include "gui/label_widget.h"
#include "gui/widget_manager.h"

namespace qz::lua {

namespace {

// The constructor takes left, top, right, bottom; the values are kept (and read) as left, right,
// top, bottom.
template <class T>
luabind::Class<gui::Insets<T>> InsetsClass(const char* name)
{
    using I = gui::Insets<T>;
    return luabind::Class<I>(name)
        .template Constructor<>()
        .Constructor(+[](T left, T top, T right, T bottom) { return new I{left, right, top, bottom}; })
        .Property("Left", &I::left)
        .Property("Right", &I::right)
        .Property("Top", &I::top)
        .Property("Bottom", &I::bottom);
}

} // namespace

void DeclareGuiConstants(luabind::Namespace& list)
{
    list.Constant("JustifyLeft", gui::JustifyLeft)
        .Constant("JustifyCenterH", gui::JustifyCenterH)
        .Constant("JustifyRight", gui::JustifyRight)
        .Constant("JustifyTop", gui::JustifyTop)
        .Constant("JustifyCenterV", gui::JustifyCenterV)
        .Constant("JustifyBottom", gui::JustifyBottom)
        .Constant("QZ_NONE", gui::QZ_NONE)
        .Constant("QZ_LEFT", gui::QZ_LEFT)
        .Constant("QZ_RIGHT", gui::QZ_RIGHT)
        .Constant("QZ_UP", gui::QZ_UP)
        .Constant("QZ_DOWN", gui::QZ_DOWN)
        .Constant("QZ_HOME", gui::QZ_HOME)
        .Constant("QZ_END", gui::QZ_END)
        .Constant("QZ_PGUP", gui::QZ_PGUP)
        .Constant("QZ_PGDOWN", gui::QZ_PGDOWN)
        .Constant("QZ_INSERT", gui::QZ_INSERT)
        .Constant("QZ_DELETE", gui::QZ_DELETE)
        .Constant("QZ_SPACE", gui::QZ_SPACE)
        .Constant("QZ_BACK", gui::QZ_BACK)
        .Constant("QZ_RETURN", gui::QZ_RETURN)
        .Constant("QZ_TAB", gui::QZ_TAB)
        .Constant("QZ_ESC", gui::QZ_ESC);
    // Function key n is QZ_F1 + n - 1.
    static constexpr const char* kFunctionKeys[] = {"QZ_F1", "QZ_F2", "QZ_F3", "QZ_F4",  "QZ_F5",  "QZ_F6",
                                                    "QZ_F7", "QZ_F8", "QZ_F9", "QZ_F10", "QZ_F11", "QZ_F12"};
    // Index n names key n + 1, so n = 4 binds "QZ_F5" to QZ_F1 + 4. The bound 12 is the array's
    // length.
    for (int n = 0; n < 12; ++n) list.Constant(kFunctionKeys[n], gui::QZ_F1 + n);
    list.Constant("QZ_OEM_2", gui::QZ_OEM_2);
}

void DeclareInsets(luabind::Namespace& list)
{
    // Both classes come from one template and differ only in element type and script name.
    list.Add(InsetsClass<float>("FloatInsets"));
    list.Add(InsetsClass<int>("IntInsets"));
}

} // namespace qz::lua
