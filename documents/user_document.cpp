/*
 * Stores the user's settings as the `user` element and reads them back into the loaded solution.
 * Most of the record is described by field tables, but values the engine uses live, and colours
 * kept as text, pass through a temporary UserValues: it is filled from the record, read or written
 * as an element, and after a read copied back. Saving builds a new document from the current user
 * and hands it to the file writer. Loading has two steps, opening the file and then installing its
 * content in the solution, so a caller can run them separately.
 */
#include "documents/user_document.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "documents/atomic_save.h"
#include "documents/document_file.h"
#include "documents/fx_elements.h"
#include "documents/item_elements.h"
#include "documents/preset_lists_xml.h"
#include "documents/tuning_elements.h"
#include "engine/solution.h"

namespace {
using U = TavuUtilisateur;
using UserField = Field<TavuUtilisateur>;

// A freshly constructed record supplies the defaults for the tables, so a default changed in
// TavuUtilisateur carries over to the file format without a second list to maintain.
const TavuUtilisateur& defaults() {
  static const TavuUtilisateur record;
  return record;
}

// One colour's attribute name, the way to reach it in a record and the text of its default. The
// accessor returns a reference, so the same entry serves both for turning the colour into text and
// for storing a parsed one.
struct ColourAttribute {
  std::string name;
  std::function<Colour&(TavuUtilisateur&)> of;
  std::string defaultText;
};

// The score colours in their written order.
const std::vector<ColourAttribute>& colourAttributes() {
  // Built once and then left unchanged. UserValues and the score table refer to colours by their
  // index in this list, so the order and the size must be the same for all of them.
  static const std::vector<ColourAttribute> colours = [] {
    std::vector<ColourAttribute> list{
        {"colourtext", &U::colourtext, {}},
        {"colourbackground", &U::colourbackground, {}},
        {"colourbar", &U::colourbar, {}},
        {"coloursystembar", &U::coloursystembar, {}},
        {"colourbeat", &U::colourbeat, {}},
        {"colourline", &U::colourline, {}},
        {"colourinactive", &U::colourinactive, {}},
        {"colouractive", &U::colouractive, {}},
        {"colourhightlight", &U::colourhightlight, {}},
        {"colourtone", &U::colourtone, {}},
    };
    // The voice colours sit in an array, which a pointer to member cannot index, so each gets a
    // lambda that captures its own v: colourvoice0 to colourvoice3.
    for (int v = 0; v < 4; ++v)
      list.push_back({"colourvoice" + std::to_string(v), [v](U& user) -> Colour& { return user.colourvoice[v]; }, {}});
    // Default texts are filled in after the list is complete, from a local record, because the
    // accessors take a non-const reference and defaults() returns a const one.
    TavuUtilisateur record;
    for (ColourAttribute& colour : list) colour.defaultText = colourToString(colour.of(record));
    return list;
  }();
  return colours;
}

// What the field tables cannot reach by a plain reference into the record:
// the live values, atomic for the engine, and the colours as their CSS text.
// The element of `misc`, `score` and `trackmixer` is read and written
// through this copy.
struct UserValues {
  // The writer reaches the record only to read it.
  explicit UserValues(const TavuUtilisateur& source)
      : user(const_cast<TavuUtilisateur*>(&source)), transpose(source.transpose), maitre(source.maitre) {
    // Copied one by one, as an array of atomics cannot be copied as a whole.
    for (int track = 0; track < 16; ++track) trackVolume[track] = source.trackVolume[track];
    // Appended in the order of colourAttributes(), which makes colours[i] the text of entry i
    // there.
    for (const ColourAttribute& colour : colourAttributes()) colours.push_back(colourToString(colour.of(*user)));
  }

  // A colour text that cannot be read keeps the colour.
  void storeIn(TavuUtilisateur& target) const {
    // Only the copied values need this step. Everything reached through the user pointer was
    // changed in the record while the element was being read.
    target.transpose = transpose;
    target.maitre = maitre;
    for (int track = 0; track < 16; ++track) target.trackVolume[track] = trackVolume[track];
    for (std::size_t i = 0; i < colours.size(); ++i)
      if (Colour colour = colourFromString(colours[i]); colour.set) colourAttributes()[i].of(target) = colour;
  }

  // Borrowed, not owned: the record must outlive this object. During a read it is the record being
  // filled; during a write it must not be modified, since the constructor cast its const away.
  TavuUtilisateur* user;
  // Plain copies of the live values, so the field tables get the ordinary int references they
  // need. A change here reaches the record only through storeIn.
  int transpose;
  int maitre;
  std::array<int, 16> trackVolume{};
  // One text for each entry of colourAttributes(), by the same index.
  std::vector<std::string> colours;
};

using ValuesField = Field<UserValues>;

// Turns a member of TavuUtilisateur into an accessor on UserValues, which lets a table of
// UserValues fields refer straight to the record behind it. It bypasses the copies, so the live
// values must not be reached this way.
template <auto member>
auto& userMember(UserValues& values) {
  return values.user->*member;
}

// Takes the accessor and the default from the same member, so the two cannot drift apart; only the
// attribute name is given by hand.
template <auto member>
ValuesField integerAttribute(std::string name, WriteWhen when = WriteWhen::always) {
  return ValuesField::integer(std::move(name), userMember<member>, defaults().*member, when);
}

// The same pairing of accessor and default for members stored as flags.
template <auto member>
ValuesField flagAttribute(std::string name, WriteWhen when = WriteWhen::always) {
  return ValuesField::flag(std::move(name), userMember<member>, defaults().*member, when);
}

// A child element of `user` stored through UserValues.
UserField valuesField(const ElementDescription<UserValues>& description) {
  // The lambdas keep a reference to the description, so it has to outlive the field. The callers
  // pass the static tables of this file, never a temporary.
  return UserField::custom(
      description.name,
      [&description](wxXmlNode* parent, const TavuUtilisateur& user, const ElementContext& context) {
        writeElement(parent, description, UserValues(user), context);
      },
      [&description](const wxXmlNode* element, TavuUtilisateur& user, const ElementContext& context) {
        // Starts from the record's present values, so that storing the copy back does not reset
        // the ones the element leaves alone.
        UserValues values(user);
        readElement(element, description, values, context);
        // Without this call the transposition, the master and track volumes and the colours would
        // be read and then dropped with the copy.
        values.storeIn(user);
      },
      [](const TavuUtilisateur&) { return true; });
}

// An element that holds nothing but `inner`'s element for the same selecteur.
ElementDescription<Selecteur> holding(std::string name, const ElementDescription<Selecteur>& inner) {
  // The accessor returns the selecteur it was given, so the wrapper adds a level in the file but
  // none in memory.
  return {.name = std::move(name),
          .fields = {Field<Selecteur>::child<Selecteur>([](Selecteur& s) -> Selecteur& { return s; }, inner)}};
}

// `voice`v > `selecteur0` > `selecteur`.
const std::vector<ElementDescription<Selecteur>>& voiceElements() {
  // Shared by the four voices, as the middle level has the same name in each. Voice 2 is found
  // under voice2, then selecteur0, then selecteur.
  static const ElementDescription<Selecteur> selecteur0 = holding("selecteur0", selecteurElement());
  static const std::vector<ElementDescription<Selecteur>> voices = [] {
    std::vector<ElementDescription<Selecteur>> list;
    for (int v = 0; v < 4; ++v) list.push_back(holding("voice" + std::to_string(v), selecteur0));
    return list;
  }();
  return voices;
}

// `move`n > `selecteur`.
const std::vector<ElementDescription<Selecteur>>& moveElements() {
  // The nine entries match the slots of the record's move array by index. Unlike the voices, they
  // have no selecteur0 level in between.
  static const std::vector<ElementDescription<Selecteur>> moves = [] {
    std::vector<ElementDescription<Selecteur>> list;
    for (int n = 0; n < 9; ++n) list.push_back(holding("move" + std::to_string(n), selecteurElement()));
    return list;
  }();
  return moves;
}

// The transposition goes through the copy in UserValues because the engine uses it live; the other
// attributes and the params child refer to the record itself. With WriteWhen::notDefault, offdelay
// appears in the file only when it differs from a fresh record.
const ElementDescription<UserValues>& miscElement() {
  static const ElementDescription<UserValues> description{
      .name = "misc",
      .fields =
          {
              integerAttribute<&U::language>("language"),
              integerAttribute<&U::nomnote>("nomnote"),
              integerAttribute<&U::compenschord>("compenschord"),
              flagAttribute<&U::zeroalea>("zeroalea"),
              flagAttribute<&U::offsetprog>("offsetprog"),
              flagAttribute<&U::relativepath>("relativepath"),
              integerAttribute<&U::finetune>("finetune"),
              integerAttribute<&U::compressor>("compressor"),
              ValuesField::integer("transpose", &UserValues::transpose, defaults().transpose, WriteWhen::always),
              flagAttribute<&U::resetmixer>("resetmixer"),
              flagAttribute<&U::resettranspose>("resettranspose"),
              flagAttribute<&U::transposeselecteur>("transposeselecteur"),
              flagAttribute<&U::offdelay>("offdelay", WriteWhen::notDefault),
              ValuesField::child<ItemParams>(userMember<&U::params>, propageElement()),
          },
  };
  return description;
}

// The field list is made by a lambda called on the spot, since colours, voices and moves are added
// in loops after the fixed attributes. The static makes this happen only once.
const ElementDescription<UserValues>& scoreElement() {
  static const ElementDescription<UserValues> description{
      .name = "score",
      .fields =
          [] {
            std::vector<ValuesField> fields{
                flagAttribute<&U::switchMode>("switch"),
                flagAttribute<&U::offselecteur>("offselecteur"),
                flagAttribute<&U::displaychord>("displaychord"),
                flagAttribute<&U::displaychordname>("displaychordname"),
                flagAttribute<&U::noteononly>("noteononly"),
                integerAttribute<&U::playtextvolume>("playtextvolume"),
                flagAttribute<&U::playpedal>("playpedal"),
                flagAttribute<&U::playchord>("playchord"),
                flagAttribute<&U::offoff>("offoff"),
                integerAttribute<&U::unitperline>("unitperline"),
                integerAttribute<&U::lineperpage>("lineperpage"),
                flagAttribute<&U::displayvoice>("displayvoice"),
                flagAttribute<&U::displaysynthesis>("displaysynthesis"),
                flagAttribute<&U::displaytext>("displaytext"),
                flagAttribute<&U::displaypitch>("displaypitch"),
                flagAttribute<&U::synthesisgraphical>("synthesisgraphical"),
                flagAttribute<&U::shortbeat>("shortbeat"),
                flagAttribute<&U::voicegraphical>("voicegraphical"),
                integerAttribute<&U::proportionality>("proportionality", WriteWhen::notDefault),
                integerAttribute<&U::group>("group", WriteWhen::notDefault),
                integerAttribute<&U::mindelay>("mindelay", WriteWhen::notDefault),
                integerAttribute<&U::fontsizesong>("fontsizesong", WriteWhen::notDefault),
                integerAttribute<&U::fontsizeinfo>("fontsizeinfo", WriteWhen::notDefault),
                integerAttribute<&U::fontsizenote>("fontsizenote", WriteWhen::notDefault),
            };
            // The index is captured and looked up in the UserValues at hand on each call, because
            // the table is shared while every read or write has its own colours vector.
            for (std::size_t i = 0; i < colourAttributes().size(); ++i)
              fields.push_back(ValuesField::text(
                                   FieldType::text, colourAttributes()[i].name,
                                   [i](UserValues& values) -> std::string& { return values.colours[i]; },
                                   WriteWhen::always)
                                   .writtenOnlyIf([i](const UserValues& values) {
                                     // Compared as text, against the text made from a fresh record
                                     // by the same conversion. A colour left at its default is
                                     // therefore not stored, although the field itself is marked
                                     // as always written.
                                     return values.colours[i] != colourAttributes()[i].defaultText;
                                   }));
            // Voice v pairs the record's selecteur with the wrapper element of the same index;
            // both sides have four.
            for (int v = 0; v < 4; ++v)
              fields.push_back(ValuesField::child<Selecteur>(
                  [v](UserValues& values) -> Selecteur& { return values.user->voice[v]; }, voiceElements()[v]));
            // Needs moveElements() to hold at least as many entries as this loop runs, nine in
            // both places.
            for (int n = 0; n < 9; ++n)
              fields.push_back(ValuesField::child<Selecteur>(
                  [n](UserValues& values) -> Selecteur& { return values.user->move[n]; }, moveElements()[n]));
            return fields;
          }(),
  };
  return description;
}

// One `track` of the mixer: its `val` is the volume of track `nr`, and lands
// nowhere while `nr` names no track.
struct TrackRow {
  // Points at the volumes of the UserValues being read or written, which must stay alive as long
  // as the row.
  std::array<int, 16>* volumes;
  // Starts outside the tracks, so a volume cannot land on track 0 merely because no number has
  // been set yet.
  int nr = -1;
  int nowhere = 0;
  // The slot is chosen at the moment of the call: with nr 12 this is the volume of track 12, with
  // nr -1 the throwaway member. There is no upper check here; the limit of 0 to 15 on the nr field
  // keeps the index inside the sixteen volumes.
  int& val() { return nr >= 0 ? (*volumes)[nr] : nowhere; }
};

// The number is listed ahead of the value because val() picks its slot by nr. Swapping the two
// would let a volume be stored before its track is known.
const ElementDescription<TrackRow>& trackElement() {
  using F = Field<TrackRow>;
  static const ElementDescription<TrackRow> description{
      .name = "track",
      .fields =
          {
              F::integer("nr", &TrackRow::nr, 0, WriteWhen::always).limitedTo(0, 15),
              F::integer("val", &TrackRow::val, defaults().trackVolume[0], WriteWhen::always),
          },
  };
  return description;
}

// Writes a row for all sixteen tracks, from 15 down to 0, whatever their volumes are.
void writeTracks(wxXmlNode* mixer, const UserValues& values, const ElementContext& context) {
  // TrackRow needs a pointer it could write through, as reading uses the same type. The cast is
  // acceptable only because writing an element does not change the volumes.
  auto* volumes = const_cast<std::array<int, 16>*>(&values.trackVolume);
  for (int nr = 15; nr >= 0; --nr) writeElement(mixer, trackElement(), TrackRow{volumes, nr}, context);
}

// Rows in file order, so a later row of the same track wins.
void readTracks(const wxXmlNode* first, UserValues& values, const ElementContext& context) {
  for (const wxXmlNode* node = first; node; node = findNextSiblingElement(node, trackElement().name)) {
    // Each row gets a new TrackRow, so a number from the previous row cannot carry over. Volumes
    // go into the UserValues copy first and reach the record when valuesField calls storeIn.
    TrackRow row{&values.trackVolume};
    readElement(node, trackElement(), row, context);
  }
}

// The master volume and the track volumes are live values and come from the copy, while
// volumetempo is read from the record. The tracks need a custom field because they are an array of
// numbers with no record type of its own to list.
const ElementDescription<UserValues>& trackMixerElement() {
  static const ElementDescription<UserValues> description{
      .name = "trackmixer",
      .fields =
          {
              ValuesField::integer("maitre", &UserValues::maitre, defaults().maitre, WriteWhen::always),
              flagAttribute<&U::volumetempo>("volumetempo"),
              ValuesField::custom(trackElement().name, writeTracks, readTracks, [](const UserValues&) { return true; }),
          },
  };
  return description;
}

// Four triggers, each a selecteur inside an element of its own name. The wrappers are static like
// the table that refers to them, so they are not rebuilt or lost between calls. The values are
// members of the user record, which is why this table describes TavuUtilisateur itself.
const ElementDescription<TavuUtilisateur>& shortcutElement() {
  static const std::array<ElementDescription<Selecteur>, 4> triggers{
      holding("taptempo", selecteurElement()), holding("transposedown", selecteurElement()),
      holding("transposeup", selecteurElement()), holding("allnoteoff", selecteurElement())};
  static const ElementDescription<TavuUtilisateur> description{
      .name = "shortcut",
      .fields =
          {
              UserField::child<Selecteur>(&U::taptempo, triggers[0]),
              UserField::child<Selecteur>(&U::transposedown, triggers[1]),
              UserField::child<Selecteur>(&U::transposeup, triggers[2]),
              UserField::child<Selecteur>(&U::allnoteoff, triggers[3]),
          },
  };
  return description;
}
}  // namespace

// Score, mixer and misc go through valuesField because they contain live values or colours. The
// shortcut element needs no copy and gets the same record back from its accessor, so it is a
// grouping in the file only.
const ElementDescription<TavuUtilisateur>& utilisateurElement() {
  static const ElementDescription<TavuUtilisateur> description{
      .name = "user",
      .fields =
          {
              UserField::child<Tuning>(&U::tuning, tuningElement()),
              mappingListField(&U::listemapping),
              sequenceListField(&U::listesequence),
              fxListField(&U::curves),
              progsField(&U::progs),
              valuesField(scoreElement()),
              UserField::child<TavuUtilisateur>([](U& user) -> U& { return user; }, shortcutElement()),
              valuesField(trackMixerElement()),
              valuesField(miscElement()),
          },
  };
  return description;
}

// A null user adds nothing to the parent, so callers can pass a solution's user without testing it
// first.
void writeUtilisateur(wxXmlNode* parent, const TavuUtilisateur* user, const ElementContext& context) {
  if (user) writeElement(parent, utilisateurElement(), *user, context);
}

// Returns false without touching the file when there is no solution or no user. The context is
// given the folder of the target file, so paths are handled relative to where the document will
// be, not to the working directory.
bool saveUtilisateurXml(bool plainXml) {
  if (!currentSolution || !currentSolution->user) return false;
  const std::string& path = currentSolution->fileuser;
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::settings);
  writeUtilisateur(document->GetRoot(), currentSolution->user.get(), ElementContext{documentFolderOf(path)});
  return saveDocumentFile(*document, path, plainXml);
}

// Passes the table's own name as the element to look for, so reading and writing agree on it.
// Nothing here uses the current solution; that is left to installUtilisateur.
OpenedDocument openUtilisateurFile(const std::string& path) {
  return openDocumentFile(path, utilisateurElement().name);
}

// Needs a loaded solution and returns false without one. Overlay::allowed sets it apart from the
// translator, which never overlays the current one: settings may be laid over the user already
// there, for which cloneUtilisateur is supplied. The lambda reports success whatever the element
// contains, since unusable values are dealt with field by field and do not make the load fail.
bool installUtilisateur(const OpenedDocument& opened) {
  if (!currentSolution) return false;
  return installDocumentRecord(opened, Overlay::allowed, currentSolution->user, cloneUtilisateur,
                               [](const wxXmlNode& element, TavuUtilisateur& user, const std::string& folder) {
                                 readElement(&element, utilisateurElement(), user, ElementContext{folder});
                                 return true;
                               });
}

// Runs both steps in one go for callers that do not need to separate them. A failed opening is not
// tested here but passed on inside the OpenedDocument.
bool loadUtilisateurXml(const std::string& path) { return installUtilisateur(openUtilisateurFile(path)); }
