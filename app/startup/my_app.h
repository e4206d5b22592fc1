#pragma once
// The application object: it makes the main window and runs the program's
// start-up on it.

#include <wx/app.h>

#include "ui/languages.h"

class MyApp : public wxApp {
 public:
  MyApp();
  bool OnInit() override;

  // The picture formats of the pictures read from files.
  static void registerImageHandlers();
  // Makes the score window's music font usable by the fonts made from now
  // on; false when it could not (a missing file is not logged: the score
  // window tells the user itself).
  static bool loadMusicFont(const wxString& file = programFolder() + "/sorvalinte.ttf");
};
