#pragma once
// The application's side of the bridges between engine modules: where a lower module needs
// something from beside or above it, it owns a small interface and this installs the
// implementation. Videos and Flash movies (graphics) get their sound from the audio manager and
// the OpenAL pool, clips (anim) their sound cues from the audio manager.

namespace qz::core {

// Installs every bridge; again is harmless. CApplication::Init calls it once the audio manager
// is there.
void InstallEngineBridges();
// Takes them out again: the engine modules go back to their defaults (silent videos and clips).
void RemoveEngineBridges();

} // namespace qz::core
