/*
 * Maps a Tuning, with its programmes and tempo, to nested XML elements by declaring tables of
 * fields instead of writing parse and print code by hand. Each element function builds its table
 * once, in a local static, and hands out a reference to it, so a parent table can name its child's
 * table while it is being built. Conditions on single fields decide what reaches the file. Rules
 * that involve several attributes at once run in the finishRead hooks, which compare the filled
 * record with its state before the read.
 */
#include "documents/tuning_elements.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

#include "documents/stored_paths.h"

namespace {
using TuningField = Field<Tuning>;
using TempoField = Field<TempoRecord>;
using ProgrammeField = Field<ProgrammeRecord>;

// The keyboard position means something only beside a text, so x and y are tied to this test.
// Without it, their WriteWhen::always would put them in the file even for a tuning that has no
// keyboard text.
bool hasKeyboardText(const Tuning& tuning) { return !tuning.keyboardText.empty(); }

// Works on the whole Tuning, not on a record of its own: the keyboard's values are plain members
// of Tuning, and the element exists only in the file. With neither bitmap nor text there is
// nothing left to write, and omitWhenEmpty drops the element.
const ElementDescription<Tuning>& keyboardElement() {
  static const ElementDescription<Tuning> description{
      .name = "keyboard",
      .fields =
          {
              TuningField::path("bitmap", &Tuning::keyboardBitmap, &Tuning::keyboardBitmapUnresolved)
                  .clearedWhenAbsent(),
              TuningField::integer("x", &Tuning::keyboardX, 0, WriteWhen::always).writtenOnlyIf(hasKeyboardText),
              TuningField::integer("y", &Tuning::keyboardY, 0, WriteWhen::always).writtenOnlyIf(hasKeyboardText),
              TuningField::text(FieldType::content, "", &Tuning::keyboardText),
          },
      .omitWhenEmpty = true,
  };
  return description;
}

// Like the keyboard, this reads and writes members of Tuning directly. The whole element depends
// on the file: type, volume and the two flags are marked as always written, but without a playback
// file, resolved or not, none of them is stored.
const ElementDescription<Tuning>& playbackElement() {
  static const ElementDescription<Tuning> description{
      .name = "playback",
      .fields =
          {
              TuningField::path("file", &Tuning::playbackFile, &Tuning::playbackFileUnresolved).clearedWhenAbsent(),
              TuningField::integer("type", &Tuning::playbackType, 0, WriteWhen::always),
              TuningField::flag("usetempo", &Tuning::playbackUseTempo, 1, WriteWhen::always),
              TuningField::integer("volume", &Tuning::playbackVolume, 64, WriteWhen::always),
              TuningField::flag("forwardmidi", &Tuning::playbackForwardMidi, 1, WriteWhen::always),
          },
      .writtenIf = [](const Tuning& tuning) { return hasFile(tuning.playbackFile, tuning.playbackFileUnresolved); },
  };
  return description;
}

// Adds in 64 bits because the numerators come from a file and may be huge. Three values of
// 2147483647 make 6442450941, which would overflow an int before finishTempo could refuse it.
std::int64_t numeratorTotal(const TempoRecord& tempo) {
  return std::accumulate(std::begin(tempo.numerateur), std::end(tempo.numerateur), std::int64_t{0});
}

// The measure is divided by the numerators' sum and the denominator later
// on; values that cannot do that are refused here, where they are read.
void finishTempo(const wxXmlNode* element, TempoRecord& tempo, const TempoRecord& before) {
  // Only receives the value so that the presence of the attribute can be tested; the field table
  // stores microsecperquarter itself.
  int fixed = 0;
  if (getLongAttr(element, "microsecperquarter", fixed)) {
    // A fixed tempo and a range exclude each other, and -1 in both ends marks that there is no
    // range. This overrides any min and max read from the same element.
    tempo.min = -1;
    tempo.max = -1;
  } else if (tempo.min > tempo.max) {
    // A range read as min 140 and max 90 becomes 90 to 140, so later code can rely on min not
    // being above max.
    std::swap(tempo.min, tempo.max);
  }
  // Checked on the sum, not on each numerator, because unused slots are normally 0: 4, 0, 0 gives
  // 4 and passes, while 0, 0, 0 gives 0 and is refused. The upper bound keeps the cast to int
  // below exact.
  std::int64_t total = numeratorTotal(tempo);
  if (total < 1 || total > std::numeric_limits<int>::max()) {
    // The three numerators are restored together, since mixing old and new ones would make a
    // signature that neither the file nor the record had.
    std::copy(std::begin(before.numerateur), std::end(before.numerateur), tempo.numerateur);
    // The sum must be taken again here, or numeratorSum would describe the refused numerators.
    total = numeratorTotal(tempo);
  }
  // The sum is derived and has no attribute of its own, so each read has to refresh it: 3, 2 and 2
  // store 7.
  tempo.numeratorSum = static_cast<int>(total);
}

// A pointer to member cannot name one slot of an array, so the field table gets one instance of
// this function for each numerator.
template <int Index>
int& numerator(TempoRecord& tempo) {
  return tempo.numerateur[Index];
}

// Guards the fields that tie a programme to a channel and its curves, which a preset leaves out.
bool notPreset(const ProgrammeRecord& programme) { return programme.isPreset == 0; }

// A function rather than a braced list, because the numbered attributes are added in loops.
std::vector<ProgrammeField> chanTuningFields() {
  // Shorthand for the integers whose default is -1. The two curve fields do not use it, as their
  // neutral value is kCurveUnchanged.
  auto minusOne = [](const char* name, int ProgrammeRecord::*member) {
    return ProgrammeField::integer(name, member, -1);
  };
  std::vector<ProgrammeField> fields{
      ProgrammeField::text(FieldType::textElement, "name", &ProgrammeRecord::name),
      ProgrammeField::integer("chan", &ProgrammeRecord::chan, 0, WriteWhen::always).writtenOnlyIf(notPreset),
      minusOne("extension", &ProgrammeRecord::extension).writtenOnlyIf(notPreset),
      ProgrammeField::integer("equalizer", &ProgrammeRecord::equalizer, kCurveUnchanged).writtenOnlyIf(notPreset),
      ProgrammeField::integer("compressor", &ProgrammeRecord::compressor, kCurveUnchanged).writtenOnlyIf(notPreset),
      ProgrammeField::path("sysex", &ProgrammeRecord::sysex, &ProgrammeRecord::sysexUnresolved),
      ProgrammeField::integer("portsysex", &ProgrammeRecord::portsysex, 0, WriteWhen::always)
          .writtenOnlyIf([](const ProgrammeRecord& p) { return hasFile(p.sysex, p.sysexUnresolved); }),
      minusOne("prog", &ProgrammeRecord::prog),
      minusOne("bank", &ProgrammeRecord::bank),
      minusOne("vol", &ProgrammeRecord::vol),
      minusOne("volumetrack", &ProgrammeRecord::volumetrack),
      minusOne("pan", &ProgrammeRecord::pan),
      minusOne("chorus", &ProgrammeRecord::chorus),
      minusOne("reverb", &ProgrammeRecord::reverb),
  };
  // data1 and data2 of each control-change slot, from the last slot down.
  for (int i = 5; i >= 0; --i) {
    // The slot number is appended to the name, so slot 5 gives data15 and data25. The lambdas
    // capture i by value because they are called long after the loop has ended.
    fields.push_back(ProgrammeField::integer(
        "data1" + std::to_string(i), [i](ProgrammeRecord& p) -> int& { return p.data1[i]; }, kNoControlChange));
    // A controller value is stored only when its slot names a controller. It is then written even
    // when it is 0, since 0 is a real value there.
    fields.push_back(
        ProgrammeField::integer(
            "data2" + std::to_string(i), [i](ProgrammeRecord& p) -> int& { return p.data2[i]; }, 0, WriteWhen::always)
            .writtenOnlyIf([i](const ProgrammeRecord& p) { return p.data1[i] != kNoControlChange; }));
  }
  for (int i = 11; i >= 0; --i)
    fields.push_back(ProgrammeField::integer(
        "portrestriction" + std::to_string(i), [i](ProgrammeRecord& p) -> int& { return p.portrestriction[i]; }, -1));
  fields.push_back(minusOne("bendrange", &ProgrammeRecord::bendrange));
  return fields;
}
}  // namespace

const ElementDescription<ProgrammeRecord>& chanTuningElement() {
  static const ElementDescription<ProgrammeRecord> description{
      .name = "chantuning",
      .fields = chanTuningFields(),
      .finishRead =
          [](const wxXmlNode* element, ProgrammeRecord& programme, const ProgrammeRecord& before) {
            // Serves only to find out whether the attribute is there; the path field has already
            // handled its value.
            std::string sysex;
            // A port without its sysex is ignored: whatever the fields put into portsysex is
            // replaced by the value from before the read.
            if (!getStringAttr(element, "sysex", sysex)) programme.portsysex = before.portsysex;
          },
  };
  return description;
}

// A set without programmes is still written when it has a name, so the name is not lost.
const ElementDescription<ProgrammeSet>& chanTuningListElement() {
  static const ElementDescription<ProgrammeSet> description{
      .name = "listechantuning",
      .fields =
          {
              Field<ProgrammeSet>::text(FieldType::textElement, "name", &ProgrammeSet::name),
              Field<ProgrammeSet>::list(std::nullopt, &ProgrammeSet::programme, chanTuningElement()),
          },
      .writtenIf = [](const ProgrammeSet& set) { return !set.programme.empty() || !set.name.empty(); },
  };
  return description;
}

// An inactive tempo is left out altogether, including its range and time signature. The defaults
// describe 4 over 4, with the first numerator at 4 and the others at 0. finishTempo needs all
// three numerators in place, so its checks sit in the finishing hook and not on the single fields.
const ElementDescription<TempoRecord>& tempoElement() {
  static const ElementDescription<TempoRecord> description{
      .name = "tempo",
      .fields =
          {
              TempoField::flag("actif", &TempoRecord::actif, 0, WriteWhen::always),
              TempoField::flag("display", &TempoRecord::display, 1),
              TempoField::integer("microsecperquarter", &TempoRecord::microsecperquarter, 1000000, WriteWhen::never),
              TempoField::integer("min", &TempoRecord::min, -1, WriteWhen::always),
              TempoField::integer("max", &TempoRecord::max, -1, WriteWhen::always),
              TempoField::integer("gap", &TempoRecord::gap, 20, WriteWhen::always),
              TempoField::integer("denominateur", &TempoRecord::denominateur, 4, WriteWhen::always).limitedTo(1, 96),
              TempoField::integer("numerateur0", numerator<0>, 4, WriteWhen::always),
              TempoField::integer("numerateur1", numerator<1>, 0, WriteWhen::always),
              TempoField::integer("numerateur2", numerator<2>, 0, WriteWhen::always),
          },
      .writtenIf = [](const TempoRecord& tempo) { return tempo.actif == 1; },
      .finishRead = finishTempo,
  };
  return description;
}

// Programmes and tempo are records inside the Tuning, whereas playback and keyboard receive the
// same Tuning again through std::identity, because their values are its own members.
const ElementDescription<Tuning>& tuningElement() {
  static const ElementDescription<Tuning> description{
      .name = "tuning",
      .fields =
          {
              TuningField::flag("resetallcontroller", &Tuning::resetallcontroller, 0),
              TuningField::integer("volumetrack", &Tuning::volumetrack, -1),
              TuningField::text(FieldType::textElement, "name", &Tuning::name),
              TuningField::child<ProgrammeSet>(&Tuning::listechantuning, chanTuningListElement()),
              TuningField::child<TempoRecord>(&Tuning::tempo, tempoElement()),
              TuningField::child<Tuning>(std::identity(), playbackElement()),
              TuningField::child<Tuning>(std::identity(), keyboardElement()),
          },
      .omitWhenEmpty = true,
  };
  return description;
}
