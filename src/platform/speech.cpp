// The speech service (see speech.h): the voice loaded at the first utterance,
// a thread that synthesizes and hands the samples to the backend in a window
// run, the same work done at once in a headless run.
#include "platform/speech.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/speech_module.h"

namespace {

struct Speaker {
  std::atomic<bool> on{true};
  bool sound = false;   // somewhere to play: a window, or TAVILU_SOUND
  bool beside = false;  // a window run: a thread of its own

  // The voice, opened at the first utterance; null after it failed (said
  // once on the console).
  std::unique_ptr<Synthesizer> voice;
  bool voice_tried = false;

  // What the thread is to say next (the latest utterance only), and whether
  // it is busy with one.
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::vector<std::string>> next;
  bool busy = false;
  bool stopping = false;
  std::thread thread;
};

Speaker& TheSpeaker() {
  static Speaker* speaker = new Speaker;  // never destroyed: no exit-time thread trouble
  return *speaker;
}

// Synthesizes and plays one utterance; in the thread of a window run, or the
// caller's in a headless one.
void Speak(Speaker& s, const std::vector<std::string>& syllables) {
  if (!s.voice_tried) {
    s.voice_tried = true;
    std::string why;
    s.voice = OpenSpeechModule(&why);
    if (s.voice == nullptr) {
      std::fprintf(stderr, "Speech: %s; Tavilu stays silent.\n", why.c_str());
    }
  }
  if (s.voice == nullptr) return;
  std::vector<std::int16_t> samples;
  if (!s.voice->Synthesize(syllables, &samples) || samples.empty()) return;
  CurrentBackend().PlaySound(samples, s.voice->SampleRate());
}

void Run(Speaker& s) {
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    s.changed.wait(lock, [&] { return s.stopping || s.next.has_value(); });
    if (s.stopping) {
      CurrentBackend().SoundThreadEnds();
      return;
    }
    std::vector<std::string> syllables = std::move(*s.next);
    s.next.reset();
    s.busy = true;
    lock.unlock();
    Speak(s, syllables);
    lock.lock();
    s.busy = false;
    s.changed.notify_all();
  }
}

}  // namespace

bool SpeechOn() { return TheSpeaker().on.load(); }
void SetSpeechOn(bool on) { TheSpeaker().on.store(on); }

void StartSpeech(bool on, bool sound, bool beside) {
  StopSpeech();
  Speaker& s = TheSpeaker();
  s.on.store(on);
  s.sound = sound;
  s.beside = beside;
}

void StopSpeech() {
  Speaker& s = TheSpeaker();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stopping = true;
    s.next.reset();
  }
  s.changed.notify_all();
  if (s.thread.joinable()) s.thread.join();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.stopping = false;
}

void Say(std::vector<std::string> syllables) {
  Speaker& s = TheSpeaker();
  if (!s.on.load() || !s.sound || syllables.empty()) return;
  if (!s.beside) {
    Speak(s, syllables);
    return;
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.thread.joinable()) s.thread = std::thread([&s] { Run(s); });
  s.next = std::move(syllables);
  s.changed.notify_all();
}

void WaitUntilSaid() {
  Speaker& s = TheSpeaker();
  std::unique_lock<std::mutex> lock(s.mutex);
  s.changed.wait(lock, [&] { return !s.busy && !s.next.has_value(); });
}
