#pragma once
// Where the control surface reads its joysticks: the toolkit's joysticks
// (the system's joystick devices), or what a test installs.

#include <memory>

class JoystickSource {
 public:
  virtual ~JoystickSource() = default;
  // The device's axes, in the order X, Y, Z, U, V, rudder.
  virtual int axisCount() const = 0;
  virtual int rawMin(int axis) const = 0;
  virtual int rawMax(int axis) const = 0;
  // Any thread.
  virtual int position(int axis) const = 0;
  // Bit 0 is button 1.
  virtual int buttons() const = 0;
};

class JoystickDevices {
 public:
  virtual ~JoystickDevices() = default;
  virtual int count() = 0;
  // Null when joystick j cannot be opened.
  virtual std::unique_ptr<JoystickSource> open(int j) = 0;
};

// Null brings back the toolkit's joysticks.
void installJoystickDevices(std::unique_ptr<JoystickDevices> devices);
JoystickDevices& joystickDevices();
