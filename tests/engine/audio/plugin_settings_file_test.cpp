/*
 * Checks that VST settings files, single programs and whole banks, load into and save from opened
 * plug-in instances. A load test builds the file's bytes, writes them into a temporary folder,
 * runs loadVstSettingsFile and reads the outcome back through the plug-in's getters and the
 * captured log. A save test goes the other way and checks the file on disk, or a second instance
 * loaded from it. A refusal shows both as a false result and as one logged error. Each test starts
 * on a newly opened instrument, so default names such as "Init 1" can be relied on.
 */
#include "engine/audio/plugin_settings_file.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/plugin.h"
#include "tests/support/byte_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/settings_bytes.h"
#include "tests/support/sine_file.h"

namespace {
using platform::plugins::Plugin;

// Not only for a failed open: a file that is empty, cut short, over the size limit or whose counts
// exceed its bytes gets this text too.
const std::string kOpenError = " ne peut etre ouvert";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// result, so callers assert the size before they index or slice.
Bytes fileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, most significant first: 00 00 00 3C gives 60. at() throws past the end, so a
// short file fails the test instead of reading outside the buffer.
std::uint32_t be32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes.at(at + i);
  return value;
}

// A settings file's error message, as it names the file.
std::string fileError(const std::string& path, const std::string& afterPath) {
  return "Erreur: le Fichier de reglages " + path + afterPath;
}

// The messages print tags and plug-in identifiers as signed decimals, so 0xffffffff has to be
// expected as "-1".
std::string asSigned(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }

// EXPECT rather than ASSERT, because ASSERT can only return from a void function. The null pointer
// still reaches the caller, which has to assert on it before use.
std::unique_ptr<Plugin> openPlugin(const char* path) {
  platform::Problem error;
  std::unique_ptr<Plugin> plugin = Plugin::load(path, 48000, 512, error);
  EXPECT_NE(plugin, nullptr) << error;
  return plugin;
}

// Members are destroyed in reverse order: the instrument goes first, while the log still captures
// and the folder still exists.
class PluginSettingsFile : public testing::Test {
 protected:
  // The plug-in is opened here and not in a constructor because a fatal failure in SetUp keeps the
  // test body from running with a null instrument.
  void SetUp() override {
    instrument = openPlugin(SORV_TINY_INSTRUMENT);
    ASSERT_NE(instrument, nullptr);
  }

  bool load(const std::string& name, const Bytes& bytes, Plugin* plugin) {
    writeByteFile(folder.file(name), bytes);
    return loadVstSettingsFile(folder.file(name), plugin);
  }
  // Counts errors whatever their text: in NoPluginIsRefused two different messages make 2.
  int errors() { return log.count(wxLOG_Error, ""); }

  TempFolder folder;
  LogCapture log;
  std::unique_ptr<Plugin> instrument;
};

// A file may carry fewer or more values than the plug-in has parameters. Missing ones leave the
// parameter at its default, 0 for the second one here, and surplus ones are ignored without an
// error.
TEST_F(PluginSettingsFile, ProgramFileNamesTheProgramAndSetsTheParametersItHas) {
  struct Case {
    const char* label;
    std::vector<float> values;
    float gain;
    float shape;
  };
  const Case cases[] = {
      {"both", {0.25f, 0.75f}, 0.25f, 0.75f},
      {"fewer than the plug-in's", {0.125f}, 0.125f, 0.0f},
      {"more than the plug-in's", {0.375f, 0.625f, 0.1f, 0.2f, 0.3f}, 0.375f, 0.625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new instance for each case: on a shared one the second case would find 0.75 left in
    // parameter 1 by the first, not the default 0.
    std::unique_ptr<Plugin> plugin = openPlugin(SORV_TINY_INSTRUMENT);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(load("program.fxp", programFile(kInstrumentId, "Bright", c.values), plugin.get()));
    EXPECT_EQ(plugin->programName(), "Bright");
    EXPECT_FLOAT_EQ(plugin->parameter(0), c.gain);
    EXPECT_FLOAT_EQ(plugin->parameter(1), c.shape);
  }
  EXPECT_EQ(errors(), 0);
  // The file carries the instrument's own identifier, so the warning checked in
  // AnotherPluginsFileIsAppliedWithAWarning must stay away.
  EXPECT_EQ(log.count(wxLOG_Message, "n'est pas associe"), 0);
}

TEST_F(PluginSettingsFile, SavedProgramComesBackIntoAFreshInstance) {
  // Saved from program 1 and loaded into an instance still on its first program, so the file has
  // to bring the program's contents whichever slot they came from.
  instrument->setProgram(1);
  instrument->setParameter(0, 0.2f);
  instrument->setParameter(1, 0.9f);
  const std::string path = folder.file("Warm pad.fxp");
  ASSERT_TRUE(saveVstSettingsFile(path, instrument.get()));

  std::unique_ptr<Plugin> fresh = openPlugin(SORV_TINY_INSTRUMENT);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(loadVstSettingsFile(path, fresh.get()));
  // The name comes from the file: saving "Warm pad.fxp" names the program after the path without
  // its folder and extension.
  EXPECT_EQ(fresh->programName(), "Warm pad");
  EXPECT_FLOAT_EQ(fresh->parameter(0), 0.2f);
  EXPECT_FLOAT_EQ(fresh->parameter(1), 0.9f);
  // Comparing the whole chunks also covers state that the two parameters do not show.
  EXPECT_EQ(fresh->chunk(true), instrument->chunk(true));
  EXPECT_EQ(errors(), 0);
}

TEST_F(PluginSettingsFile, SavedFileHoldsTheProgramUnderTheFilesName) {
  instrument->setParameter(0, 0.3f);
  const std::string path = folder.file("Grand piano.fxp");
  ASSERT_TRUE(saveVstSettingsFile(path, instrument.get()));
  // Saving changes the plug-in as well: its current program takes the file's name.
  EXPECT_EQ(instrument->programName(), "Grand piano");

  const Bytes file = fileContent(path);
  // Asked for after the save, so the bytes in the file must match the plug-in's state as the save
  // left it.
  const Bytes chunk = instrument->chunk(true);
  // 60 bytes come before the chunk: seven 32-bit fields (28), the name (28) and the chunk's length
  // (4).
  ASSERT_EQ(file.size(), 60 + chunk.size());
  EXPECT_EQ(be32(file, 0), tag("CcnK"));
  // The size field leaves out the magic and itself, 8 bytes: with a chunk of 100 bytes the file
  // has 160 and the field says 152.
  EXPECT_EQ(be32(file, 4), file.size() - 8);
  EXPECT_EQ(be32(file, 8), tag("FPCh"));
  EXPECT_EQ(be32(file, 12), 1u);
  EXPECT_EQ(be32(file, 16), kInstrumentId);
  EXPECT_EQ(be32(file, 20), 1u);
  EXPECT_EQ(be32(file, 24), 0u);
  // The name fills bytes 28 to 55 and is padded with zeros: "Grand piano" takes 11 bytes and 17
  // zeros follow, with no stray bytes allowed.
  Bytes name(kNameBytes, 0);
  const std::string expected = "Grand piano";
  std::copy(expected.begin(), expected.end(), name.begin());
  EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 56), name);
  EXPECT_EQ(be32(file, 56), chunk.size());
  EXPECT_EQ(Bytes(file.begin() + 60, file.end()), chunk);
}

// The field's last byte stays zero, which leaves 27 of its 28 for the name. A UTF-8 character that
// does not fit whole is dropped whole: 26 letters and a two-byte é make 28, and a plain cut at 27
// would leave half of the é, so 26 remain. After 25 letters the three-byte character does not fit
// either, and the "z" behind it must not move up into its place.
TEST_F(PluginSettingsFile, SavedNameIsCutOnACharacterBoundary) {
  struct Case {
    std::string stem;
    std::string field;
  };
  const std::string a24(24, 'a'), a25(25, 'a'), a26(26, 'a'), a27(27, 'a');
  const Case cases[] = {
      {a27, a27},
      {a27 + "b", a27},
      {a25 + "\xC3\xA9", a25 + "\xC3\xA9"},  // é ends at the last byte
      {a26 + "\xC3\xA9", a26},               // é would straddle it
      {a24 + "\xE2\x82\xAC", a24 + "\xE2\x82\xAC"},
      {a25 + "\xE2\x82\xAC" + "z", a25},
      {a24 + "\xF0\x9D\x84\x9E", a24},  // four bytes from the 25th
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const std::string path = folder.file(c.stem + ".fxp");
    ASSERT_TRUE(saveVstSettingsFile(path, instrument.get()));
    const Bytes file = fileContent(path);
    // The slice below reaches byte 56; on a shorter file its iterators would run past the end.
    ASSERT_GE(file.size(), 56u);
    Bytes name(kNameBytes, 0);
    std::copy(c.field.begin(), c.field.end(), name.begin());
    EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 56), name);
  }
}

// The bank fills programs 0 to 2 while program 3 is selected. The load has to end on the program
// it began with and leave its name, "Init 4", alone.
TEST_F(PluginSettingsFile, BankSetsEachProgramAndLeavesTheCurrentOne) {
  instrument->setProgram(3);
  const std::vector<ProgramEntry> programs = {
      {"Low", {0.1f, 0.2f}},
      {"Mid", {0.3f, 0.4f}},
      {"High", {0.5f, 0.6f}},
  };
  ASSERT_TRUE(load("bank.fxb", bankFile(programs), instrument.get()));
  // Checked before the loop, which itself changes the current program.
  EXPECT_EQ(instrument->program(), 3);
  EXPECT_EQ(instrument->programName(), "Init 4");
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    instrument->setProgram(p);
    EXPECT_EQ(instrument->programName(), programs[p].name);
    EXPECT_FLOAT_EQ(instrument->parameter(0), programs[p].values[0]);
    EXPECT_FLOAT_EQ(instrument->parameter(1), programs[p].values[1]);
  }
  EXPECT_EQ(errors(), 0);
}

// The plug-in has four programs and the bank six. The names differ, so if P4 or P5 landed in one
// of the four slots, the comparison would show it.
TEST_F(PluginSettingsFile, BankOfMoreProgramsThanThePluginSetsThoseItHas) {
  std::vector<ProgramEntry> programs;
  for (int p = 0; p < 6; ++p) programs.push_back({"P" + std::to_string(p), {0.1f * static_cast<float>(p), 0.5f}});
  ASSERT_TRUE(load("bank.fxb", bankFile(programs), instrument.get()));
  EXPECT_EQ(instrument->program(), 0);
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    instrument->setProgram(p);
    EXPECT_EQ(instrument->programName(), programs[p].name);
    EXPECT_FLOAT_EQ(instrument->parameter(0), programs[p].values[0]);
  }
}

TEST_F(PluginSettingsFile, BankChunkRestoresEveryProgram) {
  for (int p = 0; p < 4; ++p) {
    instrument->setProgram(p);
    instrument->setParameter(0, 0.15f * static_cast<float>(p + 1));
    instrument->setProgramName("Set " + std::to_string(p));
  }
  // chunk(false) covers all programs, while the chunk(true) of the save tests covers the current
  // one.
  const Bytes bank = instrument->chunk(false);
  ASSERT_FALSE(bank.empty());

  std::unique_ptr<Plugin> fresh = openPlugin(SORV_TINY_INSTRUMENT);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(load("bank.fxb", bankChunkFile(bank), fresh.get()));
  // Compared before setProgram(2), so that it sees the state just as the load left it.
  EXPECT_EQ(fresh->chunk(false), bank);
  fresh->setProgram(2);
  EXPECT_EQ(fresh->programName(), "Set 2");
  // Program 2 was given 0.15 * (2 + 1) = 0.45.
  EXPECT_FLOAT_EQ(fresh->parameter(0), 0.45f);
}

// A foreign identifier is no reason to refuse: the load returns true and sets name and value, with
// a message instead of an error. The message gives the file's identifier first and the plug-in's
// second.
TEST_F(PluginSettingsFile, AnotherPluginsFileIsAppliedWithAWarning) {
  ASSERT_TRUE(load("effect.fxp", programFile(kEffectId, "Borrowed", {0.8f}), instrument.get()));
  EXPECT_EQ(
      log.count(wxLOG_Message, "Le Fichier de reglages " + folder.file("effect.fxp") + " n'est pas associe au VST (" +
                                   asSigned(kEffectId) + " != " + asSigned(kInstrumentId) + ")"),
      1);
  EXPECT_EQ(instrument->programName(), "Borrowed");
  EXPECT_FLOAT_EQ(instrument->parameter(0), 0.8f);
  EXPECT_EQ(errors(), 0);
}

TEST_F(PluginSettingsFile, PluginWithoutChunksCannotBeSaved) {
  std::unique_ptr<Plugin> effect = openPlugin(SORV_TINY_EFFECT);
  ASSERT_NE(effect, nullptr);
  const std::string path = folder.file("Echo.fxp");
  EXPECT_FALSE(saveVstSettingsFile(path, effect.get()));
  EXPECT_EQ(log.count(wxLOG_Error, "Erreur: le VST ne peut envoyer ses reglages par effGetChunk"), 1);
  // A save that gets no chunk must leave no file behind, not even an empty one, and must not
  // rename the program to "Echo".
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(effect->programName(), "Fx 1");
}

TEST_F(PluginSettingsFile, UnwritableFileLeavesTheProgramName) {
  // Nothing creates the "missing" subfolder, so the file cannot be opened for writing.
  const std::string path = folder.file("missing/Grand piano.fxp");
  EXPECT_FALSE(saveVstSettingsFile(path, instrument.get()));
  EXPECT_EQ(log.count(wxLOG_Error, fileError(path, kOpenError)), 1);
  EXPECT_EQ(instrument->programName(), "Init 1");
}

TEST_F(PluginSettingsFile, NoPluginIsRefused) {
  const std::string path = folder.file("any.fxp");
  // The file is a valid one, so the null plug-in is the only reason left for the refusal.
  writeByteFile(path, programFile(kInstrumentId, "Any", {0.5f}));
  EXPECT_FALSE(loadVstSettingsFile(path, nullptr));
  EXPECT_FALSE(saveVstSettingsFile(path, nullptr));
  EXPECT_EQ(log.count(wxLOG_Error, fileError(path, " n'est appicable qu'a un VST ouvert ")), 1);
  EXPECT_EQ(log.count(wxLOG_Error, fileError(path, " n'est faisable qu'a partir d'un VST ouvert ")), 1);
  EXPECT_EQ(errors(), 2);
}

// Counts and lengths in a file are held against the bytes really there. A chunk of 8 bytes
// declared as 9 is refused, declared as 8 it loads. The wrong-magic file is just 12 bytes long and
// still gets the magic's message, so the magic is judged before the rest of the header is
// required.
TEST_F(PluginSettingsFile, HostileFilesAreRefusedOrBounded) {
  struct Case {
    const char* label;
    Bytes bytes;
    bool loaded;
    std::string error;  // after the file's name; empty for none
  };
  const Bytes chunk = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::string magicError =
      " n'est pas au format valide de Cubase (" + asSigned(tag("CcnX")) + " != " + asSigned(tag("CcnK")) + ")";
  const std::string orderError = " ne contient pas un ordre correct(" + asSigned(tag("FxZz")) +
                                 " != " + asSigned(tag("FBCh")) + " " + asSigned(tag("FxBk")) + " " +
                                 asSigned(tag("FPCh")) + " " + asSigned(tag("FxCk")) + ")";
  const Case cases[] = {
      {"empty", {}, false, kOpenError},
      {"huge parameter count",
       SettingsBytes().header(tag("FxCk"), kInstrumentId).u32(0x7fffffff).name("Huge").f32(0.5f).f32(0.5f).bytes(),
       false, kOpenError},
      {"negative parameter count",
       SettingsBytes().header(tag("FxCk"), kInstrumentId).u32(0xffffffff).name("Neg").f32(0.5f).bytes(), false,
       kOpenError},
      {"huge program count",
       SettingsBytes()
           .header(tag("FxBk"), kInstrumentId)
           .u32(0x7fffffff)
           .zeros(128)
           .program(kInstrumentId, "One", {0.5f, 0.5f})
           .bytes(),
       false, kOpenError},
      {"program chunk larger than the file",
       SettingsBytes().header(tag("FPCh"), kInstrumentId).u32(0).name("Big").u32(0xfffffff0).raw(chunk).bytes(), false,
       kOpenError},
      {"bank chunk larger than the file",
       SettingsBytes().header(tag("FBCh"), kInstrumentId).u32(0).zeros(128).u32(0x7fffffff).raw(chunk).bytes(), false,
       kOpenError},
      {"chunk one byte larger than the file",
       SettingsBytes().header(tag("FPCh"), kInstrumentId).u32(0).name("Big").u32(9).raw(chunk).bytes(), false,
       kOpenError},
      {"chunk up to the end of the file", programChunkFile("Exact", chunk), true, ""},
      {"name without terminator", programFile(kInstrumentId, std::string(kNameBytes, 'N'), {0.5f}), true, ""},
      {"wrong magic", SettingsBytes().u32(tag("CcnX")).u32(0).u32(tag("FxCk")).bytes(), false, magicError},
      {"unknown kind", SettingsBytes().header(tag("FxZz"), kInstrumentId).u32(0).name("Odd").bytes(), false,
       orderError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A capture of its own for each case, so that the counts start from zero.
    LogCapture caseLog;
    EXPECT_EQ(load("hostile.fxp", c.bytes, instrument.get()), c.loaded);
    const int expectedErrors = c.error.empty() ? 0 : 1;
    // One error in all and one with the expected text: together they rule out a second, different
    // message.
    EXPECT_EQ(caseLog.count(wxLOG_Error, ""), expectedErrors);
    EXPECT_EQ(caseLog.count(wxLOG_Error, fileError(folder.file("hostile.fxp"), c.error)), expectedErrors);
  }
}

// Cuts each kind of file at every length from 0 to one byte short. Even a cut inside the magic has
// to give the open error, not the one about the format.
TEST_F(PluginSettingsFile, FileThatEndsEarlyIsRefusedWherever) {
  const Bytes chunk = {9, 8, 7, 6, 5};
  const std::vector<ProgramEntry> programs = {{"A", {0.1f, 0.2f}}, {"B", {0.3f, 0.4f}}, {"C", {0.5f, 0.6f}}};
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"program", programFile(kInstrumentId, "Short", {0.25f, 0.75f})},
      {"program chunk", programChunkFile("Short", chunk)},
      {"bank", bankFile(programs)},
      {"bank chunk", bankChunkFile(chunk)},
  };
  // Program 3 lies outside the three-program bank, so a bank load that breaks off halfway without
  // going back to the current program is noticed.
  instrument->setProgram(3);
  for (const auto& [label, whole] : files) {
    SCOPED_TRACE(label);
    // The uncut file must load first; otherwise the refusals below would prove nothing about the
    // cut.
    ASSERT_TRUE(load("whole.fxp", whole, instrument.get()));
    for (std::size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE(size);
      LogCapture caseLog;
      EXPECT_FALSE(
          load("short.fxp", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), instrument.get()));
      EXPECT_EQ(caseLog.count(wxLOG_Error, ""), 1);
      EXPECT_EQ(caseLog.count(wxLOG_Error, fileError(folder.file("short.fxp"), kOpenError)), 1);
      EXPECT_EQ(instrument->program(), 3);
    }
  }
}

TEST_F(PluginSettingsFile, ProgramCutInItsLastValueKeepsWhatCameBefore) {
  const Bytes whole = programFile(kInstrumentId, "Partial", {0.25f, 0.75f});
  EXPECT_FALSE(load("short.fxp", Bytes(whole.begin(), whole.end() - 1), instrument.get()));
  EXPECT_EQ(instrument->programName(), "Partial");
  EXPECT_FLOAT_EQ(instrument->parameter(0), 0.25f);
  EXPECT_FLOAT_EQ(instrument->parameter(1), 0.0f);
}

// The limit is 64 << 20 = 67108864 bytes, and a file of just that size is still read. Both cases
// are refused, so only the error text tells whether the contents were looked at.
TEST_F(PluginSettingsFile, FileLargerThanAnySettingsIsNotRead) {
  struct Case {
    std::uintmax_t size;
    std::string error;
  };
  // Zeros: a file that is read fails on its magic.
  const Case cases[] = {
      {64u << 20, " n'est pas au format valide de Cubase (0 != " + asSigned(tag("CcnK")) + ")"},
      {(64u << 20) + 1, kOpenError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = folder.file("large.fxp");
    { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
    // Growing a file this way fills it with zeros without writing them out here. The stream above
    // is closed first by its own braces.
    std::filesystem::resize_file(path, c.size);
    LogCapture caseLog;
    EXPECT_FALSE(loadVstSettingsFile(path, instrument.get()));
    EXPECT_EQ(caseLog.count(wxLOG_Error, fileError(path, c.error)), 1);
  }
}

TEST_F(PluginSettingsFile, MissingFileIsRefused) {
  const std::string path = folder.file("none.fxp");
  EXPECT_FALSE(loadVstSettingsFile(path, instrument.get()));
  EXPECT_EQ(log.count(wxLOG_Error, fileError(path, kOpenError)), 1);
}
}  // namespace
