#pragma once
// Images by id and the font "main" for widget tests, written to a work folder and declared as the
// game declares them. The texture and font managers are the process's: make one of these per test
// program and keep it while widgets use them.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "fixtures/imagewriter.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "support/work_folder.h"
#include "widget_frame.h"

namespace qz::testing {

struct TestImage {
    std::string id;
    uint32_t width, height, argb;
    // More attributes of the image's declaration ("cols=\"2\"" cuts it into two frames).
    std::string attributes = {};
};

class WidgetResources {
public:
    WidgetResources(const std::string& prefix, const std::vector<TestImage>& images) : m_Folder(prefix, "properties")
    {
        m_Ok = WriteMainFont();
        std::string surfaces = "<surface path=\"fonts/main.png\"/>";
        std::string declared = "<image id=\"font_main\" path=\"fonts/main.png\"/>";
        for (const TestImage& image : images) {
            const std::string path = "img/" + image.id + ".png";
            const std::vector<uint32_t> pixels(size_t(image.width) * image.height, image.argb);
            m_Ok = m_Ok && fixtures::WriteBytes(path, fixtures::MakePng(pixels, image.width, image.height));
            surfaces += "<surface path=\"" + path + "\"/>";
            declared += "<image id=\"" + image.id + "\" path=\"" + path + "\" " + image.attributes + "/>";
        }
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\"?><r><surfaces>" << surfaces << "</surfaces><group id=\"g\">" << declared
            << "</group></r>";
    }
    ::testing::AssertionResult Load()
    {
        if (!m_Ok)
            return ::testing::AssertionFailure() << "the images were not written";
        return m_Resources.Load("<?xml version=\"1.0\"?><fonts><font id=\"main\" image=\"font_main\" "
                                "file=\"fonts/main.xml\"/></fonts>");
    }

private:
    WorkFolder m_Folder;
    GameResources m_Resources;
    bool m_Ok = false;
};

// A test suite's widgets on the recording device: the resources, made once in the suite's
// set-up and dropped in its tear-down, and the standard widget names.
class RecordingWidgetSuite {
public:
    static void SetUp(const std::string& prefix, const std::vector<TestImage>& images)
    {
        ASSERT_NE(UseRecordingDevice(), nullptr);
        s_Resources = std::make_unique<WidgetResources>(prefix, images);
        ASSERT_TRUE(s_Resources->Load());
        gui::CWidgetManager::RegisterStandardWidgets();
    }
    static void TearDown()
    {
        s_Resources.reset();
        graphics::CDirect3D::Instance()->Release(false);
    }

private:
    static inline std::unique_ptr<WidgetResources> s_Resources;
};

// Widgets made by the factory from descriptions "<d>" + templates + element + "</d>" and loaded
// with the templates ("t"); the descriptions live as long as this does.
class DescribedWidgets {
public:
    explicit DescribedWidgets(std::string templates) : m_Templates(std::move(templates)) {}

    // Into `w` when one is given, else into a new widget of the element's name.
    template <class W>
    boost::intrusive_ptr<W> Load(const std::string& element, boost::intrusive_ptr<W> w = nullptr)
    {
        m_Descriptions.push_back(std::make_unique<Description>("<d>" + m_Templates + element + "</d>"));
        const core::CSettingsGroup& d = m_Descriptions.back()->Element();
        const core::CSettingsGroup& node = *d.GetChildren().back();
        if (!w)
            w = dynamic_cast<W*>(gui::WidgetFactory::Instance().Create(node.GetId()));
        EXPECT_TRUE(w) << element;
        if (w)
            w->Load(node, d.GetChild("t"));
        return w;
    }
    // The same, then added to `parent`.
    template <class W>
    boost::intrusive_ptr<W> LoadInto(gui::CBaseWidget& parent, const std::string& element,
                                     boost::intrusive_ptr<W> w = nullptr)
    {
        w = Load<W>(element, w);
        if (w)
            parent.AddWidget(w);
        return w;
    }

private:
    std::string m_Templates;
    std::vector<std::unique_ptr<Description>> m_Descriptions;
};

} // namespace qz::testing
