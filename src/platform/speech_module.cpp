// Loading the speech module (see speech_module.h).
#include "platform/speech_module.h"

#include <dlfcn.h>

#include <memory>
#include <string>

#include "platform/modules.h"

std::unique_ptr<Synthesizer> OpenSpeechModule(std::string* why) {
  void* module = LoadModule(kSpeechModuleName, why);
  if (module == nullptr) return nullptr;
  auto entry = reinterpret_cast<SpeechModuleEntry>(dlsym(module, kSpeechModuleEntry));
  if (entry == nullptr) {
    *why = std::string(kSpeechModuleName) + ": " + dlerror();
    return nullptr;
  }
  std::unique_ptr<Synthesizer> voice(entry());
  if (voice == nullptr) {
    // The module has said why on stderr (espeak-ng's data or its voice).
    *why = std::string(kSpeechModuleName) + ": the voice did not start";
  }
  return voice;
}
