#pragma once
// Runs the toolkit's pending work for a while: events, idle handlers and
// pending deletions.

#include <wx/app.h>

#include <chrono>
#include <thread>

inline void settleToolkit(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < until);
}
