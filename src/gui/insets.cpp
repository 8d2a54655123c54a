/*
 * Reads the four float attributes of an inset block by name, so the struct's member order does not
 * matter here.
 */
#include "gui/insets.h"

#include "core/settings_group.h"

namespace qz::gui {

Insets<float> ReadInsets(const core::CSettingsGroup& group)
{
    Insets<float> in;
    in.left = group.GetValue<float>("left");
    in.top = group.GetValue<float>("top");
    in.right = group.GetValue<float>("right");
    in.bottom = group.GetValue<float>("bottom");
    return in;
}

} // namespace qz::gui
