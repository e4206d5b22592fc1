#pragma once
// The two flat elements of the hardware document: `audio`, with the audio
// device, the audio instrument's input rows, reverb and chorus, the VST
// effects, the master volume and the recording file; and `joystick`, with
// the joystick plug-in and the settings of the twelve axes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "documents/element_table.h"
#include "documents/stored_paths.h"
#include "engine/records/materiel.h"

// An audio-instrument row is written only while it has an input
// (`chanasio` 0 or more). A VST effect's file and its FXP file are read
// together: an `vstein` or `vsteout` that is absent or empty leaves both as
// they are.
const ElementDescription<TavuMateriel>& audioElement();
// Every one of its 99 attributes always written.
const ElementDescription<TavuMateriel>& joystickElement();

// Whether `element` names a file in attribute `name`: present and not empty.
bool attributeNamesFile(const wxXmlNode* element, const std::string& name);

// Attributes over a member of the hardware record, always written, with the
// default of the record's.
Field<TavuMateriel> hardwareInteger(std::string name, int TavuMateriel::*member, WriteWhen when = WriteWhen::always);
Field<TavuMateriel> hardwareFlag(std::string name, std::uint8_t TavuMateriel::*member);

// Entry `index` of an array member of the hardware record, for the tables.
template <typename T, std::size_t N>
std::function<T&(TavuMateriel&)> hardwareEntry(std::array<T, N> TavuMateriel::*member, int index) {
  return [member, index](TavuMateriel& hardware) -> T& { return (hardware.*member)[index]; };
}
