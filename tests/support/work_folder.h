#pragma once
// Scratch folders for tests: a fresh folder under the temp folder that goes with everything in it
// at the end, either only as a place for files (TempFolder) or also as the working folder for
// tests that read and write relative paths (WorkFolder).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qz::testing {

// A fresh folder "<prefix><pid>" under the temp folder (with a subfolder when one is named); the
// pid keeps parallel test runs apart, and whatever an earlier run left under the name is removed
// first, so folders alive at the same time need prefixes of their own. The folder and everything
// in it go with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix, const std::string& subfolder = "")
        : m_Dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
        std::filesystem::create_directories(subfolder.empty() ? m_Dir : m_Dir / subfolder);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Dir; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_Dir / name; }

private:
    std::filesystem::path m_Dir;
};

// A TempFolder that is the working folder for the life of the object; then the working folder of
// its start comes back (whatever the test moved to meanwhile) and the folder goes.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix, const std::string& subfolder = "")
        : m_Old(std::filesystem::current_path()), m_Folder(prefix, subfolder)
    {
        std::filesystem::current_path(m_Folder.Path());
    }
    ~WorkFolder() { std::filesystem::current_path(m_Old); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Folder.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_Folder / name; }

private:
    std::filesystem::path m_Old;
    TempFolder m_Folder;
};

} // namespace qz::testing
