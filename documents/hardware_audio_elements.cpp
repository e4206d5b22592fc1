/*
 * Builds the field tables of two elements that lie flat over the hardware record, each table once,
 * in a function-local static. Single members go through hardwareInteger and hardwareFlag and array
 * entries through entryField, and all of them take their defaults from one shared default record.
 * Reading the audio element ends in keepEffectsNotNamed, which takes back what the field walk read
 * for an effect whose plug-in file the element does not name.
 */
#include "documents/hardware_audio_elements.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
using M = TavuMateriel;
using HardwareField = Field<TavuMateriel>;

// A function-local static is built at its first use, so the tables can read it whatever the order
// in which other statics are initialised.
const TavuMateriel& defaults() {
  static const TavuMateriel record;
  return record;
}

// The array's element type picks the kind of attribute: a std::uint8_t entry becomes a flag, any
// other an integer. The index is used unchecked, so callers must keep it below N.
template <typename T, std::size_t N>
HardwareField entryField(std::string name, std::array<T, N> M::*member, int index) {
  int defaultValue = (defaults().*member)[index];
  if constexpr (std::is_same_v<T, std::uint8_t>)
    return HardwareField::flag(std::move(name), hardwareEntry(member, index), defaultValue, WriteWhen::always);
  else
    return HardwareField::integer(std::move(name), hardwareEntry(member, index), defaultValue, WriteWhen::always);
}

// A VST effect: its plug-in file and the FXP file read with it.
struct EffectFiles {
  // Pointers to members let one loop build, and one rule restore, the same four strings for both
  // effects.
  std::string M::*file;
  std::string M::*fileUnresolved;
  std::string M::*fxp;
  std::string M::*fxpUnresolved;
  const char* name;
};

const std::array<EffectFiles, 2> kEffects{{
    {&M::vstein, &M::vsteinUnresolved, &M::vsteinfxp, &M::vsteinfxpUnresolved, "vstein"},
    {&M::vsteout, &M::vsteoutUnresolved, &M::vsteoutfxp, &M::vsteoutfxpUnresolved, "vsteout"},
}};

// The values of an audio-instrument row. A row is written whole once any
// of them was set, with or without an input.
constexpr std::array kRowValues{std::pair{"pitch", &M::pitch}, std::pair{"chanplay", &M::chanplay},
                                std::pair{"chanpitch0", &M::chanpitch0}, std::pair{"chanasio", &M::chanasio}};

std::vector<HardwareField> audioFields() {
  std::vector<HardwareField> fields{
      hardwareInteger("bassasio", &M::bassasio),
      hardwareInteger("canalasio", &M::canalasio),
      hardwareInteger("bassmididelay", &M::bassmididelay),
      hardwareInteger("vol", &M::audioVol),
      hardwareFlag("mastervolumesysex", &M::mastervolumesysex),
      hardwareFlag("masterautoadjust", &M::masterautoadjust),
      hardwareFlag("reverb", &M::reverb),
      hardwareInteger("reverb_InGain", &M::reverb_InGain, WriteWhen::notDefault),
      hardwareInteger("reverb_ReverbMix", &M::reverb_ReverbMix, WriteWhen::notDefault),
      hardwareInteger("reverb_ReverbTime", &M::reverb_ReverbTime, WriteWhen::notDefault),
      hardwareInteger("reverb_HighFreqRTRatio", &M::reverb_HighFreqRTRatio),
      hardwareFlag("chorus", &M::chorus),
      hardwareInteger("chorus_WetDryMix", &M::chorus_WetDryMix, WriteWhen::notDefault),
      hardwareInteger("chorus_Depth", &M::chorus_Depth, WriteWhen::notDefault),
      hardwareInteger("chorus_Feedback", &M::chorus_Feedback, WriteWhen::notDefault),
      hardwareInteger("chorus_Frequency", &M::chorus_Frequency, WriteWhen::notDefault),
      hardwareInteger("chorus_Waveform", &M::chorus_Waveform, WriteWhen::notDefault),
      hardwareInteger("chorus_Delay", &M::chorus_Delay, WriteWhen::notDefault),
      hardwareInteger("chorus_Phase", &M::chorus_Phase, WriteWhen::notDefault),
      // The recording file is created, not looked for: a plain text.
      HardwareField::text(FieldType::text, "fileout", &M::fileout),
  };
  for (const EffectFiles& effect : kEffects) {
    fields.push_back(HardwareField::path(effect.name, effect.file, effect.fileUnresolved));
    // Once the effect has a file, here or only as kept text, its FXP attribute is written even
    // when empty. Without a file neither attribute appears.
    fields.push_back(
        HardwareField::path(std::string(effect.name) + "fxp", effect.fxp, effect.fxpUnresolved, WriteWhen::always)
            .writtenOnlyIf([effect](const M& hardware) {
              return hasFile(hardware.*effect.file, hardware.*effect.fileUnresolved);
            }));
  }
  for (int row = 0; row < kAudioInstrumentRows; ++row) {
    // With only pitch3 changed, the test holds for row 3 and pitch3, chanplay3, chanpitch03 and
    // chanasio3 are all written; an untouched row writes none of them.
    auto isSet = [row](const M& hardware) {
      for (auto [prefix, member] : kRowValues)
        if ((hardware.*member)[row] != (defaults().*member)[row]) return true;
      return false;
    };
    for (auto [prefix, member] : kRowValues)
      fields.push_back(entryField(prefix + std::to_string(row), member, row).writtenOnlyIf(isSet));
  }
  return fields;
}

// Runs after the fields were read. An element with `vsteinfxp` but no `vstein` has by then
// replaced the FXP file, so all four strings go back to their earlier values and a plug-in never
// ends up with another one's FXP file.
void keepEffectsNotNamed(const wxXmlNode* element, M& hardware, const M& before) {
  for (const EffectFiles& effect : kEffects) {
    if (attributeNamesFile(element, effect.name)) continue;
    for (std::string M::*member : {effect.file, effect.fileUnresolved, effect.fxp, effect.fxpUnresolved})
      hardware.*member = before.*member;
  }
}

std::vector<HardwareField> joystickFields() {
  std::vector<HardwareField> fields{
      HardwareField::path("dll", &M::joystickDll, &M::joystickDllUnresolved, WriteWhen::always)};
  for (int joystick = 0; joystick < 2; ++joystick) {
    // One value per joystick, not per axis. Its limits are not set here: finishMateriel checks
    // them when the whole document was read.
    fields.push_back(entryField("velo" + std::to_string(joystick), &M::joyVeloAxis, joystick));
    for (int axis = 0; axis < kJoystickAxes / 2; ++axis) {
      // Both joysticks share one flat array, six axes each: joystick 1, axis 2 is entry 6 + 2 = 8,
      // while its attributes end in the digits 12, as in `chan12`.
      int k = kJoystickAxes / 2 * joystick + axis;
      std::string digits = std::to_string(joystick) + std::to_string(axis);
      fields.push_back(entryField("chan" + digits, &M::joyChan, k));
      fields.push_back(entryField("type" + digits, &M::joyType, k));
      fields.push_back(entryField("data1" + digits, &M::joyData1, k));
      fields.push_back(entryField("mindata2" + digits, &M::joyMinData2, k));
      fields.push_back(entryField("button0" + digits, &M::joyButton0, k));
      fields.push_back(entryField("maxdata2" + digits, &M::joyMaxData2, k));
      fields.push_back(entryField("neutredata2" + digits, &M::joyNeutreData2, k));
      fields.push_back(entryField("stabilitedata2" + digits, &M::joyStabiliteData2, k));
    }
  }
  return fields;
}
}  // namespace

// The member pointer serves as accessor and also fetches the default, so changing the record's
// initial value changes what WriteWhen::notDefault leaves out.
HardwareField hardwareInteger(std::string name, int M::*member, WriteWhen when) {
  return HardwareField::integer(std::move(name), member, defaults().*member, when);
}

HardwareField hardwareFlag(std::string name, std::uint8_t M::*member) {
  return HardwareField::flag(std::move(name), member, defaults().*member, WriteWhen::always);
}

// A file named but not found on this machine counts too, since only the attribute's text is looked
// at.
bool attributeNamesFile(const wxXmlNode* element, const std::string& name) {
  std::string text;
  return getStringAttr(element, name, text) && !text.empty();
}

// Callers keep references to this table inside fields of their own, so it must stay a static.
const ElementDescription<TavuMateriel>& audioElement() {
  static const ElementDescription<TavuMateriel> description{
      .name = "audio",
      .fields = audioFields(),
      .finishRead = keepEffectsNotNamed,
  };
  return description;
}

const ElementDescription<TavuMateriel>& joystickElement() {
  static const ElementDescription<TavuMateriel> description{
      .name = "joystick",
      .fields = joystickFields(),
  };
  return description;
}
