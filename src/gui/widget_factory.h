#pragma once
#include <utility>
#include <vector>

// Functors on the heap allocator: Loki's small-object pool needs its compiled library.
#ifndef LOKI_FUNCTOR_IS_NOT_A_SMALLOBJECT
#define LOKI_FUNCTOR_IS_NOT_A_SMALLOBJECT
#endif
#include <loki/Functor.h>

#include "gui/base_widget.h"

namespace qz::gui {

// The process-wide registry that turns an element name of a GUI description ("label_widget")
// into a new, unloaded widget. Names are kept sorted and unique; the first registration wins.
class WidgetFactory {
public:
    using Creator = Loki::Functor<CWidget*>;

    static WidgetFactory& Instance();

    bool Register(const WidgetId& name, const Creator& creator);
    bool IsRegistered(const WidgetId& name) const;
    // The new widget with no holder yet; null, with a log line, for a name nobody registered.
    CWidget* Create(const WidgetId& name) const;

private:
    using Entry = std::pair<WidgetId, Creator>;
    std::vector<Entry>::const_iterator Find(const WidgetId& name) const;

    std::vector<Entry> m_Creators;
};

// Registers one creation function under one element name when it is constructed.
class WidgetRegistrar {
public:
    WidgetRegistrar(const WidgetId& name, CWidget* (*create)());
};

} // namespace qz::gui
