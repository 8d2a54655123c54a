#pragma once
#include <string>

namespace qz::platform {

// The program's entry: the command line is the arguments joined by spaces, searched for options
// by plain substring, as the Windows entry point did. Returns the process exit code.
int GameMain(const std::string& commandLine);

// The text "--version" writes to version.txt and shows.
std::u16string VersionText();

// The arguments after the program name joined with single spaces.
std::string JoinArguments(int argc, char** argv);

} // namespace qz::platform
