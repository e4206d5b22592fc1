#pragma once
// The application object: it makes the main window, whose construction is
// the program's start-up, and keeps the language of the texts.

#include <wx/app.h>

class MyApp : public wxApp {
 public:
  MyApp();
  bool OnInit() override;

  // The language installed last, or the system's before any.
  int getLanguage() const;
  // Installs the toolkit language for the texts built from now on; false
  // when its catalogue was not found (the French ids then show as they are).
  bool setLanguage(int language);

  // The picture formats of the pictures read from files.
  static void registerImageHandlers();
  // Where the program's resources and catalogues are installed.
  static wxString programFolder();
  // Makes the score window's music font usable by the fonts made from now
  // on; false when it could not (a missing file is not logged: the score
  // window tells the user itself).
  static bool loadMusicFont(const wxString& file = programFolder() + "/sorvalinte.ttf");

 private:
  int language_ = -1;  // none installed yet
};

bool setLanguage(int language);
int getAppLanguage();
