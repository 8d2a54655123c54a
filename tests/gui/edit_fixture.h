#pragma once
// An edit box in a window on the widget manager, driven by key and character records, with a
// font made by code and a journal of the events that reach the window.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "fixtures/fontwriter.h"
#include "graphics/font.h"
#include "graphics/font_image.h"
#include "gui/base_window.h"
#include "gui/edit_widget.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"

namespace qz::testing {

// Glyphs 8 apart, 12 high, lines 14 apart; Latin letters and digits, an accented and a Cyrillic
// letter, and no 'u' with diaeresis.
class TestFont {
public:
    TestFont()
    {
        fixtures::FontSpec spec;
        spec.chars += u"\u00e9\u0436";
        const fixtures::FontFiles files = fixtures::MakeBitmapFont(spec);
        graphics::BuildFontImage(files.properties.data(), files.properties.size(), int(files.width),
                                 int(files.height), m_Image);
        m_Font.SetImage(m_Image.data());
    }
    graphics::CFont* Get() { return &m_Font; }

private:
    std::vector<uint8_t> m_Image;
    graphics::CFont m_Font;
};

struct EditFixture : ::testing::Test {
    EditFixture()
    {
        gui::CEditWidget::SetKeyOption(true);
        gui::CEditWidget::SetRefusedChars(u"");
        window->SetSize(400.f, 300.f);
        edit = Make("name", 10.f);
        window->SetChildFocused(edit.get());
        manager.SetMainWindow(window);
        manager.Update();
        window->events.clear();
    }
    ~EditFixture() override
    {
        manager.Shutdown();
        gui::CEditWidget::SetKeyOption(true);
        gui::CEditWidget::SetRefusedChars(u"");
    }
    // A box 200 x 40 with insets of 2 at (10, y) in the window.
    boost::intrusive_ptr<gui::CEditWidget> Make(const char* id, float y)
    {
        boost::intrusive_ptr<gui::CEditWidget> box(new gui::CEditWidget(
            graphics::CImage(), graphics::CImage(), std::u16string(), font.Get(), gui::Insets<float>{2.f, 2.f, 2.f, 2.f},
            gui::WidgetId(id), 0, 0));
        box->SetSize(200.f, 40.f);
        box->SetOffset(10.f, y);
        window->AddWidget(box);
        return box;
    }
    void Type(const std::u16string& text)
    {
        for (char16_t ch : text)
            manager.OnChar(ch, 0, 0);
    }
    void Key(int key, int modifiers = 0) { manager.OnKeyDown(key, modifiers, 0); }
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : window->events)
            n += e == event;
        return n;
    }

    TestFont font;
    boost::intrusive_ptr<EventWindow> window{new EventWindow};
    boost::intrusive_ptr<gui::CEditWidget> edit;
    gui::CWidgetManager manager;
};

} // namespace qz::testing
