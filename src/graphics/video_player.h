#pragma once
// Plays Ogg Theora videos into a texture through the video kit (src/platforms/video), which
// decodes ahead on its one worker thread: a plain video, a video with a separate alpha video, or
// a video whose lower half is the alpha of its upper half.
#include <memory>

#include "graphics/texture.h"

namespace qz::core {
class CGroupTimer;
class CTimer;
} // namespace qz::core

namespace qz::video {
class TheoraVideoClip;
class TheoraVideoManager;
} // namespace qz::video

namespace qz::graphics {

class CRenderer;
class CSurface;

class CVideoPlayer {
public:
    // The player's timer joins `group` (the time manager's root group when null).
    explicit CVideoPlayer(core::CGroupTimer* group = nullptr);
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    bool LoadFromFile(const char* path);
    bool LoadFromFile(const char* colourPath, const char* alphaPath);
    bool LoadFromFileAlpha(const char* path);
    void Update();
    void Draw(CRenderer* renderer, float x, float y);
    void Draw(CRenderer* renderer, float x, float y, float width, float height);
    int GetWidth() const;
    int GetHeight() const;
    bool IsTransparent(int x, int y) const;
    float GetTime() const;
    float GetDuration() const;
    void Release();

    CTexture* GetTexture() { return &m_Texture; }
    CSurface* GetSurface() const { return m_Surface; }
    core::CTimer* GetTimer() const { return m_Timer; }
    video::TheoraVideoClip* GetClip() const { return m_ColourClip; }
    video::TheoraVideoClip* GetAlphaClip() const { return m_AlphaClip; }

    static void PauseCurrent();
    static void ResumeCurrent();
    static void SetSoundVolume(float volume);
    static float GetSoundVolume();
    static CVideoPlayer* GetCurrent();

private:
    bool LoadColour(const char* path, bool packedAlpha);

    core::CTimer* m_Timer = nullptr;
    // Shared by every player: the kit and its worker live while a player holds them.
    std::shared_ptr<video::TheoraVideoManager> m_Kit;
    video::TheoraVideoManager* m_Manager = nullptr;
    CSurface* m_Surface = nullptr;
    CTexture m_Texture;
    video::TheoraVideoClip* m_ColourClip = nullptr;
    bool m_PackedAlpha = false;
    video::TheoraVideoClip* m_AlphaClip = nullptr;
};

} // namespace qz::graphics
