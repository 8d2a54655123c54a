#pragma once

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

} // namespace qz::gui
