#pragma once
// The channel settings page (37): what a tuning sends on one channel when
// it is applied, or a preset that the programme chooser offers as a model.

#include "panel/page_description.h"

struct ProgrammeRecord;

// A preset hides what only a tuning's channel uses (channel, extension,
// curves, port states and the chooser's button); it still fills and saves
// them, so they stay as they were.
PageDescription channelSettingsPage(const ProgrammeRecord& record, const PageContext& context);

// Merges a programme picked in the chooser into the shown values: what it
// sets is ticked and shown, everything else stays; the record waits for
// OK. `programmeShift` is 1 when programme numbers show from 1.
void applyProgramChoice(PageValues& values, const ProgrammeRecord& chosen, int programmeShift);
