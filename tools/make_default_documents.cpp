// Writes the documents a new user starts from into a folder, the source
// tree's resources/ when they change:
//   make_default_documents resources

#include <wx/init.h>

#include <cstdio>
#include <string>

#include "tools/default_documents.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  return writeDefaultDocuments(folder) ? 0 : 1;
}
