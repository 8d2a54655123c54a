#pragma once
// Clips the game's script helpers are tried on, from C++ and from Lua cases: "steps" has two text
// objects "label", an image "picture" and the phrase marks of "__show_steps_object" (visible key
// points at 0, 1000 and 3000, invisible ones at 500 and 2000); "plain" has no phrase marks.
namespace qz::testing {

inline const char* const kStepsClip = R"(<?xml version="1.0"?><Clip id="steps" w="101" h="51">
  <image id="picture" vis="true"/>
  <text id="label" vis="true" tx="one"/>
  <text id="__show_steps_object" vis="true" tx="x">
    <kp t="0" c="-1"/><kp t="500" c="16777215"/><kp t="1000" c="-1"/><kp t="2000" c="16777215"/><kp t="3000" c="-1"/>
  </text>
  <text id="label" vis="true" tx="two"/>
</Clip>)";

inline const char* const kPlainClip =
    R"(<?xml version="1.0"?><Clip id="plain" w="10" h="10"><text id="label" vis="true"/></Clip>)";

} // namespace qz::testing
