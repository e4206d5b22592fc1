#pragma once
// The hardware document (.tvm): the `hardware` element with the MIDI input
// and output ports and their devices, the MIDI options, curves, processors,
// balances, shortcuts, presets, tunings, audio and joysticks, and its save
// and load.

#include <string>

#include "documents/document_load.h"
#include "documents/element_table.h"
#include "engine/records/materiel.h"

// The document element. A port's device is stored by its name (the
// program's own sources as "keyboardin", no device as "notconnected") for
// MIDI-in ports 0-5 and output ports 0-4, by number for output ports 5-11.
// On reading, the device takes the highest installed device of that name;
// a name no installed device has leaves the port without a device, logs an
// error and is kept in the record to be written back. Out-of-range curve
// indexes, joystick velocity axes, thru modes and clock resolutions are
// refused (one informational message per read); curve indexes beyond the
// curves become -1.
const ElementDescription<TavuMateriel>& materielElement();

// Appends `hardware` for the record under `parent`; nothing for no record.
// Device names are asked of the MIDI layer.
void writeMateriel(wxXmlNode* parent, const TavuMateriel* hardware, const ElementContext& context);

// Writes the loaded solution's hardware record to its file, as plain XML or
// as a ZIP archive, replacing the old file only once the new one is
// complete. False, with the reason logged, when there is no hardware record
// or the save failed. Runs on the GUI thread; only reads the record.
bool saveMaterielXml(bool plainXml);

// Replaces the loaded solution's hardware record by one read from `path`
// (an empty path: a default record). A root with `include` 1 overlays the
// current record instead: what the file leaves out stays, its curves,
// processors, balances and shortcuts follow the current ones. Either way
// every port's device is the file's: a port it does not list ends on any
// free device (MIDI-in) or on none (output). `allDevicesFound` becomes
// false when a device the file names is not installed, true otherwise; it
// is left alone when nothing was read. False, with the reason logged and
// the record untouched, when the file is missing, damaged, hostile or holds
// no `hardware`. Runs on the GUI thread inside the engine lock pair.
bool loadMaterielXml(const std::string& path, bool& allDevicesFound);
// The two halves of that load: reading and parsing the file, which needs no
// lock, and filling and installing the record, inside the lock.
OpenedDocument openMaterielFile(const std::string& path);
bool installMateriel(const OpenedDocument& opened, bool& allDevicesFound);
