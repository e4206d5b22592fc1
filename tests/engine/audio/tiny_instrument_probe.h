#pragma once
// The events the tiny instrument got with the block it processed last, read
// through its probe while the plug-in is loaded.

#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "tests/plugins/tiny_plugin_probes.h"

inline std::vector<TinyEvent> tinyInstrumentLastEvents() {
  void* library = dlopen(SORV_TINY_INSTRUMENT, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return {};
  auto probe = reinterpret_cast<TinyInstrumentLastEvents>(dlsym(library, kTinyInstrumentLastEvents));
  TinyEvent events[64];
  const int count = probe ? probe(events, 64) : 0;
  dlclose(library);
  return {events, events + std::min(count, 64)};
}
