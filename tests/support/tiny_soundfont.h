#pragma once
// A SoundFont written by the test itself: every preset plays one looped
// sine sample at 440 Hz for key 69, so a test can hear which notes sound
// and at which pitch without shipping a font.

#include <string>
#include <vector>

struct TinyPreset {
  int bank = 0;
  int programme = 0;
};

// Writes an SF2 file with one preset per entry, all on the one sine
// instrument, and the INFO texts name, copyright and comment.
void writeTinySoundfont(const std::string& path, const std::vector<TinyPreset>& presets,
                        const std::string& name = "Tiny sine", const std::string& copyright = "none",
                        const std::string& comment = "test font");
