#pragma once
// The OpenAL calls the sound pool makes, behind plain types: the device and its context (one per
// process), sources, buffers and their queues. Every call leaves OpenAL's error state as OpenAL
// left it, so the caller can check it with TakeError / TakeContextError right after the call.
#include <cstdint>
#include <string>

namespace qz::al {

using SourceId = uint32_t;
using BufferId = uint32_t;

enum class SourceState { Initial, Playing, Paused, Stopped };

// Device and context.
bool OpenDevice();          // the default device (or the loopback device for tests); false: none
void CloseDevice();
bool HasDevice();
bool CreateContext();       // on the open device, made current; false when it could not be made
void DestroyContext();      // makes no context current and destroys it
bool HasContext();
void SetListenerDefaults(); // at the origin, at rest, facing -z with +y up

// The OpenAL error text of the last call, null when there was none (clears the error).
const char* TakeError();
const char* TakeContextError();

// Sources and buffers.
SourceId GenSource();
void DeleteSource(SourceId source);
void GenBuffers(int count, BufferId* buffers);
void DeleteBuffers(int count, const BufferId* buffers);
void BufferData(BufferId buffer, bool stereo, const void* data, int bytes, int rate);
int GetBufferSize(BufferId buffer);
void QueueBuffers(SourceId source, int count, const BufferId* buffers);
void UnqueueBuffers(SourceId source, int count, const BufferId* buffers);
int GetBuffersProcessed(SourceId source);
int GetBuffersQueued(SourceId source);
SourceState GetSourceState(SourceId source);
void Play(SourceId source);
void Pause(SourceId source);
void Stop(SourceId source);
void SetGain(SourceId source, float gain);
float GetGain(SourceId source);
// Seconds into the buffer being played; false when OpenAL reported an error.
bool GetSecOffset(SourceId source, float* seconds);

// Device watching: the first entry of the full device list (OpenAL Soft's default-device answer
// comes from its first probe only and never changes), and whether the open device is connected.
std::string FirstDeviceName();
bool IsDeviceConnected();

// Tests: the next OpenDevice opens a loopback device that mixes only when asked, at `rate` Hz,
// 16-bit stereo. RenderLoopback mixes `frames` frames into `out` (2 samples a frame); false
// when no loopback device is open.
void UseLoopbackDevice(bool on, int rate = 44100);
bool RenderLoopback(int16_t* out, int frames);

} // namespace qz::al
