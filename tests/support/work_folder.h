#pragma once
// A scratch working folder for tests that read and write relative paths.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qz::testing {

// A fresh folder "<prefix><pid>" under the temp folder (with a subfolder when one is named) that
// is the working folder for the life of the object; then the old one comes back and the folder goes.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix, const std::string& subfolder = "")
        : m_Old(std::filesystem::current_path()),
          m_Dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(subfolder.empty() ? m_Dir : m_Dir / subfolder);
        std::filesystem::current_path(m_Dir);
    }
    ~WorkFolder()
    {
        std::filesystem::current_path(m_Old);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Dir; }

private:
    std::filesystem::path m_Old, m_Dir;
};

} // namespace qz::testing
