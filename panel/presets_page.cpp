/*
 * Describes a page of two buttons that write the context's preset list to an XML file or replace
 * it with one read from a file. Both buttons ask for a path first, and cancelling leaves the list
 * as it was. An import loads the file into a list of its own, moves it over the live one under the
 * engine lock, then has the programme tree rebuilt and reports the replacement through the
 * context.
 */
#include "panel/presets_page.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <memory>
#include <string>
#include <utility>

#include "documents/preset_lists_xml.h"
#include "engine/engine_locks.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "panel/settings_panel.h"
#include "ui/document_files.h"
#include "ui/file_chooser.h"
#include "ui/shell_services.h"

namespace {
constexpr const char* kExport = "exportPresets";
constexpr const char* kImport = "importPresets";
constexpr const char* kFiles = "XML (*.xml)|*.xml;*.XML";

PresetList* listOf(const PageContext& context) { return static_cast<PresetList*>(context.record); }

// False when the user cancels, with `path` left untouched; otherwise the path comes back in UTF-8.
bool choosePresetsFile(const char* title, bool save, std::string& path) {
  FileChoice choice;
  choice.title = wxGetTranslation(title);
  choice.wildcard = wxGetTranslation(kFiles);
  choice.save = save;
  wxString chosen;
  if (!fileChooser().choose(settingsPanel, choice, chosen)) return false;
  path = chosen.utf8_string();
  return true;
}

void exportPresets(const PageContext& context) {
  std::string path;
  if (!choosePresetsFile("Fichier d'export des reglages MIDI au format XML", true, path)) return;
  // Only this thread changes the lists, so they are read without the lock.
  savePresetsXml(path, listOf(context));
}

// True when the list was replaced.
bool importPresets(const PageContext& context) {
  std::string path;
  if (!choosePresetsFile("Selectionner un fichier contenant des reglages MIDI au format XML", false, path))
    return false;
  // Read before the lock: MIDI input must not wait for the disk.
  std::unique_ptr<PresetList> loaded = loadPresetsXml(path);
  // A file that gave no list ends the import here, before the lock, so the current presets stay.
  if (!loaded) {
    wxLogError("%s", wxGetTranslation("Impossible d'importer le fichier de reglages"));
    return false;
  }
  // Only the move happens under the lock; the tree is rebuilt once the lock is released.
  lockEngine();
  *listOf(context) = std::move(*loaded);
  unlockEngine(false, false);
  shell().rebuildProgrammeTree();
  return true;
}

constexpr const char* kHelp =
    "liste de prereglages au format XML, contenant des noms de groupes de reglages, des noms de reglages avec des "
    "valeurs de programme, de balance, etc...  (exemple : fichier prog_general_gidi.xml).\nCes reglages serviront de "
    "modeles pour les styles.";
}  // namespace

PageDescription presetsPage() {
  PageDescription page;
  page.type = pagePresets;
  page.controls = {
      {kExport, 2214, ControlKind::button, "Exporter dans un fichier",
       std::string("Exporte dans un fichier la ") + kHelp},
      {kImport, 2213, ControlKind::button, "Importer un fichier",
       std::string("Importe un fichier contenant une ") + kHelp},
  };
  page.grids = {{3, 5, true, {{"", kExport, kImport}}, {}, {0}}};
  // The flag is raised only after a successful import, and only if the context carries one to
  // raise.
  page.onButton = [](const PageContext& context, const std::string& button, PageValues&) {
    if (button == kExport) exportPresets(context);
    if (button == kImport && importPresets(context) && context.documentReplaced) *context.documentReplaced = true;
    return false;
  };
  return page;
}
