#pragma once
// Element descriptions: the attributes and children of one XML element as a
// table of fields over the record it stores. The one reader and the one
// writer below both walk the table, so what is written reads back the same,
// and the settings pages take their defaults and limits from the same
// tables. Fields stand in the table in their file order.

#include <wx/log.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "documents/xml_attributes.h"

class wxXmlNode;

template <typename R>
struct ElementDescription;

// What the readers and writers of one document share.
struct ElementContext {
  std::string documentFolder;
};

enum class FieldType {
  integer,      // attribute in decimal
  flag,         // attribute "0" or "1"
  text,         // attribute
  path,         // attribute holding the stored form of a file that must exist
  textElement,  // child element holding the text
  content,      // the element's own text
  child,        // child element with a description of its own
};

enum class WriteWhen { always, notDefault, never };

// Values outside are refused on reading and the field keeps its value.
struct Range {
  int min;
  int max;
};

template <typename R>
struct Field {
  using Predicate = std::function<bool(const R&)>;
  using ChildWriter = std::function<void(wxXmlNode* parent, const R&, const ElementContext&)>;
  using ChildReader = std::function<void(const wxXmlNode* child, R&, const ElementContext&)>;

  std::string name;
  FieldType type = FieldType::integer;
  int defaultValue = 0;
  std::optional<Range> range;  // only where a value indexes or divides
  WriteWhen when = WriteWhen::always;
  Predicate onlyIf;           // a further condition for writing
  bool absentClears = false;  // text or path: a missing attribute empties it
  // Accessors serve both directions; the writer only reads through them.
  std::function<int&(R&)> integerOf;
  std::function<std::uint8_t&(R&)> flagOf;
  std::function<std::string&(R&)> textOf;
  std::function<std::string&(R&)> unresolvedOf;  // path: the text kept for a file not here
  ChildWriter writeChild;
  ChildReader readChild;
  Predicate childPresent;

  static Field integer(std::string name, std::function<int&(R&)> access, int defaultValue,
                       WriteWhen when = WriteWhen::notDefault) {
    Field field = make(std::move(name), FieldType::integer, defaultValue);
    field.when = when;
    field.integerOf = std::move(access);
    return field;
  }
  static Field flag(std::string name, std::function<std::uint8_t&(R&)> access, int defaultValue,
                    WriteWhen when = WriteWhen::notDefault) {
    Field field = make(std::move(name), FieldType::flag, defaultValue);
    field.when = when;
    field.flagOf = std::move(access);
    return field;
  }
  // Text kinds: their default is empty, and notDefault writes them when not.
  static Field text(FieldType type, std::string name, std::function<std::string&(R&)> access,
                    WriteWhen when = WriteWhen::notDefault) {
    Field field = make(std::move(name), type, 0);
    field.when = when;
    field.textOf = std::move(access);
    return field;
  }
  // A file that must exist, with the member that keeps the document's text
  // while it is not here; that text is written back until the path is set.
  // An empty value is written only with WriteWhen::always, and is read as
  // no value.
  static Field path(std::string name, std::function<std::string&(R&)> access,
                    std::function<std::string&(R&)> unresolved, WriteWhen when = WriteWhen::notDefault) {
    Field field = text(FieldType::path, std::move(name), std::move(access), when);
    field.unresolvedOf = std::move(unresolved);
    return field;
  }
  // The child element of `description`, over a part of the record (or the
  // record itself).
  template <typename Sub>
  static Field child(std::type_identity_t<std::function<Sub&(R&)>> access, const ElementDescription<Sub>& description);
  // A child element with readers and writers of its own.
  static Field custom(std::string name, ChildWriter write, ChildReader read, Predicate present) {
    Field field = make(std::move(name), FieldType::child, 0);
    field.writeChild = std::move(write);
    field.readChild = std::move(read);
    field.childPresent = std::move(present);
    return field;
  }
  // The entries of a list, each a child element of `entry`, either straight
  // under this element (no list name) or under a list element written only
  // when the list is not empty.
  template <typename List, typename Entry>
  static Field list(std::optional<std::string> listName, List R::*member, const ElementDescription<Entry>& entry);

  static Field make(std::string name, FieldType type, int defaultValue) {
    Field field;
    field.name = std::move(name);
    field.type = type;
    field.defaultValue = defaultValue;
    return field;
  }

  Field limitedTo(int min, int max) && {
    range = Range{min, max};
    return std::move(*this);
  }
  Field writtenOnlyIf(Predicate condition) && {
    onlyIf = std::move(condition);
    return std::move(*this);
  }
  Field clearedWhenAbsent() && {
    absentClears = true;
    return std::move(*this);
  }
};

template <typename R>
struct ElementDescription {
  std::string name;
  std::vector<Field<R>> fields{};
  // Whether the element is written at all: when `writtenIf` says so, else
  // always, or with `omitWhenEmpty` only when some field is written.
  std::function<bool(const R&)> writtenIf = nullptr;
  bool omitWhenEmpty = false;
  // Rules across fields, after every field was read; `before` holds the
  // record as it was.
  std::function<void(const wxXmlNode* element, R& record, const R& before)> finishRead = nullptr;
};

// The text written for a path field, and the field set from a stored text:
// a file that is not here leaves the path empty, with a warning, and its
// text kept.
std::string storedPathForm(const std::string& path, const std::string& unresolved, const ElementContext& context);
void readStoredPath(const std::string& stored, const ElementContext& context, std::string& path,
                    std::string& unresolved);

template <typename R>
bool fieldWritten(const Field<R>& field, const R& record) {
  if (field.when == WriteWhen::never) return false;
  if (field.onlyIf && !field.onlyIf(record)) return false;
  R& source = const_cast<R&>(record);
  bool always = field.when == WriteWhen::always;
  switch (field.type) {
    case FieldType::integer:
      return always || field.integerOf(source) != field.defaultValue;
    case FieldType::flag:
      return always || field.flagOf(source) != field.defaultValue;
    case FieldType::child:
      return field.childPresent(record);
    case FieldType::path:
      return always || !field.textOf(source).empty() || !field.unresolvedOf(source).empty();
    default:
      return always || !field.textOf(source).empty();
  }
}

template <typename R>
bool elementWritten(const ElementDescription<R>& description, const R& record) {
  if (description.writtenIf) return description.writtenIf(record);
  if (!description.omitWhenEmpty) return true;
  for (const Field<R>& field : description.fields)
    if (fieldWritten(field, record)) return true;
  return false;
}

// Appends the element for `record` to `parent`, unless it is not written.
template <typename R>
void writeElement(wxXmlNode* parent, const ElementDescription<R>& description, const R& record,
                  const ElementContext& context) {
  if (!elementWritten(description, record)) return;
  wxXmlNode* element = appendElement(parent, description.name);
  R& source = const_cast<R&>(record);
  for (const Field<R>& field : description.fields) {
    if (!fieldWritten(field, record)) continue;
    switch (field.type) {
      case FieldType::integer:
        setIntAttribute(element, field.name, field.integerOf(source));
        break;
      case FieldType::flag:
        setAttribute(element, field.name, field.flagOf(source) ? "1" : "0");
        break;
      case FieldType::text:
        setAttribute(element, field.name, field.textOf(source));
        break;
      case FieldType::path:
        if (std::string stored = storedPathForm(field.textOf(source), field.unresolvedOf(source), context);
            !stored.empty() || field.when == WriteWhen::always)
          setAttribute(element, field.name, stored);
        break;
      case FieldType::textElement:
        addTextElement(element, field.textOf(source), field.name);
        break;
      case FieldType::content:
        setElementText(element, field.textOf(source));
        break;
      case FieldType::child:
        field.writeChild(element, record, context);
        break;
    }
  }
}

// Reads `element` (nothing for null) into `record`: what the element holds
// replaces the field, what it lacks or cannot be read keeps the field.
template <typename R>
void readElement(const wxXmlNode* element, const ElementDescription<R>& description, R& record,
                 const ElementContext& context) {
  if (!element) return;
  std::optional<R> before;
  if (description.finishRead) before = record;
  for (const Field<R>& field : description.fields) {
    switch (field.type) {
      case FieldType::integer: {
        int value = 0;
        bool inRange = true;
        if (getLongAttr(element, field.name, value)) {
          if (field.range) inRange = value >= field.range->min && value <= field.range->max;
          if (inRange) field.integerOf(record) = value;
        }
        break;
      }
      case FieldType::flag:
        getBoolAttr(element, field.name, field.flagOf(record));
        break;
      case FieldType::text:
        if (!getStringAttr(element, field.name, field.textOf(record)) && field.absentClears)
          field.textOf(record).clear();
        break;
      case FieldType::path: {
        std::string stored;
        if (getStringAttr(element, field.name, stored) && !stored.empty()) {
          readStoredPath(stored, context, field.textOf(record), field.unresolvedOf(record));
        } else if (field.absentClears) {
          field.textOf(record).clear();
          field.unresolvedOf(record).clear();
        }
        break;
      }
      case FieldType::textElement:
        readNodeText(findChildElement(element, field.name), field.textOf(record));
        break;
      case FieldType::content:
        field.textOf(record).clear();
        readNodeText(element, field.textOf(record));
        break;
      case FieldType::child:
        if (const wxXmlNode* child = findChildElement(element, field.name)) field.readChild(child, record, context);
        break;
    }
  }
  if (description.finishRead) description.finishRead(element, record, *before);
}

// Appends one element per entry, in list order.
template <typename List, typename Entry>
void writeEntries(wxXmlNode* parent, const List& list, const ElementDescription<Entry>& entry,
                  const ElementContext& context) {
  for (const Entry* record : list) writeElement(parent, entry, *record, context);
}

// Appends a new record per entry element from `first` on, up to the list's
// capacity; entries left over are logged once and dropped.
template <typename List, typename Entry>
void readEntries(const wxXmlNode* first, List& list, const ElementDescription<Entry>& entry,
                 const ElementContext& context) {
  for (const wxXmlNode* node = first; node; node = findNextSiblingElement(node, entry.name)) {
    if (list.count() == List::kCapacity) {
      wxLogMessage("XML : %s overflow", entry.name.c_str());
      return;
    }
    readElement(node, entry, *list.insert(nullptr, -1), context);
  }
}

template <typename R>
template <typename Sub>
Field<R> Field<R>::child(std::type_identity_t<std::function<Sub&(R&)>> access, const ElementDescription<Sub>& sub) {
  return custom(
      sub.name,
      [access, &sub](wxXmlNode* parent, const R& record, const ElementContext& context) {
        writeElement(parent, sub, access(const_cast<R&>(record)), context);
      },
      [access, &sub](const wxXmlNode* child, R& record, const ElementContext& context) {
        readElement(child, sub, access(record), context);
      },
      [access, &sub](const R& record) { return elementWritten(sub, access(const_cast<R&>(record))); });
}

template <typename R>
template <typename List, typename Entry>
Field<R> Field<R>::list(std::optional<std::string> listName, List R::*member,
                        const ElementDescription<Entry>& described) {
  auto present = [member](const R& record) { return !(record.*member).empty(); };
  if (!listName)
    return custom(
        described.name,
        [member, &described](wxXmlNode* parent, const R& record, const ElementContext& context) {
          writeEntries(parent, record.*member, described, context);
        },
        [member, &described](const wxXmlNode* first, R& record, const ElementContext& context) {
          readEntries(first, record.*member, described, context);
        },
        present);
  const std::string& name = *listName;
  return custom(
      name,
      [member, &described, name](wxXmlNode* parent, const R& record, const ElementContext& context) {
        writeEntries(appendElement(parent, name), record.*member, described, context);
      },
      [member, &described](const wxXmlNode* listElement, R& record, const ElementContext& context) {
        readEntries(findChildElement(listElement, described.name), record.*member, described, context);
      },
      present);
}
