#include "engine/score/score_play.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>

#include "engine/engine_locks.h"
#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/trigger_matching.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/numeric_helpers.h"
#include "engine/score/score_marks.h"
#include "engine/solution.h"
#include "engine/status_message.h"

ScorePlayState scorePlayState;

namespace {

// A pending entry that carries only a score position for the window.
constexpr int kNoNote = -1;
// No entry in use has it as its key, so a release with it goes by
// position only.
constexpr int kNoKey = PendingNote::kFree;
// No group of any voice: the walk's group once it enters another system.
constexpr int kNoGroup = -2;

TavuPartition* loadedScore() { return currentSolution ? currentSolution->score.get() : nullptr; }

bool ownsTrack(const TavuPartition& score, const ScoreEvent& event, int voice) {
  int track = event.params.track.effective;
  return track >= 0 && track < 16 && score.voice[track] == voice;
}

// The dynamics and pedal words of an event the voice passes.
void playMarks(const TavuPartition& score, const TavuUtilisateur& user, const ScoreEvent& event, int voice,
               int orderIndex, int keys) {
  if (!ownsTrack(score, event, voice) || user.trackVolume[event.params.track.effective] <= 1 || event.selectionne != 1)
    return;
  int markIndex = -1, pedal = 0;
  parseEventMarks(&event, orderIndex, keys, false, nullptr, nullptr, nullptr, nullptr, nullptr, &markIndex, &pedal,
                  nullptr, nullptr);
}

// An event the voice may stop on that the last compile chained into one
// of its groups. A track unmuted since then waits for the recompile: until
// its events have their groups and their ends they are not played.
bool isInVoicePlay(int voice, const ScoreEvent& event) {
  return event.nrIndex >= 0 && isScoreEventPlayable(voice, &event);
}

// Longer than any performance: a timed stop this far away is a length
// the document holds near the end of an int.
constexpr double kLongestPerformanceMs = 24.0 * 60 * 60 * 1000;

// How a member's notes end: its compiled stop rule, but for the two that
// nothing would end.
int stopRule(const ScoreEvent& event, const ScoreEvent& head, bool tiedToKey) {
  // Untied notes with a stop rule of 0 would wait for key -1: they get the
  // shortest timed stop instead.
  if (!tiedToKey && event.arret == 0) return 1;
  if (event.arret / 960.0 * tempoMsPerBeat.load() <= kLongestPerformanceMs) return event.arret;
  // Its note-off would wait for weeks where no key, move or group reaches
  // it: the note ends where the voice's next group begins, which is past
  // the event's own start.
  return -std::max(head.debutPremierNrIndexSuivant, addClamped(event.start, 1));
}

// The chord of a group member, its notes tied to the key or bound to the
// tick where the voice's position ends them.
void playMember(const TavuUtilisateur& user, ScoreEvent& event, const ScoreEvent& head, ScorePosition at, int pitchCode,
                int value, int channel, int keys) {
  // A key without a release (a programme change) ends nothing: its notes
  // go by the position like untied ones.
  const bool keyReleases = triggerHasRelease(pitchCode, value);
  const bool tiedToKey = event.isOff == 1 && keyReleases;
  // Notes that the key ends are no business of the position's release.
  int order = tiedToKey && user.offselecteur ? -2 - at.orderIndex : at.orderIndex;
  playChord(&event.chord, event.nbNote, tiedToKey ? pitchCode : -1, value, channel, keys, 0,
            stopRule(event, head, tiedToKey), order, at.eventIndex);
  if (event.premierNrIndex == 1 && keyReleases && (!tiedToKey || user.offselecteur))
    registerPendingNote(pitchCode, channel, kNoNote, 64, 0, 0, event.arretAffichageSynthese, at.orderIndex,
                        -2 - at.eventIndex, true);
}

// A voice that stops at a group now: 0 is kept for "none".
platform::TimeMs stopTime() {
  platform::TimeMs now = platform::nowMs();
  return now == 0 ? 1 : now;
}

// True when a press comes too soon after the voice stopped to be a new
// gesture rather than a bounce of the last one.
bool isBounce(const TavuUtilisateur& user, int voice) {
  const ScoreVoicePlay& play = scorePlayState.voices[voice];
  if (user.mindelay <= 0 || play.expectedDelay <= 0 || play.lastPlayTime == 0) return false;
  int elapsed = platform::msUntil(play.lastPlayTime, platform::nowMs());
  if (elapsed >= play.expectedDelay) return false;
  return elapsed < play.expectedDelay * user.mindelay / 127;
}

// The voice that a selecteur drives: its own when it is active, else the
// one the previous selecteur drove.
int drivenVoice(const TavuPartition& score, int own, int previous) { return score.voiceActive[own] ? own : previous; }

}  // namespace

void placeScoreVoice(int voice, ScorePosition position) {
  TavuPartition* score = loadedScore();
  if (!score) return;
  std::lock_guard lock(scoreMutex);
  score->voiceOrder[voice] = position.orderIndex;
  score->voiceEvent[voice] = position.eventIndex;
  scorePlayState.voices[voice].placedOn = getScoreEventShort(position.orderIndex, position.eventIndex);
}

void releaseScoreNotesBefore(const ScoreEvent& event, int orderIndex) {
  releasePendingNotes(0, kNoKey, 64, 0, event.start, orderIndex);
}

void releaseAllScoreNotes() {
  releasePendingNotes(0, kNoKey, 64, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

void playScoreVoiceEvent(int voice, int pitchCode, int value, int channel, int keys) {
  TavuPartition* score = loadedScore();
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!score || !user || voice < 0 || voice > 3) return;
  ScorePosition at{score->voiceOrder[voice], score->voiceEvent[voice]};
  SystemRecord* system = nullptr;
  ScoreEventFlags flags;
  ScoreEvent* event = getScoreEvent(at.orderIndex, at.eventIndex, &system, flags);
  if (!event || flags.outOfRange || flags.beyond) return;

  lastScoreVoice = voice;
  user->keyOffset = system->ton;
  if (score->voiceNewSystem[voice]) {
    score->voiceNewSystem[voice] = 0;
    if (at.orderIndex == 0) applyTuning(&score->tuning, -1);
    applyTuning(&system->tuning, -1);
  }
  pushGuiMessage(0, GUI_VOICE_PLAYING + voice, at.orderIndex, at.eventIndex);

  ScoreVoicePlay& play = scorePlayState.voices[voice];
  // The group is the one of the first event played: whatever comes before
  // it (a rest, a track no voice plays, another voice's groups) is passed.
  int group = kNoGroup;
  const ScoreEvent* head = nullptr;
  const ScoreEvent* played = nullptr;
  for (;;) {
    playMarks(*score, *user, *event, voice, at.orderIndex, keys);
    if (isInVoicePlay(voice, *event)) {
      if (played && event->nrIndex != group) {
        pushGuiMessage(0, GUI_VOICE_NEXT + voice, at.orderIndex, at.eventIndex);
        play.lastPlayTime = stopTime();
        play.expectedDelay = measureScoreTempo(*played, event);
        placeScoreVoice(voice, at);
        return;
      }
      if (!played) {
        group = event->nrIndex;
        head = event;
      }
      releaseScoreNotesBefore(*event, at.orderIndex);
      playMember(*user, *event, *head, at, pitchCode, value, channel, keys);
      played = event;
    }
    bool noMoreNotes = false, systemChanged = false;
    bool more = nextScoreEvent(at.eventIndex, at.orderIndex, noMoreNotes, systemChanged);
    if (systemChanged) {
      score->voiceNewSystem[voice] = 1;
      group = kNoGroup;
      scoreTempoReference.start = -1;
    }
    if (more) event = getScoreEventShort(at.orderIndex, at.eventIndex);
    if (!more || !event) break;
  }
  // The end of the score.
  at = {score->order.count - 1, 0};
  pushGuiMessage(0, GUI_VOICE_NEXT + voice, at.orderIndex, at.eventIndex);
  play.lastPlayTime = 0;
  placeScoreVoice(voice, at);
}

void playVoiceIfPlayMode(int voice, int pitchCode, int value, int channel, int keys) {
  scorePlayState.goToStartToggle = false;
  TavuPartition* score = loadedScore();
  if (score && score->playmode[voice] == 1) playScoreVoiceEvent(voice, pitchCode, value, channel, keys);
}

bool playScoreVoice(DispatchContext& event) {
  TavuPartition* score = loadedScore();
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  // With no voice to play, the voice keys stay keys: a keyboard whose every
  // key plays the score must still sound before a score is loaded.
  if (!score || !user || score->activeVoiceCount == 0) return false;
  bool fired = false;
  int voice = 0;
  if (!user->switchMode) {
    for (int selecteur = 0; selecteur < 4; ++selecteur) {
      voice = drivenVoice(*score, selecteur, voice);
      int keys = firesOn(user->voice[selecteur], event);
      if (keys <= 0) continue;
      fired = true;
      if (isBounce(*user, voice))
        setStatusMessage(StatusText::scoreVoiceBounce, voice);
      else
        playVoiceIfPlayMode(voice, event.pitchCode, event.value, event.channel, keys);
    }
    return fired;
  }
  std::array<bool, 4>& ready = scorePlayState.selecteurReady;
  for (int pair = 0; pair < 2; ++pair) {
    voice = drivenVoice(*score, pair, voice);
    const int first = 2 * pair, second = first + 1;
    int keysFirst = firesOn(user->voice[first], event);
    int keysSecond = firesOn(user->voice[second], event);
    if (keysFirst <= 0 && keysSecond <= 0) continue;
    fired = true;
    // The two selecteurs of a voice take turns: each plays once, then
    // waits for the other.
    int turn = keysFirst > 0 && ready[first] ? first : keysSecond > 0 && ready[second] ? second : -1;
    if (turn < 0) {
      setStatusMessage(StatusText::scoreVoiceInactive, voice);
      continue;
    }
    ready[turn] = false;
    ready[turn ^ 1] = true;
    playVoiceIfPlayMode(voice, event.pitchCode, event.value, event.channel, turn == first ? keysFirst : keysSecond);
  }
  return fired;
}

void resetScorePlay() {
  for (ScoreVoicePlay& play : scorePlayState.voices) play.lastPlayTime = 0;
  scorePlayState.selecteurReady.fill(true);
  scorePlayState.goToStartToggle = true;
  // Each active voice on its first group, so that the first press plays it
  // whole and the window shows where it waits.
  const TavuPartition* score = loadedScore();
  std::array<bool, 4> active{};
  for (int voice = 0; voice < 4; ++voice) active[voice] = score && score->voiceActive[voice];
  ScoreVoicePositions targets{};
  alignScoreVoices(active, {}, targets);
  for (int voice = 0; voice < 4; ++voice) placeScoreVoice(voice, targets[voice]);
}
