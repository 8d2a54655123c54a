#pragma once
#include <map>
#include <memory>
#include <string>

#include "core/settings.h"

namespace game {

// The screen mode the options ask for. Width, height and the 32-bit flag are passed between
// GetScreenMode and SetScreenMode only; the two flags are stored in options.xml.
struct ScreenModeInfo {
    int Width = 1024;
    int Height = 768;
    bool Bpp32 = false;
    bool FullScreen = false;
    bool SaveProportions = true;
};

// The player-facing options: the screen mode, and per profile (keyed by its guid) the volumes,
// brightness, custom cursors and difficulty, stored in options.xml in the saves folder.
class CGameOptions {
public:
    enum { DificultyLevelNoirmal = 0, DificultyLevelHard = 1 };

    struct ProfileOptions {
        // The built-in defaults, then the "default_options" ones.
        explicit ProfileOptions(const qz::core::CSettingsGroup& defaults);

        int DificultyLevel = 0;
        std::u16string Guid;
        float SoundVolume = 0;
        float MusicVolume = 0;
        float VoiceVolume = 0;
        float Brightness = 0;
        bool CustomCursors = true;
    };

    // What the options change outside themselves; the default one works on the application.
    class Display {
    public:
        virtual ~Display() = default;
        virtual bool ChangeScreenMode(bool fullScreen, bool bpp32, int width, int height) = 0;
        virtual void SetKeepAspect(bool keep) = 0;
        virtual bool IsFullscreen() const = 0;
        virtual bool GetKeepAspect() const = 0;
        virtual void EnableCustomCursors(bool enable) = 0;
    };

    // `constants` stands for the application's "Constants" group (null: the application's own,
    // read when a record is made).
    explicit CGameOptions(const qz::core::CSettingsGroup* constants = nullptr, Display* display = nullptr);
    ~CGameOptions();
    CGameOptions(const CGameOptions&) = delete;
    CGameOptions& operator=(const CGameOptions&) = delete;

    void SetFolder(const std::u16string& folder);
    const std::u16string& GetFolder() const { return m_Folder; }
    void SetDefaultWindowSize(int width, int height);
    void Load();
    // False (with a log line, the old file kept) when options.xml could not be written.
    bool Save();
    // How many times options.xml was written in this run.
    unsigned FilesWritten() const { return m_FilesWritten; }
    void SelectProfileOptions(const std::u16string& guid);
    void UpdateLocalSettings();
    bool RestoreOptions();
    bool RestoreResolution();
    bool ApplyOptionsChanges();
    void ApplyMusicChanges();

    ScreenModeInfo GetScreenMode() const { return m_ScreenMode; }
    bool SetScreenMode(const ScreenModeInfo& mode);
    bool GetFullScreenMode() const { return m_ScreenMode.FullScreen; }
    void SetFullScreenMode(bool on) { m_ScreenMode.FullScreen = on; }
    bool GetProportionsMode() const { return m_ScreenMode.SaveProportions; }
    void SetProportionsMode(bool on) { m_ScreenMode.SaveProportions = on; }

    int GetDificultyLevel() const { return m_Current.DificultyLevel; }
    void SetDificultyLevel(int level) { m_Current.DificultyLevel = level; }
    float GetSoundVolume() const { return m_Current.SoundVolume; }
    void SetSoundVolume(float v) { m_Current.SoundVolume = v; }
    float GetMusicVolume() const { return m_Current.MusicVolume; }
    void SetMusicVolume(float v) { m_Current.MusicVolume = v; }
    float GetVoiceVolume() const { return m_Current.VoiceVolume; }
    void SetVoiceVolume(float v) { m_Current.VoiceVolume = v; }
    float GetBrightness() const { return m_Current.Brightness; }
    void SetBrightness(float v) { m_Current.Brightness = v; }
    bool IsCustomCursors() const { return m_Current.CustomCursors; }
    void SetCustomCursors(bool on) { m_Current.CustomCursors = on; }

    const ProfileOptions& GetCurrentOptions() const { return m_Current; }
    // Stored records ordered by the guid's UTF-16 code units.
    const std::map<std::u16string, ProfileOptions>& GetStoredOptions() const { return m_Stored; }
    // The path of options.xml.
    std::u16string GetFilePath() const;

private:
    const qz::core::CSettingsGroup& Defaults() const;
    ProfileOptions& StoredRecord(const std::u16string& guid);

    const qz::core::CSettingsGroup* m_Constants;
    Display* m_Display;
    std::map<std::u16string, ProfileOptions> m_Stored;
    std::unique_ptr<qz::core::CSettings> m_File;
    ProfileOptions m_Current;
    ScreenModeInfo m_ScreenMode;
    ProfileOptions m_SavedOptions;
    ScreenModeInfo m_SavedScreenMode;
    unsigned m_FilesWritten = 0;
    std::u16string m_Folder;
    int m_DefaultWidth = 1024;
    int m_DefaultHeight = 768;
};

struct g_GameOptions {
    static CGameOptions& Instance();
};

} // namespace game
