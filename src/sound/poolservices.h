#pragma once
// What the OpenAL pool takes from the sound module, which stands above it: the decoder its
// channels stream from and the application clock.

namespace qz::sound {

// Installs the Ogg Vorbis decoder as the pool's channel decoder and the application time as its
// clock. The audio manager calls it before it opens OpenAL; again is harmless.
void InstallPoolServices();

} // namespace qz::sound
