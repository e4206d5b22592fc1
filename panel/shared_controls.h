#pragma once
// The controls that many pages share: the inherited-defaults group of an
// item's parameter block, the item-name field and the pitch field.

#include <string>
#include <vector>

#include "engine/records/item_params.h"
#include "panel/page_description.h"

// The ten controls of the group, velocity, channel, random delay, random
// velocity and track, each pair as its box then its value; the boxes take
// the ids from `baseId`.
std::vector<ControlSpec> defaultsGroupSpecs(int baseId);
// The group's rows in its grid order.
std::vector<GridRow> defaultsGroupRows();
// The names of the channel pair, the one some pages keep alone.
inline const char* const kChannelBox = "cxDefaultOut";
inline const char* const kChannelValue = "defaultOut";
inline const char* const kTrackBox = "cxDefaultPiste";
inline const char* const kTrackValue = "cbDefaultPiste";

void fillDefaultsGroup(const PageContext& context, PageValues& values, const ItemParams& params);
void saveDefaultsGroup(const PageContext& context, const PageValues& values, ItemParams& params);
// After one of the group's boxes changed.
void updateDefaultsGroup(const PageContext& context, PageValues& values, const ItemParams& params);

// A value control whose focus shows its help.
ControlSpec focused(ControlSpec spec);
ControlSpec checkSpec(const std::string& name, int id, const std::string& label, const std::string& help);
// A read-only choice over one of the panel's lists, focused.
ControlSpec choiceSpec(const std::string& name, int id, ChoiceListId list, const std::string& help);
// A static text, named after its text.
ControlSpec labelSpec(const std::string& text);
// The item-name field: its label, then its text.
std::vector<ControlSpec> nameFieldSpecs();
GridRow nameFieldRow();
void setNameField(PageValues& values, const std::string& name);
// The name as typed; a name that is not empty also becomes the item's text.
void saveItemName(const PageValues& values, std::string& name, SaveEffects& effects);

// A pitch code into a pitch field and its kind choice (`typeName` empty:
// none), in the user's note names.
void showPitchLabel(const PageContext& context, PageValues& values, int pitchCode, bool isTrigger,
                    const std::string& textName, const std::string& typeName);
// The pitch code a pitch field holds; -1 when the kind is none of the three.
int savePitch(const PageContext& context, const PageValues& values, const std::string& textName,
              const std::string& typeName);

// The entries first, then the names of the curves of a document (an
// unnamed one by its number): a list of the page's own, so the panel's
// shared lists stay as they are.
ChoiceList curveEntries(int documentKind, ChoiceList entries);

// A device choice's "(default)" entry, shown as it stands in every
// language; it names the device it plays through now (`inUse`) when there
// is one, and stays the same choice.
std::string defaultDeviceEntry(const std::string& inUse);

// A file that is there now: one named by a document that went since, or
// was never on this computer, shows as none.
bool isFile(const std::string& path);
