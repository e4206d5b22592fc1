// Writes the start-up picture the program draws as the JPEG kept in the
// source tree, when its drawing changes:
//   make_pictures resources/splash.jpg

#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

#include "app/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s splash.jpg\n", argv[0]);
    return 2;
  }
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage splash = drawSplash();
  splash.SetOption(wxIMAGE_OPTION_QUALITY, 90);
  if (!splash.SaveFile(argv[1], wxBITMAP_TYPE_JPEG)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
