// The headless backend: keys from a key script (key_script.h), a virtual
// clock (pauses move it on and take no real time), screenshots, and sound as
// WAV files: each PlaySound writes sound_folder/sound-001.wav, -002, ... in
// order (nothing without a sound folder).
//
// When the program waits for a key after the script has run out, the backend
// saves end.png in the shots folder, prints "key script ended" on stderr and
// ends the process with status 3 at once, without saving anything: a test
// whose keys fall short fails instead of hanging.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/key_script.h"

constexpr int kKeyScriptEndedStatus = 3;

std::unique_ptr<Backend> CreateHeadlessBackend(std::vector<KeyEvent> script,
                                               std::string shots_folder,
                                               std::string sound_folder = "");
