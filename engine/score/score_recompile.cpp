/*
 * Runs the derivation steps in a fixed order, passing one fresh channel set through inheritance,
 * layout and, when the hardware record asks for it, channel distribution.
 */
#include "engine/score/score_recompile.h"

#include "engine/midi/channel_extensions.h"
#include "engine/records/materiel.h"
#include "engine/score/channel_distribution.h"
#include "engine/score/item_inheritance.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_layout.h"
#include "engine/solution.h"

void recompileScore(int /*argument*/) {
  // Without a loaded solution nothing is touched, not even the compile state.
  if (!currentSolution) return;
  currentSolution->channelTrackUsed = {};
  resetScoreCompile();
  UsedChannels used{};
  inheritUserParams(used);
  inheritTranslatorParams(used);
  layoutScore(used);
  resetChannelExtensions();
  if (currentSolution->hardware && currentSolution->hardware->optmisechan) distributeChannelExtensions(used);
}
