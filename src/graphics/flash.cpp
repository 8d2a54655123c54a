/*
 * Plays Flash movies through a platform Flash control and exposes each frame as a texture.
 * LoadMovie reads the movie header from the game pack, loads and starts the movie, and makes a
 * surface and texture of the given size; UpdateTexture has the control paint into that surface.
 * Sound runs through the video sound sink under a handle taken in Play. Every live movie sits in a
 * static list that PauseAll walks, and Pause and Resume nest through a counter while the state
 * moves between stopped, playing and paused.
 */
#include "graphics/flash.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/game_pack.h"
#include "diag/log.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/video_sound_sink.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "platforms/os/folders.h"
#include "platforms/video/flash_control.h"

namespace qz::graphics {

namespace {

constexpr const char* kChannel = "graphics";

// Every movie, in the order made; main thread only.
std::vector<CFlash*>& Movies()
{
    // The constructor adds each movie to this list and the destructor removes it.
    static std::vector<CFlash*> movies;
    return movies;
}

// A decimal integer, 0 for an empty or non-numeric text.
int ParseCount(const std::u16string& text)
{
    const std::string narrow = misc::WideToUtf8(text);
    char* end = nullptr;
    // strtol stops at the first non-digit, so "12ab" gives 12; out-of-range values are clamped to
    // ±1e9 so they fit an int.
    const long v = std::strtol(narrow.c_str(), &end, 10);
    if (end == narrow.c_str())
        return 0;
    return int(std::clamp<long>(v, -1000000000L, 1000000000L));
}

} // namespace

CFlash::CFlash(const std::u16string& path, int width, int height, const char* name)
{
    // The movie is listed before the control is made, so even a movie without a control is
    // counted.
    Movies().push_back(this);
    m_Control = video::CreateFlashControl();
    if (m_Control) {
        m_Control->PutWMode(u"Transparent");
        m_Control->PutScaleMode(2); // exact fit
    }
    LoadMovie(path, width, height, name);
}

CFlash::~CFlash()
{
    m_Texture.reset();
    m_Control.reset();
    auto& movies = Movies();
    movies.erase(std::remove(movies.begin(), movies.end(), this), movies.end());
}

size_t CFlash::GetMovieCount() { return Movies().size(); }

bool CFlash::ReadHeader(const std::u16string& path)
{
    const std::string narrow = misc::WideToUtf8(path);
    uint32_t size = 0;
    const void* data = core::CGamePack::Instance().ReadFile(narrow.c_str(), &size);
    if (!data)
        return false;
    FlashMovieHeader header;
    const bool ok = ReadFlashMovieHeader(data, size, header);
    // The pack buffer is released whether or not the header parsed; m_Header changes only on
    // success.
    core::CGamePack::Instance().ReleaseFile(data);
    if (!ok) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "'%s' is not a Flash movie", narrow.c_str());
        return false;
    }
    m_Header = header;
    m_HasHeader = true;
    return true;
}

bool CFlash::LoadMovie(const std::u16string& path, int width, int height, const char* name)
{
    if (path.empty())
        return false;
    // A failed header read leaves m_HasHeader false; the header is read even when there is no
    // control.
    m_HasHeader = false;
    ReadHeader(path);
    if (!m_Control)
        return false;
    std::u16string absolute = path;
    if (misc::PathIsRelative(path)) {
        std::string folder;
        // If the current folder cannot be read, the relative path is used as it is.
        if (os::GetCurrentFolder(folder))
            absolute = misc::AppendPath(misc::Utf8ToWide(folder), path);
    }
    // The old movie stops first; if PutMovie then fails, it stays stopped and keeps its texture.
    Stop();
    if (!m_Control->PutMovie(absolute))
        return false; // the old texture stays
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    m_Name = StringA88(name ? name : "");
    // Play runs from the stopped state that Stop left, so the new movie starts and takes a fresh
    // sound handle.
    Play();

    m_Texture.reset();
    m_Surface = nullptr;
    // The surface needs both sizes in 1..65535 to fit uint16_t; otherwise there is no texture, and
    // UpdateTexture returns null.
    if (m_Width > 0 && m_Height > 0 && m_Width <= 0xFFFF && m_Height <= 0xFFFF)
        m_Surface = core::CTextureManager::Instance().CreateSurface(uint16_t(m_Width), uint16_t(m_Height));
    if (m_Surface)
        m_Texture = std::make_unique<CTexture>(m_Surface, 0, 0);
    m_Control->SetObjectRects(0, 0, m_Width, m_Height);
    return true;
}

void CFlash::Play()
{
    if (!m_Control || m_State != StateStopped)
        return;
    // Play only starts a stopped movie, and it clears any pause nesting.
    m_PauseCount = 0;
    m_Control->Play();
    IVideoSoundSink& sound = VideoSoundSink();
    m_SoundHandle = int(sound.Play(m_Name.c_str(), -2));
    // The sink's volume for the new handle becomes the unmuted level, so a mute set earlier is
    // applied here.
    m_Volume = sound.GetVolume(IVideoSoundSink::Handle(m_SoundHandle));
    ApplyVolume();
    m_State = StatePlaying;
}

void CFlash::Pause()
{
    if (!m_Control)
        return;
    // The count grows even when the movie is not playing, so each Pause needs its own Resume.
    ++m_PauseCount;
    if (m_State == StatePlaying) {
        m_Control->StopPlay();
        VideoSoundSink().Pause(IVideoSoundSink::Handle(m_SoundHandle), true);
        m_State = StatePaused;
    }
}

void CFlash::Resume()
{
    if (!m_Control)
        return;
    // After two Pause calls the count is 2: the first Resume takes it to 1 and returns, the second
    // takes it to 0 and plays. An unmatched Resume drops it to -1, which is reset to 0.
    if (--m_PauseCount >= 1)
        return;
    m_PauseCount = 0;
    if (m_State == StatePaused) {
        m_Control->Play();
        VideoSoundSink().Pause(IVideoSoundSink::Handle(m_SoundHandle), false);
        m_State = StatePlaying;
    }
}

void CFlash::Stop()
{
    if (!m_Control || m_State == StateStopped)
        return;
    // Rewinds to the first frame, so the next Play starts from the beginning.
    m_Control->GotoFrame(0);
    m_Control->StopPlay();
    VideoSoundSink().Stop(IVideoSoundSink::Handle(m_SoundHandle));
    m_State = StateStopped;
}

void CFlash::ApplyVolume()
{
    // Mute sends 0 to the sink but keeps m_Volume for when the movie is unmuted.
    VideoSoundSink().SetVolume(IVideoSoundSink::Handle(m_SoundHandle), m_Muted ? 0.0f : m_Volume);
}

void CFlash::SetMute(bool mute)
{
    m_Muted = mute;
    if (m_Control)
        ApplyVolume();
}

void CFlash::SetVariable(const std::u16string& name, const std::u16string& value)
{
    if (m_Control)
        m_Control->SetVariable(name, value);
}

std::u16string CFlash::GetVariable(const std::u16string& name)
{
    return m_Control ? m_Control->GetVariable(name) : std::u16string();
}

void CFlash::PauseAll(bool pause)
{
    // A copy: a movie's handlers must not change the list under the loop.
    const std::vector<CFlash*> movies = Movies();
    for (CFlash* movie : movies) {
        if (pause)
            movie->Pause();
        else
            movie->Resume();
        // The movie's own "pause_count" variable follows along: "2" becomes "3" on pause and "1"
        // on resume.
        const int count = ParseCount(movie->GetVariable(u"pause_count")) + (pause ? 1 : -1);
        movie->SetVariable(u"pause_count", misc::Utf8ToWide(std::to_string(count)));
    }
}

CTexture* CFlash::UpdateTexture(bool draw)
{
    // With draw false, or without a surface or control, the current texture is returned unchanged.
    if (draw && m_Texture && m_Surface && m_Control) {
        // The control paints over what the texture held, as into a device context.
        if (!m_Surface->GetBuffer())
            m_Surface->CreateBuffer();
        if (uint32_t* pixels = m_Surface->GetBuffer()) {
            // The row pitch passed is the width in pixels.
            m_Control->Draw(pixels, m_Surface->GetWidth(), m_Surface->GetHeight(), m_Surface->GetWidth());
            m_Surface->CommitBits();
        }
    }
    return m_Texture.get();
}

void CFlash::CheckPlaying()
{
    // Polling this makes a movie that ended on its own go through Stop, which rewinds it and stops
    // its sound.
    if (m_Control && m_State == StatePlaying && !m_Control->IsPlaying())
        Stop();
}

int CFlash::GetTotalFrames() { return m_Control ? m_Control->GetTotalFrames() : -1; }

int CFlash::GetCurrentFrame() { return m_Control ? m_Control->CurrentFrame() : -1; }

void CFlash::SetQuality(int quality)
{
    static const char16_t* const names[] = {u"Low", u"Medium", u"High"};
    // Quality values outside 0..2 are ignored.
    if (m_Control && quality >= 0 && quality <= 2)
        m_Control->PutQuality2(names[quality]);
}

float CFlash::GetInstalledVersion()
{
    // A temporary control is made only to ask for the version; without one the result is 0. The
    // high 16 bits become the integer part, so 655360 gives 10.0.
    std::unique_ptr<video::IFlashControl> control = video::CreateFlashControl();
    return control ? float(control->FlashVersion()) / 65536.0f : 0.0f;
}

} // namespace qz::graphics
