#pragma once
// The parameter block that notes, chords, selecteurs, sequences, mappings,
// cells, styles and score items carry: per value, the effective value that
// the inheritance pass derives and the item's own setting (-1 inherits).

struct ParamPair {
  int effective;
  int own = -1;
  bool operator==(const ParamPair&) const = default;
};

struct ItemParams {
  ParamPair chan{0};
  ParamPair vol{64};
  ParamPair randomdelay{0};
  ParamPair randomvol{0};
  ParamPair track{0};
  bool operator==(const ItemParams&) const = default;
};
