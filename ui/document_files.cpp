/*
 * Keeps a table with one row per kind of document, holding its texts, its writer and where its
 * file name stands in the solution. Callers reach a row by its kind; titles read the file name
 * through the row's member pointer, while the modified flag is found by a separate switch on the
 * same numbers.
 */
#include "ui/document_files.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "documents/hardware_document.h"
#include "documents/score_document.h"
#include "documents/translator_document.h"
#include "documents/user_document.h"
#include "engine/solution.h"

namespace {
// The row order is the document kind and must agree with the cases of documentModified.
// wxTRANSLATE only marks the texts, so a user of a row translates them, as documentTitle does, in
// the language installed by then.
const DocumentFile kFiles[] = {
    {wxTRANSLATE("Translateur"), wxTRANSLATE("Erreur sauvegarde du Translateur"),
     wxTRANSLATE("Selectionner un fichier pour le Translateur"), "TavuTranslateur (*.tvt)|*.tvt;*.TVT",
     saveTranslateurXml, &TavuSolution::filemapper},
    {wxTRANSLATE("Partition"), wxTRANSLATE("Erreur sauvegarde de la Partition"),
     wxTRANSLATE("Selectionner un fichier pour la Partition"), "TavuPartition (*.tvp)|*.tvp;*.TVP", savePartitionXml,
     &TavuSolution::filescore},
    {wxTRANSLATE("Utilisateur"), wxTRANSLATE("Erreur sauvegarde de l'Utilisateur"),
     wxTRANSLATE("Selectionner un fichier Utilisateur"), "TavuUtilisateur (*.tvu)|*.tvu;*.TVU", saveUtilisateurXml,
     &TavuSolution::fileuser},
    {wxTRANSLATE("Materiel"), wxTRANSLATE("Erreur sauvegarde du Materiel"),
     wxTRANSLATE("Selectionner un fichier Materiel"), "TavuMateriel (*.tvm)|*.tvm;*.TVM", saveMaterielXml,
     &TavuSolution::filehardware},
};
}  // namespace

bool isDocumentModified(TavuSolution& solution, int kind) {
  const std::uint8_t* modified = documentModified(solution, kind);
  return modified && *modified;
}

wxString documentTitle(TavuSolution& solution, int kind, const wxString& unsavedName) {
  // Folder and extension are dropped: "/a/tune.tvp" gives "tune". `kind` must be 0 to 3 here.
  wxString name = wxFileName(wxString::FromUTF8(solution.*kFiles[kind].fileName)).GetName();
  if (name.empty()) name = wxFileName(unsavedName).GetName();
  if (name.empty()) name = wxGetTranslation("sans nom");
  return wxString::Format(wxGetTranslation("%s '%s'"), wxGetTranslation(kFiles[kind].tabTitle), name);
}

std::int64_t fileModificationTime(const std::string& path) {
  // Silences the toolkit's error message for a file that is missing or cannot be read.
  wxLogNull quiet;
  const wxDateTime time = wxFileName(wxString::FromUTF8(path)).GetModificationTime();
  // The first GetValue gives milliseconds since 1970 as the toolkit's long integer, the second its
  // plain 64-bit value.
  return time.IsValid() ? time.GetValue().GetValue() : kNoFileTime;
}

const DocumentFile& documentFile(int kind) { return kFiles[kind]; }

std::uint8_t* documentModified(TavuSolution& solution, int kind) {
  switch (kind) {
    case 0:
      return solution.translator ? &solution.translator->modified : nullptr;
    case 1:
      return solution.score ? &solution.score->modified : nullptr;
    case 2:
      return solution.user ? &solution.user->modified : nullptr;
    case 3:
      return solution.hardware ? &solution.hardware->modified : nullptr;
    default:
      return nullptr;
  }
}
