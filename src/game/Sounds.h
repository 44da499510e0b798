#pragma once
// The game's sound clips, made by code (no sound files): "net", "bounce", "rim", "gameover",
// "levelup", "bonus", "lastshot" and "music", mono at 22050 Hz, the same every run.
namespace swish {
class AudioSystem;
void addGameSounds(AudioSystem& audio);
}  // namespace swish
