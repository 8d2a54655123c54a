#pragma once
// Helpers for widget tests: a widget that records what reaches it, and GUI descriptions made
// from text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "gui/base_window.h"
#include "gui/widget.h"
#include "gui/widget_sound.h"

namespace qz::testing {

// Records input, flag notifications and updates as "<id>:<what>" lines in a shared journal.
class ProbeWidget : public gui::CWidget {
public:
    ProbeWidget(std::vector<std::string>* journal, const char* id, int layer = 0, uint32_t mask = 0)
        : CWidget(gui::WidgetId(id), layer, mask), m_Journal(journal)
    {
    }

    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override
    {
        Note(std::string("down") + (pass ? "1" : "0") + "@" + std::to_string(pos.x) + "," + std::to_string(pos.y));
        if (onMouseDown)
            onMouseDown();
        CWidget::OnMouseDown(pos, button, modifiers, pass);
        return takes;
    }
    bool OnKeyDown(int key, int modifiers, intptr_t keyData, bool pass) override
    {
        Note(std::string("key") + (pass ? "1" : "0"));
        CWidget::OnKeyDown(key, modifiers, keyData, pass);
        return takes;
    }
    void OnHiddenChanged(bool hidden) override
    {
        Note(std::string("hidden=") + (hidden ? "1" : "0") + " flags=" + std::to_string(GetFlags()));
    }
    void OnDisabledChanged(bool disabled) override
    {
        Note(std::string("disabled=") + (disabled ? "1" : "0") + " flags=" + std::to_string(GetFlags()));
    }
    void DoUpdate() override
    {
        Note("update");
        if (onUpdate)
            onUpdate();
    }
    void DoDraw(graphics::CRenderer* renderer) override;

    bool takes = true;
    std::function<void()> onUpdate;
    std::function<void()> onMouseDown;
    std::function<void(graphics::CRenderer*)> onDraw;

private:
    void Note(const std::string& what)
    {
        if (m_Journal)
            m_Journal->push_back(std::string(GetId().c_str()) + ":" + what);
    }
    std::vector<std::string>* m_Journal;
};

inline void ProbeWidget::DoDraw(graphics::CRenderer* renderer)
{
    Note("draw");
    if (onDraw)
        onDraw(renderer);
    CWidget::DoDraw(renderer);
}

// Writes "<event> <sender id>" for every event that climbs to it.
class EventWindow : public gui::CBaseWindow {
public:
    void OnChildAction(const char* name, gui::CWidget* sender) override
    {
        events.push_back(std::string(name) + " " + (sender ? sender->GetId().c_str() : "-"));
    }
    std::vector<std::string> events;
};

// The names of the sounds widgets play while it lives, in order (nothing reaches the audio manager).
class HeardSounds {
public:
    HeardSounds()
    {
        gui::SetWidgetSoundListener([this](const StringA88& name) { names.push_back(name.c_str()); });
    }
    ~HeardSounds() { gui::SetWidgetSoundListener(nullptr); }
    HeardSounds(const HeardSounds&) = delete;
    HeardSounds& operator=(const HeardSounds&) = delete;
    std::vector<std::string> names;
};

// A description document (the reader wants the XML declaration, added here); Element() is its
// root element.
class Description {
public:
    explicit Description(const std::string& xml)
    {
        EXPECT_TRUE(m_Settings.LoadXmlString("<?xml version=\"1.0\"?>" + xml)) << xml;
    }
    const core::CSettingsGroup& Element() const
    {
        const core::CSettingsGroup* first = m_Settings.GetFirstChildRef();
        return first ? *first : core::CSettingsGroup::Empty();
    }

private:
    core::CSettings m_Settings;
};

} // namespace qz::testing
