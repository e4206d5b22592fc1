#pragma once
// The faults of a tiny plug-in's library switched on while it is loaded,
// and taken back with the object: they hold for every instance, and a
// plug-in that threw keeps its library loaded for the tests after.

#include <dlfcn.h>

#include "tests/plugins/tiny_plugin_probes.h"

class TinyFault {
 public:
  explicit TinyFault(const char* library) : library_(library) {}
  ~TinyFault() { set(0); }
  TinyFault(const TinyFault&) = delete;
  TinyFault& operator=(const TinyFault&) = delete;

  // Faults of the kinds given (TinyFaultKinds); false when the library is
  // not loaded.
  bool set(int kinds) {
    void* handle = dlopen(library_, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    reinterpret_cast<TinyPluginFault>(dlsym(handle, kTinyPluginFault))(kinds);
    dlclose(handle);
    return true;
  }

 private:
  const char* library_;
};
