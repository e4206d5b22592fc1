/*
 * Provides the joysticks the surface reads, by default through wxJoystick. One replaceable
 * JoystickDevices object serves the whole program; it opens devices as JoystickSource objects that
 * the caller owns.
 */
#include "windows/joystick_source.h"

#include <wx/joystick.h>

namespace {
class ToolkitJoystick final : public JoystickSource {
 public:
  explicit ToolkitJoystick(int j) : joystick_(j) {}
  bool ok() const { return joystick_.IsOk(); }

  // The toolkit's Has... answers are off by one here: the count is right.
  int axisCount() const override { return joystick_.GetNumberAxes(); }
  // The system reports every axis on one range.
  int rawMin(int) const override { return joystick_.GetXMin(); }
  int rawMax(int) const override { return joystick_.GetXMax(); }
  int position(int axis) const override { return joystick_.GetPosition(static_cast<unsigned>(axis)); }
  int buttons() const override { return joystick_.GetButtonState(); }

 private:
  wxJoystick joystick_;
};

class ToolkitJoysticks final : public JoystickDevices {
 public:
  int count() override { return wxJoystick::GetNumberJoysticks(); }
  std::unique_ptr<JoystickSource> open(int j) override {
    auto joystick = std::make_unique<ToolkitJoystick>(j);
    // Whether the device opened is known only once the object exists; a failed one is destroyed
    // here.
    if (!joystick->ok()) return nullptr;
    return joystick;
  }
};

std::unique_ptr<JoystickDevices>& installed() {
  // Built on first use, so it does not depend on the order in which other globals are initialised.
  static std::unique_ptr<JoystickDevices> devices = std::make_unique<ToolkitJoysticks>();
  return devices;
}
}  // namespace

void installJoystickDevices(std::unique_ptr<JoystickDevices> devices) {
  // Destroys the previous devices: a reference from joystickDevices() must not be kept across this
  // call.
  installed() = devices ? std::move(devices) : std::make_unique<ToolkitJoysticks>();
}

JoystickDevices& joystickDevices() { return *installed(); }
