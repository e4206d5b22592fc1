#pragma once
// Joysticks a test plugs in: each with its number of axes, or one that
// cannot be opened.

#include <memory>
#include <utility>
#include <vector>

#include "windows/joystick_source.h"

class TestJoysticks : public JoystickDevices {
 public:
  // Per joystick, its axes; a negative count cannot be opened.
  explicit TestJoysticks(std::vector<int> axes) : axes_(std::move(axes)) {}
  int count() override { return static_cast<int>(axes_.size()); }
  std::unique_ptr<JoystickSource> open(int j) override {
    if (j < 0 || j >= count() || axes_[j] < 0) return nullptr;
    return std::make_unique<Device>(axes_[j]);
  }

 private:
  class Device : public JoystickSource {
   public:
    explicit Device(int axes) : axes_(axes) {}
    int axisCount() const override { return axes_; }
    int rawMin(int) const override { return 0; }
    int rawMax(int) const override { return 65535; }
    int position(int) const override { return 32767; }
    int buttons() const override { return 0; }

   private:
    int axes_;
  };
  std::vector<int> axes_;
};
