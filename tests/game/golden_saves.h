#pragma once
// The golden profile list: what the tests expect a save to write, and the fuzz targets' seed.
#include <string>

namespace profiles {

// Two profiles: the first with its bonus slot in use, variables (one name that needs escaping),
// both kinds of step and statistics with easy and hard levels; the second current, named with
// characters that need escaping. {G1} and {G2} stand for the guids.
inline const char* const kGoldenList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Profiles current_profile_name=\"Bob &amp; &quot;Co&quot; &lt;3\" >\n"
    "<profile name=\"Anna\" guid=\"{G1}\" save_game_CRC=\"-899311408\" game_guid=\"game-1\" step=\"level_2\" "
    "points_count=\"10\" hints_count=\"3\" thermometer_points=\"4\" alpha_thermometer_points=\"5\" step_type=\"0\" "
    "level_state=\"1\" hints_use_count=\"6\" hints_use_flag=\"1\" >\n"
    "<aditional_levels_info index=\"1\" step=\"bonus_1\" level_state=\"2\" step_type=\"1\" save_game_CRC=\"771566984\" />\n"
    "<var name=\"a&lt;b&quot;\" value=\"-7\" />\n"
    "<var name=\"score\" value=\"1200\" />\n"
    "<step id=\"intro\" type=\"comics\" />\n"
    "<step id=\"level_1\" type=\"level\" />\n"
    "<step id=\"level_2\" type=\"level\" />\n"
    "<ach_stats right_clicks=\"1\" hog_objects=\"2\" game_time=\"300\" hog_time=\"40\" >\n"
    "<easy >\n"
    "<level id=\"level_1\" />\n"
    "</easy>\n"
    "<hard >\n"
    "<level id=\"level_2\" />\n"
    "</hard>\n"
    "</ach_stats>\n"
    "</profile>\n"
    "<profile name=\"Bob &amp; &quot;Co&quot; &lt;3\" guid=\"{G2}\" save_game_CRC=\"-1\" game_guid=\"\" step=\"\" "
    "points_count=\"0\" hints_count=\"0\" thermometer_points=\"0\" alpha_thermometer_points=\"0\" step_type=\"-1\" "
    "level_state=\"0\" hints_use_count=\"0\" hints_use_flag=\"0\" >\n"
    "<ach_stats right_clicks=\"0\" hog_objects=\"0\" game_time=\"0\" hog_time=\"0\" >\n"
    "<easy />\n"
    "<hard />\n"
    "</ach_stats>\n"
    "</profile>\n"
    "</Profiles>\n";

inline std::string GoldenList(const std::string& g1 = "{1111-aaaa}", const std::string& g2 = "{2222-bbbb}")
{
    std::string text = kGoldenList;
    text.replace(text.find("{G1}"), 4, g1);
    text.replace(text.find("{G2}"), 4, g2);
    return text;
}

} // namespace profiles
