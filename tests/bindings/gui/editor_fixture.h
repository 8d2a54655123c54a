#pragma once
// A timeline as an editor's description gives it: 400 by 200, 10 seconds at 30 frames a second
// (300 frames), 5 pixels a frame, labels 100 wide, bars 30 high, every picture the red square of
// the test worlds ("red"). Its panels are placed by the timeline, so the description keeps them
// out of the layout boxes (abs_pos). Scripts load it into a window from the texts; native tests
// load it with LoadTimeLine.
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "core/settings.h"
#include "gui/time_line_widget.h"
#include "gui/widget_manager.h"

namespace editorfix {

inline const char* const kTemplates =
    "<t><scroll_template id=\"v\" vertical=\"true\" thumb_image=\"red\" back_image=\"red\" top_image=\"red\" "
    "bottom_image=\"red\"/>"
    "<scroll_template id=\"h\" vertical=\"false\" thumb_image=\"red\" back_image=\"red\" top_image=\"red\" "
    "bottom_image=\"red\"/>"
    "<button_template id=\"close\" image=\"red\"/></t>";

// The element, with another frame rate and step when given.
inline std::string TimeLineElement(const std::string& framesPerSecond = "30", const std::string& stepLine = "5")
{
    return "<time_line_widget id=\"timeline\" width=\"400\" height=\"200\" length=\"10\" frames_per_second=\"" +
           framesPerSecond + "\" step_line=\"" + stepLine +
           "\" font=\"main\" keypoint_image=\"red\" anim_image_normal=\"red\" anim_image_assigned=\"red\" "
           "anim_bar_image=\"red\" back_image=\"red\" scale_bar_image=\"red\" thumb_image=\"red\">"
           "<named_object name=\"vertical_scroll\"><s scroll_template=\"v\"/></named_object>"
           "<named_object name=\"horizontal_scroll\"><s scroll_template=\"h\"/></named_object>"
           "<button_widget id=\"button_close\" abs_pos=\"true\" button_template=\"close\"/>"
           "<image_widget id=\"panel_labels\" abs_pos=\"true\"/>"
           "<image_widget id=\"panel_main\" abs_pos=\"true\" x=\"100\">"
           "<image_widget id=\"panel_scale\" abs_pos=\"true\" height=\"20\"/>"
           "<image_widget id=\"panel_animations\" abs_pos=\"true\"/></image_widget>"
           "<image_widget id=\"panel_animation_bar\" abs_pos=\"true\" height=\"30\"/>"
           "</time_line_widget>";
}

// A timeline loaded from the description (the standard widgets registered for its panels); null
// when it did not load whole.
inline boost::intrusive_ptr<qz::gui::CTimeLineWidget> LoadTimeLine()
{
    qz::gui::CWidgetManager::RegisterStandardWidgets();
    qz::core::CSettings element, templates;
    if (!element.LoadXmlString("<?xml version=\"1.0\"?>" + TimeLineElement()) || !element.GetFirstChildRef() ||
        !templates.LoadXmlString(std::string("<?xml version=\"1.0\"?>") + kTemplates) || !templates.GetFirstChildRef())
        return nullptr;
    boost::intrusive_ptr<qz::gui::CTimeLineWidget> timeLine(
        static_cast<qz::gui::CTimeLineWidget*>(qz::gui::CreateTimeLineWidget()));
    timeLine->Load(*element.GetFirstChildRef(), *templates.GetFirstChildRef());
    if (!timeLine->GetAnimationsContainer()) return nullptr;
    return timeLine;
}

} // namespace editorfix
