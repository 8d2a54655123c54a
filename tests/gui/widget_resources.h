#pragma once
// Images by id and the font "main" for widget tests, written to a work folder and declared as the
// game declares them. The texture and font managers are the process's: make one of these per test
// program and keep it while widgets use them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/imagewriter.h"
#include "support/work_folder.h"
#include "widget_frame.h"

namespace qz::testing {

struct TestImage {
    std::string id;
    uint32_t width, height, argb;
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
            declared += "<image id=\"" + image.id + "\" path=\"" + path + "\"/>";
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

} // namespace qz::testing
