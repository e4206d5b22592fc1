#pragma once
// Ours and a bare reference rendering the same blocks, timed alternately so
// that both meet the same state of the machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/block_timing.h"
#include "bench/percentiles.h"

// Times `ours` and `bare`, each rendering one block, alternately in
// batches; the time is ours per block, the counters both medians and
// their ratio.
template <typename Ours, typename Bare>
void compareBlocks(benchmark::State& state, Ours ours, Bare bare, const std::string& oursName,
                   const std::string& bareName) {
  std::vector<double> oursNs, bareNs;
  for (auto _ : state) {
    oursNs.push_back(nsPerBlock(ours));
    bareNs.push_back(nsPerBlock(bare));
    state.SetIterationTime(oursNs.back() / 1e9);
  }
  std::sort(oursNs.begin(), oursNs.end());
  std::sort(bareNs.begin(), bareNs.end());
  const double oursMedian = percentile(oursNs, 0.5), bareMedian = percentile(bareNs, 0.5);
  state.counters[oursName + "_median_ns"] = oursMedian;
  state.counters[bareName + "_median_ns"] = bareMedian;
  state.counters[oursName + "_to_" + bareName] = oursMedian / bareMedian;
}
