/*
 * Links the element tables to the stored-path helpers: both functions pass a record's path and its
 * kept text through one PathField, together with the context's document folder.
 */
#include "documents/element_table.h"

#include "documents/stored_paths.h"

std::string storedPathForm(const std::string& path, const std::string& unresolved, const ElementContext& context) {
  return storedPathText(PathField{path, unresolved}, context.documentFolder);
}

void readStoredPath(const std::string& stored, const ElementContext& context, std::string& path,
                    std::string& unresolved) {
  PathField field;
  readPathField(field, stored, context.documentFolder, true);
  path = std::move(field.path);
  unresolved = std::move(field.unresolved);
}
