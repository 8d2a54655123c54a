#pragma once
// A Flash movie drawn into a texture, hosted on a Flash player control (src/platforms/video/
// flash_control.h). The sound declared under the movie's name plays, pauses and stops with it.
// Without a control (no Flash player exists on this platform) the movie file's header is still
// read through the game pack, and every operation that needs the control does nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/flash_movie_header.h"
#include "misc/string.h"

namespace qz::video {
class IFlashControl;
}

namespace qz::graphics {

class CSurface;
class CTexture;

class CFlash {
public:
    enum State { StatePaused = 0, StatePlaying = 1, StateStopped = 2 };

    CFlash(const std::u16string& path, int width, int height, const char* name);
    virtual ~CFlash();
    CFlash(const CFlash&) = delete;
    CFlash& operator=(const CFlash&) = delete;

    bool LoadMovie(const std::u16string& path, int width, int height, const char* name);
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void SetVariable(const std::u16string& name, const std::u16string& value);
    std::u16string GetVariable(const std::u16string& name);
    // With draw set, the control paints itself into the texture first.
    CTexture* UpdateTexture(bool draw);
    void CheckPlaying();
    void GetSize(int& width, int& height) const
    {
        width = m_Width;
        height = m_Height;
    }
    int GetTotalFrames();
    int GetCurrentFrame();
    // 0 "Low", 1 "Medium", 2 "High".
    void SetQuality(int quality);
    int GetState() const { return m_State; }
    void SetMute(bool mute);
    int GetPauseCount() const { return m_PauseCount; }
    bool HasControl() const { return m_Control != nullptr; }
    int GetSoundHandle() const { return m_SoundHandle; }
    // The header of the movie last read, and whether there was one.
    const FlashMovieHeader& GetMovieHeader() const { return m_Header; }
    bool HasMovieHeader() const { return m_HasHeader; }

    static void PauseAll(bool pause);
    // The Flash player's major version, 0 when no control can be created.
    static float GetInstalledVersion();
    static size_t GetMovieCount();

private:
    void ApplyVolume();
    bool ReadHeader(const std::u16string& path);

    std::unique_ptr<video::IFlashControl> m_Control;
    int m_State = StateStopped;
    int m_Width = 0;
    int m_Height = 0;
    int m_PauseCount = 0;
    std::unique_ptr<CTexture> m_Texture;
    CSurface* m_Surface = nullptr;
    StringA88 m_Name;
    int m_SoundHandle = -1;
    float m_Volume = 100.0f;
    bool m_Muted = false;
    FlashMovieHeader m_Header;
    bool m_HasHeader = false;
};

} // namespace qz::graphics
