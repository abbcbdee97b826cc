// A script's events carried out as the platform would give them, shared by the desktop and the web host.
#pragma once

#include "host/InputScript.h"
#include "host/KeyControl.h"

// Touches, the application going to the background and back, keys, the pointer and typing (to the text
// box being edited; with none, it is lost). Screenshots and quitting are the host's own: nothing here.
void playScriptEvent(const ScriptEvent& event, KeyControl& keys);
