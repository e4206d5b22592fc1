// Writes the pictures the program draws as the JPEGs kept in the source
// tree, when their drawing changes:
//   make_pictures resources
// writes resources/splash.jpg and resources/clavier.jpg.

#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "ui/pictures.h"

namespace {
struct Picture {
  const char* file;
  wxImage (*draw)();
};

constexpr Picture kPictures[] = {
    {"splash.jpg", drawSplash},
    {"clavier.jpg", drawMonitorPicture},
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  wxImage::AddHandler(new wxJPEGHandler);
  for (const Picture& picture : kPictures) {
    const std::string path = std::string(argv[1]) + "/" + picture.file;
    wxImage image = picture.draw();
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    if (!image.SaveFile(path, wxBITMAP_TYPE_JPEG)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  return 0;
}
