#pragma once
// Scratch folders for tests: a fresh folder under the temp folder that goes with everything in it
// at the end, either only as a place for files (TempFolder) or also as the working folder for
// tests that read and write relative paths (WorkFolder); EnteredFolder makes any folder the working
// folder for a while.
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

// The working folder is `folder` for the life of the object; then the working folder of its start
// comes back (whatever the code moved to meanwhile).
class EnteredFolder {
public:
    explicit EnteredFolder(const std::filesystem::path& folder) : m_Old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~EnteredFolder() { std::filesystem::current_path(m_Old); }
    EnteredFolder(const EnteredFolder&) = delete;
    EnteredFolder& operator=(const EnteredFolder&) = delete;

private:
    std::filesystem::path m_Old;
};

// A TempFolder that is the working folder for the life of the object; then the working folder of
// its start comes back (whatever the test moved to meanwhile) and the folder goes.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix, const std::string& subfolder = "")
        : m_Folder(prefix, subfolder), m_Entered(m_Folder.Path())
    {
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Folder.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_Folder / name; }

private:
    TempFolder m_Folder;
    EnteredFolder m_Entered; // after m_Folder: the old working folder comes back before the folder goes
};

} // namespace qz::testing
