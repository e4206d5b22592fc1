#pragma once
// The faults of a tiny plug-in's library switched on while it is loaded,
// and taken back with the object: they hold for every instance, and a
// plug-in that threw or hung keeps its library loaded for the tests after.

#include <dlfcn.h>

#include "tests/plugins/tiny_plugin_probes.h"

// Calls the probe `name` of `library` with `value`; false when the library
// is not loaded.
template <typename Probe>
bool callTinyProbe(const char* library, const char* name, int value) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  reinterpret_cast<Probe>(dlsym(handle, name))(value);
  dlclose(handle);
  return true;
}

class TinyFault {
 public:
  explicit TinyFault(const char* library) : library_(library) {}
  ~TinyFault() { set(0); }
  TinyFault(const TinyFault&) = delete;
  TinyFault& operator=(const TinyFault&) = delete;

  // Faults of the kinds given (TinyFaultKinds).
  bool set(int kinds) { return callTinyProbe<TinyPluginFault>(library_, kTinyPluginFault, kinds); }

 private:
  const char* library_;
};

// Blocks that sleep in the plug-in from the one given on; taken back, they
// return.
class TinyHang {
 public:
  explicit TinyHang(const char* library) : library_(library) {}
  ~TinyHang() { from(0); }
  TinyHang(const TinyHang&) = delete;
  TinyHang& operator=(const TinyHang&) = delete;

  // The `block`-th block from now on (1: the next one); 0, none.
  bool from(int block) { return callTinyProbe<TinyPluginHangFrom>(library_, kTinyPluginHangFrom, block); }

 private:
  const char* library_;
};
