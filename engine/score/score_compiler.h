#pragma once
// The score compiler: turns each event's position (ticks, or measure, beat
// unit and tick) into both forms in the beat units of the tempo in force,
// counts and ends the measures of each system, fills empty measures,
// parses the event texts, and chains each voice's events into groups of
// simultaneous notes with the rule that ends them. The score play, the
// score commands and the layout read only what it writes.
//
// The thread that holds the engine lock pair; one compile at a time.

#include "engine/records/partition.h"
#include "engine/score/item_inheritance.h"
#include "engine/score/system_times.h"

// Processes one tempo record in the running compile: an inactive one takes
// the tempo in force, an active one becomes it, a change of signature off
// the first beat of a measure is refused. Without a record, the event's
// chord tempo is taken.
void compileTempoMarker(TempoRecord* record, ScoreEvent* event);
// Compiles the event at `index` of `system`; the index of the next event
// to compile (an earlier one when a tempo change moved to the start of its
// measure).
int compileScoreEvent(ScoreEvent& event, int index, const ItemParams* parent, UsedChannels& used, int systemIndex,
                      SystemRecord& system, bool imported);
void compileSystem(SystemRecord& system, const ItemParams* parent, UsedChannels& used, int systemIndex);

// Forms the next group of simultaneous notes of a voice in the chain
// entries of the systems, which chainScoreVoices writes back into the
// events; true when one was completed and more events follow.
bool chainVoiceEvents(int voice);
bool chainVoiceEventsIfPlayed(int voice);
// The chain entries of the system at a valid play-order entry of the loaded
// score, as its last compile left them, read again when that system is not
// the one its compile filled them from.
SystemTimes& systemTimesAt(const TavuPartition& score, int orderIndex);
// The entries the last compile left of the system at `systemIndex` of the
// loaded score; none when they are not that system's.
const SystemTimes* compiledSystemTimes(const SystemRecord& system, int systemIndex);
// How the notes of the event at `eventIndex` end for `voice`: minus the
// tick at which a legato successor takes over, else its length in unit
// ticks. Both read the event and the later ones in the chain entries of
// their system.
int legatoEnd(const SystemTimes& times, int eventIndex, int voice, bool atSystemEnd);
// Unit ticks up to the next later event of the voice that starts inside
// this one, or 0; `endTick` receives that start (or this event's end).
int overlapGap(const SystemTimes& times, int eventIndex, int voice, bool atSystemEnd, int& endTick);

// The compile of the loaded score: its compiled fields reset, its tempo
// and block applied, then every system in list order.
void compileScore(UsedChannels& used);
// Every voice chained from the start of the score, as the last compileScore
// left it; voices left active are counted in the score's activeVoiceCount.
void chainScoreVoices();
// Forgets the tempo in force, as a new recompile does.
void resetScoreCompile();

// The record's own beat where it has one (an inactive record holds a copy
// of the tempo in force), else 4/4: what every compiled measure counts in.
const TempoRecord& compiledBeat(const TempoRecord& tempo);

// Where the measure of a compiled event begins, in the ticks of `start`.
int compiledMeasureStart(const ScoreEvent& event);
// The events of `measure` of a compiled table replaced by copies of
// another measure's compiled events, moved by the distance between the two
// measures' starts and placed by time; the other measures stay. Nothing
// when the table has no event in `measure` to measure from.
void replaceMeasureEvents(ScoreEventList& table, int measure, const ScoreEventList& copied);
