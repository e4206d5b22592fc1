#pragma once
// Recording of the audio output: while the record command is on, the mixed
// output is captured, as raw float samples, into a temporary file; when the
// output closes, everything captured becomes one 16-bit WAV file.

#include <string>

// GUI thread. A relative name is taken under the user's data folder.
bool setRecordFileName(const std::string& name);
// GUI thread: starts (true) or pauses (false) the capture; the first call
// of either kind creates the capture file. False, logged, when there is no
// file name or no capture can be made.
bool startAudioRecording(bool on);
// GUI thread: ends the capture and writes the WAV file on a thread of its
// own, so that a long recording does not hold up a restart.
void stopAudioRecording();
// Waits for the WAV files still being written (at exit).
void waitForAudioRecordings();
