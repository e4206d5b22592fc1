#include "panel/mixer_pages.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "engine/interpreter/note_names.h"
#include "engine/records/document_kind.h"
#include "engine/records/partition.h"
#include "engine/records/translateur.h"
#include "engine/records/utilisateur.h"
#include "panel/shared_controls.h"

namespace {
constexpr int kSliderId = 2023;
constexpr int kVolumeMax = 127;
constexpr int kNeutral = 64;

// The master volume, then the sixteen tracks, as the page's sliders order them.
using Volumes = std::array<int, kMixerTracks + 1>;

// What the mixer page keeps between its fills and its slider events.
struct MixerState {
  std::optional<Volumes> backup;
  // A cancelling fill showed the backup: the first live call writes it.
  bool restoring = false;
};

TavuUtilisateur& userOf(const PageContext& context) { return *static_cast<TavuUtilisateur*>(context.record); }

std::string sliderOf(int index) { return index == 0 ? kMasterSlider : mixerSliderName(index - 1); }

LiveInt& volumeOf(TavuUtilisateur& user, int index) { return index == 0 ? user.maitre : user.trackVolume[index - 1]; }

Volumes readVolumes(TavuUtilisateur& user) {
  Volumes volumes{};
  for (int i = 0; i <= kMixerTracks; ++i) volumes[i] = volumeOf(user, i);
  return volumes;
}

std::string labelOf(int track) { return "NamePiste" + std::to_string(track); }

std::string formatted(const char* id, int value) { return wxString::Format(wxGetTranslation(id), value).utf8_string(); }

std::array<std::string, 16>& namesOf(const PageContext& context) {
  if (context.documentKind == scoreDocument) return static_cast<TavuPartition*>(context.record)->trackNames;
  return static_cast<TavuTranslateur*>(context.record)->trackNames;
}
}  // namespace

std::string mixerSliderName(int track) { return "slMixeur" + std::to_string(track); }
std::string trackNameField(int track) { return "Name" + std::to_string(track); }

PageDescription mixerPage() {
  auto state = std::make_shared<MixerState>();
  PageDescription page;
  page.type = pageMixer;
  ControlSpec master{kMasterSlider, kSliderId, ControlKind::slider, "", "", 0, kVolumeMax};
  master.vertical = true;
  master.live = true;
  page.controls.push_back(master);
  page.controls.push_back({kNeutralButton, 2024, ControlKind::button, "Neutre",
                           "Regle les curseurs pour avoir une action neutre sur la velocite."});
  page.controls.push_back(
      {kPropagateButton, 2025, ControlKind::button, "Propage",
       "Regle les curseurs au neutre. L'effet de la table de mixage n'est pas ecrit une fois pour toutes dans les "
       "velocites des notes des translateurs et des partitions : c'est deconseille, le reglage de chaque piste "
       "serait perdu."});
  page.controls.push_back(focused(
      checkSpec(kResetMixerBox, 2026, "Reset ouverture fichier",
                "Permet de remettre au neutre la table de mixage a chaque ouverture de partition ou de translateur.")));
  for (int track = 0; track < kMixerTracks; ++track) {
    page.controls.push_back({labelOf(track), kLabelId, ControlKind::label, labelOf(track)});
    ControlSpec slider{mixerSliderName(track), kSliderId, ControlKind::slider, "", "", 0, kVolumeMax};
    slider.live = true;
    page.controls.push_back(slider);
  }

  PageGrid top;
  top.columns = 3;
  top.growable = {2};
  top.rows = {{kMasterSlider, "buttons", kResetMixerBox}};
  top.stacks["buttons"] = {kNeutralButton, kPropagateButton};
  PageGrid tracks;
  tracks.rowGap = 16;
  tracks.growable = {1};
  for (int track = 0; track < kMixerTracks; ++track) tracks.rows.push_back({labelOf(track), mixerSliderName(track)});
  page.grids = {top, tracks};

  // A cancelling fill shows the backup; its writing into the record waits
  // for the live call after the lock.
  page.fill = [state](const PageContext& context, PageValues& values) {
    TavuUtilisateur& user = userOf(context);
    if (context.fresh || !state->backup) state->backup = readVolumes(user);
    state->restoring = !context.fresh;
    const Volumes shown = context.fresh ? readVolumes(user) : *state->backup;
    for (int i = 0; i <= kMixerTracks; ++i) values[sliderOf(i)].number = std::clamp(shown[i], 0, kVolumeMax);
    for (int track = 0; track < kMixerTracks; ++track) values[labelOf(track)].text = formatTrackName(track);
    values[kResetMixerBox].number = user.resetmixer != 0;
  };
  page.save = [state](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuUtilisateur& user = userOf(context);
    for (int i = 0; i <= kMixerTracks; ++i) {
      LiveInt& volume = volumeOf(user, i);
      volume = savedSpin(values, sliderOf(i), volume, 0, 0, kVolumeMax);
    }
    user.resetmixer = values.ticked(kResetMixerBox) ? 1 : 0;
    // "Annuler" now comes back to what OK saved.
    state->backup = readVolumes(user);
    return true;
  };
  // Outside the lock: single volumes, which the engine reads as they come.
  // Only the sliders the user set are written, so a volume the engine
  // changed meanwhile, or one the slider cannot show, stays.
  page.onSlide = [state](const PageContext& context, const std::string&, int) {
    if (!context.shown) return;
    TavuUtilisateur& user = userOf(context);
    const bool restoring = std::exchange(state->restoring, false);
    for (int i = 0; i <= kMixerTracks; ++i) {
      const std::string name = sliderOf(i);
      if (context.shown->changed(name))
        volumeOf(user, i) = context.shown->at(name).number;
      else if (restoring && state->backup)
        volumeOf(user, i) = (*state->backup)[i];
    }
  };
  // The neutral values reach the record with the next slider move or OK.
  page.onButton = [](const PageContext&, const std::string& button, PageValues& values) {
    if (button != kNeutralButton && button != kPropagateButton) return false;
    for (int i = 0; i <= kMixerTracks; ++i) {
      values[sliderOf(i)].number = kNeutral;
      values.markChanged(sliderOf(i));
    }
    return true;
  };
  return page;
}

PageDescription trackNamesPage() {
  PageDescription page;
  page.type = pageTrackNames;
  PageGrid grid;
  grid.rowGap = 16;
  grid.growable = {1};
  for (int track = 0; track < kMixerTracks; ++track) {
    const std::string label = formatted("Nom piste %d", track + 1);
    page.controls.push_back({"label:" + label, kLabelId, ControlKind::label, label});
    page.controls.push_back(focused(
        {trackNameField(track), 2026 + track, ControlKind::text, "",
         formatted("Nom de la piste %d, tel qu'il apparaitra dans la table de mixage et dans d'autres ecrans.\nLa "
                   "meme piste pouvant etre utilisee dans la Partition et dans le Translateur, il est possible de "
                   "mettre un nom pour chaque usage, un dans le Translateur, et un autre dans la Partiton.",
                   track + 1)}));
    grid.rows.push_back({"label:" + label, trackNameField(track)});
  }
  page.grids = {grid};
  page.fill = [](const PageContext& context, PageValues& values) {
    const auto& names = namesOf(context);
    for (int track = 0; track < kMixerTracks; ++track) values[trackNameField(track)].text = names[track];
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    auto& names = namesOf(context);
    for (int track = 0; track < kMixerTracks; ++track) names[track] = values.at(trackNameField(track)).text;
    return true;
  };
  return page;
}
