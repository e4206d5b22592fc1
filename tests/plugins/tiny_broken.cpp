// A library with the plug-in entry point that gives the host no usable
// effect. Built once per TINY_MAGIC: 0 returns no effect at all; any other
// value an effect with that magic and no functions.

#include "tests/plugins/tiny_plugin.h"

namespace abi = platform::plugins::abi;

TINY_EXPORT abi::Effect* VSTPluginMain(abi::HostCallback) {
  static abi::Effect effect = {};
  effect.magic = TINY_MAGIC;
  return effect.magic ? &effect : nullptr;
}
