#pragma once
// The control-surface pages of the hardware document: the joystick
// plug-in, the velocity axis of each joystick and each axis's message.

#include "panel/page_description.h"

PageDescription joystickDllPage();
PageDescription joystickVelocityPage();
// The axis the context's index names; the X axes say what their channel
// also gives the buttons.
PageDescription joystickAxisPage(const PageContext& context);
