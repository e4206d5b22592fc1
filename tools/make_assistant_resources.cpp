// Writes what the assistant shows and plays into a folder, the program's
// resources at build time:
//   make_assistant_resources <folder>
// its seven page pictures, the test sound "sorvalinte.wav", three example
// scores of public-domain tunes and the beginner list "debutant.xml"
// naming them.

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/assistant/assistant_pictures.h"
#include "documents/score_document.h"
#include "engine/solution.h"
#include "tools/installed_root.h"

namespace {
// Generates the assistant's files in one folder and reports success through the exit code. main()
// sets up the toolkit, then runs the picture, sound and list writers, and after them one score
// writer per example; the first failure skips what follows. The list and the scores are both made
// from kExamples, so the file names in the list match the files on disk. A score is saved by way
// of the current solution root, which writeExample() replaces while it saves.
constexpr int kQuarter = 960;  // ticks

// A pitch as a MIDI note number and a length in quarter notes: 0.5 is 480 ticks, 1.5 is 1440.
struct Note {
  int pitch;
  double quarters;
};

// The name and the description are catalogue identifiers: the program
// shows them in the user's language.
struct Example {
  const char* file;
  const char* name;
  const char* info;
  std::vector<Note> melody;
};

// The "\\n" in a description is a backslash followed by an n, not a line break. As the texts are
// looked up in the catalogue, changing one here without changing its entry there loses the
// translation.
const Example kExamples[] = {
    {"au_clair_de_la_lune.tvp",
     "Au clair de la lune",
     "Chanson populaire francaise.\\nUne melodie simple en do majeur, a jouer avec les touches rouges.",
     {{60, 1}, {60, 1}, {60, 1}, {62, 1}, {64, 2}, {62, 2}, {60, 1}, {64, 1}, {62, 1}, {62, 1}, {60, 4}}},
    {"frere_jacques.tvp",
     "Frere Jacques",
     "Canon traditionnel.\\nDes noires, des croches et des blanches pour suivre le rythme.",
     {{60, 1},   {62, 1},   {64, 1}, {60, 1},   {60, 1},   {62, 1},   {64, 1},   {60, 1}, {64, 1}, {65, 1},   {67, 2},
      {64, 1},   {65, 1},   {67, 2}, {67, 0.5}, {69, 0.5}, {67, 0.5}, {65, 0.5}, {64, 1}, {60, 1}, {67, 0.5}, {69, 0.5},
      {67, 0.5}, {65, 0.5}, {64, 1}, {60, 1},   {60, 1},   {55, 1},   {60, 2},   {60, 1}, {55, 1}, {60, 2}}},
    {"ode_a_la_joie.tvp",
     "Ode a la joie",
     "Theme de la neuvieme symphonie de Beethoven.\\nUne noire pointee et une croche a la fin de la phrase.",
     {{64, 1},
      {64, 1},
      {65, 1},
      {67, 1},
      {67, 1},
      {65, 1},
      {64, 1},
      {62, 1},
      {60, 1},
      {60, 1},
      {62, 1},
      {64, 1},
      {64, 1.5},
      {62, 0.5},
      {62, 2}}},
};

std::unique_ptr<TavuPartition> melodyScore(const Example& example) {
  std::unique_ptr<TavuPartition> score = clonePartition(nullptr);
  score->name = example.name;
  // Only the score carries the title, which the windows translate; a
  // system's name would show on its lines as stored.
  SystemRecord* system = insertSystemRecord(score->systems, score->order, nullptr, -1);
  // The notes follow one another without rests, each starting where the last one ended. In the
  // first tune four quarters fill 0 to 3840, the half note after them lasts 1920, and the next
  // note starts at 5760. The lengths are multiples of a half quarter, so the conversion to whole
  // ticks loses nothing.
  int start = 0;
  for (const Note& note : example.melody) {
    const int duration = static_cast<int>(note.quarters * kQuarter);
    ScoreEvent* event = insertScoreEvent(system->events, nullptr, -1, start, duration);
    event->params.track = {0, 0};
    event->chord.listenote.insert(nullptr, -1)->pitch = note.pitch;
    start += duration;
  }
  // The system, then the end marker.
  score->order.count = 0;
  // Counting again from zero lists each system exactly once, whatever the order held after the
  // insertion. With one system the result is the single entry 0.
  for (int i = 0; i < score->systems.count(); ++i) score->order.system[score->order.count++] = i;
  return score;
}

bool writeExample(const std::filesystem::path& folder, const Example& example) {
  TavuSolution root;
  root.score = melodyScore(example);
  root.filescore = (folder / example.file).string();
  root.built = true;
  // savePartitionXml() is handed neither score nor path, so the root must be filled in and
  // installed before the call. Being declared after root, this object is destroyed first and puts
  // the previous root back before root goes away.
  InstalledRoot installed(&root);
  return savePartitionXml(false);
}

bool writeBeginnerList(const std::filesystem::path& folder) {
  wxXmlDocument document;
  // The document owns its root node, and a node built with a parent is attached to it at once, so
  // none of these nodes is deleted here.
  auto* list = new wxXmlNode(wxXML_ELEMENT_NODE, "list");
  document.SetRoot(list);
  auto* beginner = new wxXmlNode(list, wxXML_ELEMENT_NODE, "beginner");
  for (const Example& example : kExamples) {
    auto* entry = new wxXmlNode(beginner, wxXML_ELEMENT_NODE, "filescore");
    entry->AddAttribute("file", example.file);
    entry->AddAttribute("name", example.name);
    entry->AddAttribute("info", example.info);
  }
  return document.Save((folder / "debutant.xml").string());
}

void put16(std::ofstream& out, int value) {
  // Low byte first, as WAVE files require. Masking also gives negative samples their two's
  // complement form: -2 becomes FE FF.
  const char bytes[] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
  out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>((value >> shift) & 0xff));
}

// A C major chord, its notes entering one after the other, ringing and
// dying away: three seconds at 44.1 kHz, stereo, 16 bits.
bool writeTestSound(const std::filesystem::path& folder) {
  constexpr int kRate = 44100;
  constexpr int kFrames = kRate * 3;
  const double pitches[] = {261.63, 329.63, 392.00, 523.25};
  std::ofstream out(folder / "sorvalinte.wav", std::ios::binary);
  // Four bytes a frame, two channels of 16 bits: 132300 frames make 529200 bytes. The RIFF size
  // adds the 36 header bytes that follow it: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header.
  const std::uint32_t dataBytes = kFrames * 4;
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 2);
  put32(out, kRate);
  put32(out, kRate * 4);
  put16(out, 4);
  put16(out, 16);
  out.write("data", 4);
  put32(out, dataBytes);
  for (int frame = 0; frame < kFrames; ++frame) {
    const double t = static_cast<double>(frame) / kRate;
    double left = 0, right = 0;
    for (int n = 0; n < 4; ++n) {
      const double onset = n * 0.12;
      // Before its onset a note has a negative age, which would give it a negative and growing
      // envelope.
      if (t < onset) continue;
      const double age = t - onset;
      // A rise over 5 ms avoids a click at the onset; the decay then brings the note to about a
      // fifth after one second.
      const double envelope = std::min(1.0, age * 200) * std::exp(-age * 1.6);
      const double tone = std::sin(2 * M_PI * pitches[n] * age) + 0.3 * std::sin(4 * M_PI * pitches[n] * age);
      const double pan = 0.35 + 0.1 * n;  // the notes spread from left to right
      // The factor 0.16 leaves headroom. A tone reaches at most 1.3 and the four pan shares add up
      // to 2 on either side, so a channel stays within 0.16 * 1.3 * 2 = 0.416 and the samples fit
      // in 16 bits.
      left += 0.16 * envelope * tone * (1 - pan);
      right += 0.16 * envelope * tone * pan;
    }
    put16(out, static_cast<int>(std::lround(left * 32767)));
    put16(out, static_cast<int>(std::lround(right * 32767)));
  }
  // A failed open or write leaves its mark on the stream and turns later writes into no-ops, so
  // one test here is enough for the steps above.
  return static_cast<bool>(out);
}

bool writePictures(const std::filesystem::path& folder) {
  for (int i = 0; i < kAssistantPictureCount; ++i) {
    const auto which = static_cast<AssistantPicture>(i);
    const char* file = assistantPictureFile(which);
    // A picture without a file name is passed over and does not count as a failure.
    if (!file) continue;
    wxImage image = drawAssistantPicture(which);
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    if (!image.SaveFile((folder / file).string(), wxBITMAP_TYPE_JPEG)) return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  wxLog::SetActiveTarget(new wxLogStderr);
  // SaveFile() in writePictures() can only write JPEG once this handler is registered. wxImage
  // takes ownership of it.
  wxImage::AddHandler(new wxJPEGHandler);
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(folder);
  bool written = writePictures(folder) && writeTestSound(folder) && writeBeginnerList(folder);
  // After a failure the remaining scores are not attempted, but files already written stay in the
  // folder.
  for (const Example& example : kExamples) written = written && writeExample(folder, example);
  if (!written) std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.string().c_str());
  return written ? 0 : 1;
}
