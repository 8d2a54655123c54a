/*
 * Keeps the player options: per-profile records loaded from and saved to options.xml, the record
 * being edited (m_Current) and the screen mode, each with a snapshot that RestoreOptions and
 * RestoreResolution go back to. Defaults come from the "default_options" group of the constants.
 * Changes reach the screen, cursor and sound only through ApplyOptionsChanges and
 * ApplyMusicChanges, by way of a Display that defaults to one working on the application. Load
 * fills the stored records, SelectProfileOptions copies one into m_Current, UpdateLocalSettings
 * copies it back and Save writes all stored records.
 */
#include "game/game_options.h"

#include "app/application.h"
#include "diag/log.h"
#include "game/save_failure.h"
#include "game/track_manager.h"
#include "graphics/renderer.h"
#include "graphics/video_player.h"
#include "gui/cursor.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "misc/xml_writer.h"
#include "sound/audiomanager.h"

namespace game {

namespace {

// Parallel to kFloatFields: the key at each index names the field at the same index, so the two
// lists must change together.
const char* const kFloatKeys[] = {"sound_volume", "music_volume", "voice_volume", "brightness"};

float CGameOptions::ProfileOptions::* const kFloatFields[] = {
    &CGameOptions::ProfileOptions::SoundVolume, &CGameOptions::ProfileOptions::MusicVolume,
    &CGameOptions::ProfileOptions::VoiceVolume, &CGameOptions::ProfileOptions::Brightness};

// The "value" of the first `option` whose "id" is the key, only when it is present.
template <class T>
void ReadOption(const qz::core::CSettingsGroup& group, const char* key, T& out)
{
    group.GetChildByAttribute("option", "id", key).ReadValue("value", out);
}

template <class T>
void WriteOption(qz::misc::CXmlElement& parent, const char* key, T value)
{
    qz::misc::CXmlElement option(parent, "option");
    option.Attr("id", key);
    option.Attr("value", value);
}

// The application's screen, renderer and cursor. Without an application (tools, tests) the
// screen mode cannot change and the flags read back as asked.
class AppDisplay : public CGameOptions::Display {
public:
    bool ChangeScreenMode(bool fullScreen, bool bpp32, int width, int height) override
    {
        // Kept even when the switch fails, so IsFullscreen can answer when there is no renderer.
        m_FullScreen = fullScreen;
        qz::core::CApplication* app = qz::core::g_Application;
        // False without an application or renderer, and then no switch is tried.
        return app && app->GetRenderer() && app->ChangeScreenMode(fullScreen, bpp32, width, height);
    }
    void SetKeepAspect(bool keep) override
    {
        m_KeepAspect = keep;
        if (qz::graphics::CRenderer* r = Renderer()) r->SetKeepAspect(keep);
    }
    bool IsFullscreen() const override
    {
        const qz::graphics::CRenderer* r = Renderer();
        return r ? r->IsFullscreen() : m_FullScreen;
    }
    bool GetKeepAspect() const override
    {
        const qz::graphics::CRenderer* r = Renderer();
        return r ? r->GetKeepAspect() : m_KeepAspect;
    }
    void EnableCustomCursors(bool enable) override { qz::gui::CCursor::Instance().EnableCustomCursors(enable); }

private:
    static qz::graphics::CRenderer* Renderer()
    {
        return qz::core::g_Application ? qz::core::g_Application->GetRenderer() : nullptr;
    }
    bool m_FullScreen = false;
    bool m_KeepAspect = true;
};

AppDisplay& DefaultDisplay()
{
    static AppDisplay display;
    return display;
}

} // namespace

CGameOptions::ProfileOptions::ProfileOptions(const qz::core::CSettingsGroup& defaults)
{
    for (size_t i = 0; i < std::size(kFloatKeys); ++i) ReadOption(defaults, kFloatKeys[i], this->*kFloatFields[i]);
    ReadOption(defaults, "custom_cursors", CustomCursors);
    ReadOption(defaults, "dificulty_level", DificultyLevel);
}

// m_Current reads Defaults(), so m_Constants must stay declared, and thus initialised, before it.
// m_SavedOptions then copies m_Current.
CGameOptions::CGameOptions(const qz::core::CSettingsGroup* constants, Display* display)
    : m_Constants(constants), m_Display(display ? display : &DefaultDisplay()),
      m_File(std::make_unique<qz::core::CSettings>()), m_Current(Defaults()), m_SavedOptions(m_Current)
{
    // The screen flags start from the defaults; Load may replace them with those in the file's
    // Common_Options.
    ReadOption(Defaults(), "full_screen", m_ScreenMode.FullScreen);
    ReadOption(Defaults(), "save_proportions", m_ScreenMode.SaveProportions);
    m_SavedScreenMode = m_ScreenMode;
}

CGameOptions::~CGameOptions() = default;

const qz::core::CSettingsGroup& CGameOptions::Defaults() const
{
    const qz::core::CSettingsGroup* constants = m_Constants;
    // Without given constants, the application's "Constants" group is looked up on each call, so
    // records made later see its current state.
    if (!constants && qz::core::g_Application && qz::core::g_Application->GetSettings())
        constants = &qz::core::g_Application->GetSettings()->GetChild("Constants");
    // With neither, the empty group stands in.
    return constants ? constants->GetChild("default_options") : qz::core::CSettingsGroup::Empty();
}

void CGameOptions::SetFolder(const std::u16string& folder)
{
    m_Folder = folder;
    // The folder is created when missing, so a later Save can write into it.
    if (!qz::misc::PathFileExists(folder)) qz::misc::CreateDirectories(folder);
}

void CGameOptions::SetDefaultWindowSize(int width, int height)
{
    m_DefaultWidth = width;
    m_DefaultHeight = height;
}

std::u16string CGameOptions::GetFilePath() const
{
    // Without a folder, the file is named relative to the working directory.
    return m_Folder.empty() ? std::u16string(u"options.xml") : qz::misc::AppendPath(m_Folder, u"options.xml");
}

CGameOptions::ProfileOptions& CGameOptions::StoredRecord(const std::u16string& guid)
{
    auto it = m_Stored.find(guid);
    if (it == m_Stored.end()) {
        // A new guid gets a record filled from the defaults, carrying its own guid.
        it = m_Stored.emplace(guid, ProfileOptions(Defaults())).first;
        it->second.Guid = guid;
    }
    return it->second;
}

void CGameOptions::Load()
{
    // A fresh settings object, so nothing from an earlier load survives.
    m_File = std::make_unique<qz::core::CSettings>();
    // No file yet is a first start, not a fault: the defaults stand.
    if (qz::misc::PathFileExists(GetFilePath()))
        m_File->LoadXmlDirect(GetFilePath());
    else
        qz::diag::CLog::Instance().Write("game", qz::diag::LogInfo, "No %s yet; the default options stand",
                                         qz::misc::WideToUtf8(GetFilePath()).c_str());
    const qz::core::CSettingsGroup& root = m_File->GetChild("Options");
    // Records are rebuilt only from the file; records not in it are dropped.
    m_Stored.clear();
    for (const qz::core::CSettingsGroupPtr& child : root.GetChild("Profiles_Options").GetChildren()) {
        // Other children of Profiles_Options are skipped.
        if (!(child->GetId() == "profile_options")) continue;
        // Two elements with one guid fill the same record, and the later one's values win.
        ProfileOptions& record = StoredRecord(qz::misc::Utf8ToWide(child->GetValue("guid")));
        const qz::core::CSettingsGroup& group = *child;
        ReadOption(group, "brightness", record.Brightness);
        ReadOption(group, "sound_volume", record.SoundVolume);
        ReadOption(group, "music_volume", record.MusicVolume);
        ReadOption(group, "voice_volume", record.VoiceVolume);
        ReadOption(group, "custom_cursors", record.CustomCursors);
        ReadOption(group, "dificulty_level", record.DificultyLevel);
    }
    // Without Common_Options, the screen flags keep their current values.
    if (const qz::core::CSettingsGroup* common = root.GetChildRef("Common_Options")) {
        ReadOption(*common, "full_screen", m_ScreenMode.FullScreen);
        ReadOption(*common, "save_proportions", m_ScreenMode.SaveProportions);
    }
    // The loaded mode becomes the one RestoreOptions and RestoreResolution return to.
    m_SavedScreenMode = m_ScreenMode;
}

bool CGameOptions::Save()
{
    qz::misc::CXmlWriter writer(true);
    {
        qz::misc::CXmlElement root(writer, "Options");
        {
            qz::misc::CXmlElement common(root, "Common_Options");
            WriteOption(common, "full_screen", m_ScreenMode.FullScreen);
            WriteOption(common, "save_proportions", m_ScreenMode.SaveProportions);
        }
        qz::misc::CXmlElement profiles(root, "Profiles_Options");
        // The map writes records in guid order.
        for (const auto& [guid, record] : m_Stored) {
            qz::misc::CXmlElement element(profiles, "profile_options");
            element.Attr("guid", record.Guid);
            for (size_t i = 0; i < std::size(kFloatKeys); ++i) WriteOption(element, kFloatKeys[i], record.*kFloatFields[i]);
            WriteOption(element, "custom_cursors", record.CustomCursors);
            WriteOption(element, "dificulty_level", record.DificultyLevel);
        }
    }
    const std::string path = qz::misc::ToSystemPath(GetFilePath(), "CGameOptions::Save");
    qz::misc::CAtomicFile file;
    // Stops at the first failing step; an empty path opens nothing.
    const bool ok = !path.empty() && file.Open(path) && writer.WriteTo(file) && file.Commit();
    if (!ok) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError, "Options not saved to %s (%s); the previous file stays",
                                         path.c_str(), file.Error().c_str());
        // Besides the log line, the failure is reported with the path and the file's error text.
        ReportSaveFailure(path, file.Error());
    } else {
        ++m_FilesWritten;
    }
    // Runs after a failed write too.
    qz::misc::SetNamedFullAccess(GetFilePath(), false);
    // The snapshots move to the current values whether or not the write succeeded.
    m_SavedOptions = m_Current;
    m_SavedScreenMode = m_ScreenMode;
    return ok;
}

void CGameOptions::SelectProfileOptions(const std::u16string& guid)
{
    // A copy: edits to m_Current reach the stored record only through UpdateLocalSettings.
    m_Current = StoredRecord(guid);
    m_SavedOptions = m_Current;
    // Screen and cursor settings are applied before the volumes; the screen mode itself is left as
    // it is.
    ApplyOptionsChanges();
    ApplyMusicChanges();
}

void CGameOptions::UpdateLocalSettings()
{
    // With no profile selected there is nothing to copy.
    if (m_Current.Guid.empty()) return;
    auto it = m_Stored.find(m_Current.Guid);
    // Only a guid already stored is updated; no record is added here.
    if (it != m_Stored.end()) it->second = m_Current;
}

bool CGameOptions::RestoreOptions()
{
    m_Current = m_SavedOptions;
    m_ScreenMode = m_SavedScreenMode;
    // Returns whether the screen mode switch succeeded.
    return ApplyOptionsChanges();
}

bool CGameOptions::RestoreResolution()
{
    m_ScreenMode = m_SavedScreenMode;
    return ApplyOptionsChanges();
}

bool CGameOptions::SetScreenMode(const ScreenModeInfo& mode)
{
    // The full-screen and proportions flags are left as they are.
    m_ScreenMode.Width = mode.Width;
    m_ScreenMode.Height = mode.Height;
    m_ScreenMode.Bpp32 = mode.Bpp32;
    // Always true: nothing is applied until ApplyOptionsChanges.
    return true;
}

bool CGameOptions::ApplyOptionsChanges()
{
    // Full screen takes the desktop's mode (0 by 0); a window always has the default size.
    const bool ok = m_ScreenMode.FullScreen
                        ? m_Display->ChangeScreenMode(true, m_ScreenMode.Bpp32, 0, 0)
                        : m_Display->ChangeScreenMode(false, m_ScreenMode.Bpp32, m_DefaultWidth, m_DefaultHeight);
    m_Display->SetKeepAspect(m_ScreenMode.SaveProportions);
    // A switch that did not happen shows in the options.
    m_ScreenMode.FullScreen = m_Display->IsFullscreen();
    m_ScreenMode.SaveProportions = m_Display->GetKeepAspect();
    // Cursors follow the current profile record.
    m_Display->EnableCustomCursors(m_Current.CustomCursors);
    return ok;
}

void CGameOptions::ApplyMusicChanges()
{
    qz::core::CAudioManager& audio = qz::core::CAudioManager::Instance();
    // The music volume goes to both the track manager and the music sound group.
    g_TrackManager::Instance().SetMusicVolume(m_Current.MusicVolume);
    audio.SetGroupVolume("music", m_Current.MusicVolume);
    audio.SetGroupVolume("sound", m_Current.SoundVolume);
    // Video sound follows the sound volume, not the music volume.
    qz::graphics::CVideoPlayer::SetSoundVolume(m_Current.SoundVolume);
    audio.SetGroupVolume("voice", m_Current.VoiceVolume);
}

CGameOptions& g_GameOptions::Instance()
{
    // Created on first use, with the application's constants and display.
    static CGameOptions options;
    return options;
}

} // namespace game
