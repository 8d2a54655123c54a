#pragma once

namespace qz::core {
class CSettingsGroup;
}

namespace qz::gui {

// Inner margins, kept in the order left, right, top, bottom.
template <class T>
struct Insets {
    T left{};
    T right{};
    T top{};
    T bottom{};

    bool operator==(const Insets& o) const = default;
};

// An inset block: the float attributes "left", "top", "right" and "bottom", each 0 when absent.
Insets<float> ReadInsets(const core::CSettingsGroup& group);

} // namespace qz::gui
