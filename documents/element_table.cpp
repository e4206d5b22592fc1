#include "documents/element_table.h"

#include "documents/stored_paths.h"

std::string storedPathForm(const std::string& path, const ElementContext& context) {
  return makeStoredPath(path, context.documentFolder);
}

std::string resolvedPathForm(const std::string& stored, const ElementContext& context) {
  PathField field;
  readPathField(field, stored, context.documentFolder, true);
  return field.path;
}
