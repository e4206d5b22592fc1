#include "engine/status_message.h"

#include <mutex>

#include "engine/engine_locks.h"

namespace {
std::string status;
}

void setStatusMessage(const std::string& text) {
  std::lock_guard lock(logMutex);
  status = text;
}

std::string statusMessage() {
  std::lock_guard lock(logMutex);
  return status;
}
