#include "panel/page_description.h"

#include <algorithm>

#include "engine/records/curves_programmes.h"
#include "engine/records/note_chord.h"
#include "panel/audio_pages.h"
#include "panel/channel_settings_page.h"
#include "panel/curve_pages.h"
#include "panel/degree_names_page.h"
#include "panel/effects_page.h"
#include "panel/instrument_pages.h"
#include "panel/joystick_pages.h"
#include "panel/keyboard_pages.h"
#include "panel/midi_options_pages.h"
#include "panel/midi_port_pages.h"
#include "panel/mixer_pages.h"
#include "panel/musical_parameters_page.h"
#include "panel/presets_page.h"
#include "panel/score_document_pages.h"
#include "panel/score_item_pages.h"
#include "panel/selector_pages.h"
#include "panel/structure_pages.h"
#include "panel/user_pages.h"

PageDescription describePage(PanelPageType type, const PageContext& context) {
  switch (type) {
    case pageNameOnly:
      return nameOnlyPage();
    case pageChord:
      return chordPage(*static_cast<const ChordRecord*>(context.record));
    case pageSequence:
      return sequencePage();
    case pageTranslator:
      return translatorPage();
    case pageCell:
      return cellPage();
    case pageStyle:
      return stylePage();
    case pageSelector:
      return selectorPage();
    case pageDegrees:
      return degreeNamesPage();
    case pageSystemsOrder:
      return systemsOrderPage();
    case pageVoices:
      return voicesPage();
    case pageStaves:
      return stavesPage();
    case pageScoreInfo:
      return scoreInfoPage();
    case pageSystem:
      return systemPage();
    case pageEvent:
      return eventPage();
    case pageChannelSettings:
      return channelSettingsPage(*static_cast<const ProgrammeRecord*>(context.record), context);
    case pageMusicalParameters:
      return musicalParametersPage();
    case pageChordNote:
      return chordNotePage(*static_cast<const NoteRecord*>(context.record), context);
    case pageMidiIn:
      return midiInPage(context);
    case pageMidiOut:
      return midiOutPage(context);
    case pageDefaultChannels:
      return defaultChannelsPage();
    case pageMidiThru:
      return midiThruPage();
    case pageAudioInterface:
      return audioInterfacePage();
    case pageAudioInstrument:
      return audioInstrumentPage();
    case pageMidiOptions:
      return midiOptionsPage();
    case pageMidiProcessor:
      return midiProcessorPage(context);
    case pageSf2Synth:
      return sf2SynthPage();
    case pageVstiOutput:
      return vstiOutputPage();
    case pageReverbChorus:
      return reverbChorusPage();
    case pageEqualiserCompressor:
      return equaliserCompressorPage();
    case pageCurveTable:
      return curveTablePage();
    case pageMixer:
      return mixerPage();
    case pageTrackNames:
      return trackNamesPage();
    case pageJoystickDll:
      return joystickDllPage();
    case pageJoystickVelocity:
      return joystickVelocityPage();
    case pageJoystickAxis:
      return joystickAxisPage(context);
    case pagePresets:
      return presetsPage();
    case pageLanguage:
      return languagePage();
    case pageNotation:
      return notationPage();
    case pageScoreColours:
      return scoreColoursPage();
    case pageInterpretation:
      return interpretationPage();
    case pageTrackHandling:
      return trackHandlingPage();
    case pagePlayingParameters:
      return playingParametersPage();
    case pageTempo:
      return tempoPage();
    case pageTransposition:
      return transpositionPage();
    case pageComputerKey:
      return computerKeyPage();
    case pageComputerKeyboard:
      return computerKeyboardPage();
    case pageKeyboardBalance:
      return keyboardBalancePage();
    default:
      return {};
  }
}

PageValues fillPageValues(const PageDescription& page, const PageContext& context) {
  PageValues values;
  if (page.fill) page.fill(context, values);
  for (const ControlSpec& spec : page.controls)
    if (spec.kind == ControlKind::spin || spec.kind == ControlKind::slider) {
      ControlValue& value = values[spec.name];
      value.number = std::clamp(value.number, spec.min, spec.max);
    }
  return values;
}
