#pragma once
// The way decoded sound of a clip leaves the kit. InsertData runs on the kit's worker thread, in
// step with the frames decoded: a block of samples never runs ahead of the last decoded frame.
namespace qz::video {

class TheoraVideoClip;

class TheoraAudioInterface {
public:
    TheoraAudioInterface(TheoraVideoClip* owner, int channels, int frequency)
        : m_Clip(owner), m_Channels(channels), m_Frequency(frequency)
    {
    }
    virtual ~TheoraAudioInterface() = default;
    // One float array per channel, `samples` values each (-1 .. 1).
    virtual void InsertData(float** channels, int samples) = 0;

    TheoraVideoClip* GetClip() const { return m_Clip; }
    int GetChannels() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }

protected:
    TheoraVideoClip* m_Clip;
    int m_Channels;
    int m_Frequency;
};

class TheoraAudioInterfaceFactory {
public:
    virtual ~TheoraAudioInterfaceFactory() = default;
    // Null leaves the clip without sound output.
    virtual TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int frequency) = 0;
};

} // namespace qz::video
