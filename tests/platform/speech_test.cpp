// The voice of tavilu-espeak.so, loaded through OpenSpeechModule as the
// program loads it, and heard through a small pitch tracker of our own: the
// four tones of ma with their shapes and far enough apart, the neutral tone's
// height, every reading of TONEPY.DIC said as one syllable, and what the
// voice refuses. Skipped where the module is not built or espeak-ng's
// Mandarin voice does not start.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/speech_module.h"
#include "support/harness.h"
#include "support/x_server.h"

namespace {

double Semitones(double from_hz, double to_hz) { return 12 * std::log2(to_hz / from_hz); }

constexpr double kFrameS = 0.020;  // a frame: two periods at 100 Hz
constexpr double kHopS = 0.005;

// Each frame's loudness (RMS), frames of kFrameS every kHopS.
std::vector<double> FrameLoudness(const std::vector<double>& samples, int rate) {
  const auto frame = static_cast<std::size_t>(kFrameS * rate);
  const auto hop = static_cast<std::size_t>(kHopS * rate);
  std::vector<double> loudness;
  for (std::size_t at = 0; at + frame <= samples.size(); at += hop) {
    double energy = 0;
    for (std::size_t i = at; i < at + frame; ++i) energy += samples[i] * samples[i];
    loudness.push_back(std::sqrt(energy / static_cast<double>(frame)));
  }
  return loudness;
}

double Loudest(const std::vector<double>& loudness) {
  return loudness.empty() ? 0 : *std::max_element(loudness.begin(), loudness.end());
}

// How long the samples sound: the frames louder than 2% of the loudest.
double SoundingMs(const std::vector<std::int16_t>& samples, int rate) {
  const std::vector<double> loudness =
      FrameLoudness(std::vector<double>(samples.begin(), samples.end()), rate);
  const double loudest = Loudest(loudness);
  const auto sounding = std::count_if(loudness.begin(), loudness.end(),
                                      [&](double l) { return l >= 0.02 * loudest; });
  return static_cast<double>(sounding) * kHopS * 1000;
}

// The pitch of a syllable's vowel: one F0 a voiced frame, in order, smoothed
// by the median of each three.
struct Pitch {
  std::vector<double> hz;
  double start = 0, end = 0, low = 0, high = 0;
  std::string Describe() const {
    std::ostringstream text;
    text.precision(4);
    text << "F0 " << start << " -> " << end << " Hz, lowest " << low << ", highest " << high << " ("
         << hz.size() << " voiced frames)";
    return text.str();
  }
};

// The vowel is the frames within 6 dB of the loudest: that leaves out a
// voiced initial (ma's m, about a third as loud as its a) and the fading end.
// A frame's period is the lag of its highest normalised autocorrelation
// between 60 and 300 Hz, taken over the samples low-passed at 400 Hz (two
// one-pole passes), so that the lowest harmonics, not the formants, decide;
// of the lags within 90% of the best, the shortest peak (the period, not a
// multiple of it). A frame whose best is under 0.5 is not voiced.
Pitch TrackPitch(const std::vector<std::int16_t>& samples, int rate) {
  const std::vector<double> plain(samples.begin(), samples.end());
  const std::vector<double> loudness = FrameLoudness(plain, rate);
  const double loudest = Loudest(loudness);
  const int shortest = rate / 300, longest = rate / 60;
  std::vector<double> low(plain);
  low.resize(low.size() + longest + 1, 0.0);  // room for the last frames' lags
  const double alpha = 1 - std::exp(-2 * M_PI * 400.0 / rate);
  for (int pass = 0; pass < 2; ++pass) {
    double y = 0;
    for (double& x : low) x = y += alpha * (x - y);
  }
  const auto frame = static_cast<std::size_t>(kFrameS * rate);
  const auto hop = static_cast<std::size_t>(kHopS * rate);
  std::vector<double> hz;
  for (std::size_t f = 0; f < loudness.size(); ++f) {
    if (loudness[f] < 0.5 * loudest) continue;
    const double* x = low.data() + f * hop;
    std::vector<double> r(longest + 2, 0.0);
    double best = 0;
    for (int lag = shortest; lag <= longest + 1; ++lag) {
      double cross = 0, here = 0, there = 0;
      for (std::size_t i = 0; i < frame; ++i) {
        cross += x[i] * x[i + lag];
        here += x[i] * x[i];
        there += x[i + lag] * x[i + lag];
      }
      r[lag] = here > 0 && there > 0 ? cross / std::sqrt(here * there) : 0;
      best = std::max(best, r[lag]);
    }
    if (best < 0.5) continue;
    for (int lag = shortest + 1; lag <= longest; ++lag) {
      if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
        hz.push_back(static_cast<double>(rate) / lag);
        break;
      }
    }
  }
  Pitch pitch;
  for (std::size_t i = 0; i < hz.size(); ++i) {
    double three[] = {hz[i > 0 ? i - 1 : i], hz[i], hz[i + 1 < hz.size() ? i + 1 : i]};
    std::sort(three, three + 3);
    pitch.hz.push_back(three[1]);
  }
  if (pitch.hz.empty()) return pitch;
  pitch.start = pitch.hz.front();
  pitch.end = pitch.hz.back();
  pitch.low = *std::min_element(pitch.hz.begin(), pitch.hz.end());
  pitch.high = *std::max_element(pitch.hz.begin(), pitch.hz.end());
  return pitch;
}

// How much of a vowel's energy lies high: the energy of the differences of
// successive samples over that of the samples, in the frames within 6 dB of
// the loudest. ü, its second formant near 2 kHz, is more than twice as
// bright as u, near 800 Hz.
double Brightness(const std::vector<std::int16_t>& samples, int rate) {
  const std::vector<double> plain(samples.begin(), samples.end());
  const std::vector<double> loudness = FrameLoudness(plain, rate);
  const double loudest = Loudest(loudness);
  const auto frame = static_cast<std::size_t>(kFrameS * rate);
  const auto hop = static_cast<std::size_t>(kHopS * rate);
  double change = 0, energy = 0;
  for (std::size_t f = 0; f < loudness.size(); ++f) {
    if (loudness[f] < 0.5 * loudest) continue;
    for (std::size_t i = f * hop + 1; i < f * hop + frame; ++i) {
      change += (plain[i] - plain[i - 1]) * (plain[i] - plain[i - 1]);
      energy += plain[i] * plain[i];
    }
  }
  return energy > 0 ? change / energy : 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

class SpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module of this build, beside the program (tests/CMakeLists.txt
    // links it beside the test binary, where OpenSpeechModule looks).
    if (access(SpeechModulePath().c_str(), F_OK) != 0) {
      GTEST_SKIP() << "a build without the voice (no " << SpeechModulePath() << ")";
    }
    std::string why;
    voice_ = OpenSpeechModule(&why);
    // A loader that cannot find the built module fails LoadsThroughOpenSpeechModule.
    if (voice_ == nullptr) GTEST_SKIP() << why;
  }

  std::vector<std::int16_t> Say(const std::vector<std::string>& syllables) {
    std::vector<std::int16_t> samples;
    EXPECT_TRUE(voice_->Synthesize(syllables, &samples)) << syllables.front();
    EXPECT_FALSE(samples.empty()) << syllables.front();
    return samples;
  }

  std::unique_ptr<Synthesizer> voice_;
};

TEST_F(SpeechTest, TheFourTonesHaveTheirShapesAndSpanSixSemitones) {
  enum Shape { kLevel, kRising, kDipping, kFalling };
  const struct {
    const char* syllable;
    Shape shape;
  } cases[] = {{"ma1", kLevel}, {"ma2", kRising}, {"ma3", kDipping}, {"ma4", kFalling}};
  double lowest = 1e9, highest = 0;
  for (const auto& c : cases) {
    const std::vector<std::int16_t> samples = Say({c.syllable});
    if (samples.empty()) continue;
    const Pitch pitch = TrackPitch(samples, voice_->SampleRate());
    const double sounding_ms = SoundingMs(samples, voice_->SampleRate());
    SCOPED_TRACE(std::string(c.syllable) + ": " + pitch.Describe() + ", sounding " +
                 std::to_string(sounding_ms) + " ms");
    EXPECT_GE(sounding_ms, 250);
    ASSERT_GE(pitch.hz.size(), 10u);  // 50 ms of voiced vowel
    const double rise = Semitones(pitch.start, pitch.end);
    switch (c.shape) {
      case kLevel:
        EXPECT_LE(std::abs(rise), 1.0);
        EXPECT_LE(Semitones(pitch.low, pitch.high), 1.5);
        break;
      case kRising:
        EXPECT_GE(rise, 2.0);
        break;
      case kDipping:
        EXPECT_GE(Semitones(pitch.low, pitch.start), 1.0);
        EXPECT_GE(Semitones(pitch.low, pitch.end), 1.0);
        break;
      case kFalling:
        EXPECT_LE(rise, -2.0);
        break;
    }
    lowest = std::min(lowest, pitch.low);
    highest = std::max(highest, pitch.high);
  }
  EXPECT_GE(Semitones(lowest, highest), 6.0) << lowest << " .. " << highest << " Hz";
}

// Half-high after the third tone, low after the fourth: the neutral ma5 is
// the part of "ma3 ma5" after what "ma3" alone gives (the silence between
// the two takes up the 10 ms or so by which the voice's length of a syllable
// differs from one call to the next).
TEST_F(SpeechTest, TheNeutralToneTakesItsHeightFromTheToneBefore) {
  auto neutral_after = [&](const char* before) {
    const std::vector<std::int16_t> alone = Say({before});
    std::vector<std::int16_t> both = Say({before, "ma5"});
    EXPECT_GT(both.size(), alone.size());
    both.erase(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(alone.size()));
    return TrackPitch(both, voice_->SampleRate());
  };
  const Pitch after_third = neutral_after("ma3");
  const Pitch after_fourth = neutral_after("ma4");
  ASSERT_FALSE(after_third.hz.empty());
  ASSERT_FALSE(after_fourth.hz.empty());
  EXPECT_GE(Semitones(Median(after_fourth.hz), Median(after_third.hz)), 3.0)
      << "after ma3: " << after_third.Describe() << "; after ma4: " << after_fourth.Describe();
}

// Each reading is taken and said as one syllable: a ü no longer than the
// same letters with u (the voice reads "lu:4" untaught as lu and the English
// four, twice as long), and brighter than u; a neutral tone no longer than
// the same letters in the first tone (not the English five), and lower.
TEST_F(SpeechTest, EveryReadingOfTonepyIsSaidAsOneSyllable) {
  const int rate = voice_->SampleRate();
  std::ifstream tonepy(SharePath("TONEPY.DIC"));
  ASSERT_TRUE(tonepy) << SharePath("TONEPY.DIC");
  std::string line;
  int readings = 0;
  while (std::getline(tonepy, line)) {
    const std::string reading = line.substr(0, line.find('\t'));
    SCOPED_TRACE(reading);
    const std::vector<std::int16_t> samples = Say({reading});
    if (samples.empty()) continue;
    ++readings;
    const double sounding_ms = SoundingMs(samples, rate);
    EXPECT_GE(sounding_ms, 100);
    const std::string letters = reading.substr(0, reading.size() - 1);
    if (const std::size_t u = letters.find("u:"); u != std::string::npos) {
      const std::string with_u = reading.substr(0, u + 1) + reading.substr(u + 2);
      const std::vector<std::int16_t> u_samples = Say({with_u});
      EXPECT_LE(sounding_ms, 1.25 * SoundingMs(u_samples, rate)) << with_u;
      if (u + 2 == letters.size()) {
        EXPECT_GE(Brightness(samples, rate), 1.5 * Brightness(u_samples, rate)) << with_u;
      }
    }
    if (reading.back() == '5') {
      const std::vector<std::int16_t> first = Say({letters + "1"});
      EXPECT_LE(sounding_ms, 1.1 * SoundingMs(first, rate));
      EXPECT_GE(Semitones(Median(TrackPitch(samples, rate).hz), Median(TrackPitch(first, rate).hz)),
                3.0);
    }
  }
  EXPECT_GT(readings, 1000);
}

// Nothing is appended then; what is said is appended after what was there.
TEST_F(SpeechTest, RefusesWhatIsNoSyllable) {
  const std::vector<std::int16_t> before = {7, -7};
  const std::vector<std::vector<std::string>> refused = {
      {}, {"xyz9"}, {"xyz1"}, {"ma"}, {"ma0"}, {"ma6"}, {"5"}, {"ma1 ma2"}, {"ma1", "xyz9"}};
  for (const std::vector<std::string>& syllables : refused) {
    std::vector<std::int16_t> samples = before;
    EXPECT_FALSE(voice_->Synthesize(syllables, &samples))
        << (syllables.empty() ? "(none)" : syllables.back());
    EXPECT_EQ(samples, before);
  }
  std::vector<std::int16_t> samples = before;
  EXPECT_TRUE(voice_->Synthesize({"ma1"}, &samples));
  ASSERT_GT(samples.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), samples.begin()));
}

// Where the built module opens a voice when loaded by its own path, the
// program's loader finds it and opens one too.
TEST(SpeechModuleTest, LoadsThroughOpenSpeechModule) {
  if (access(SpeechModulePath().c_str(), F_OK) != 0) {
    GTEST_SKIP() << "a build without the voice (no " << SpeechModulePath() << ")";
  }
  void* module = dlopen(SpeechModulePath().c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto entry = reinterpret_cast<SpeechModuleEntry>(dlsym(module, kSpeechModuleEntry));
  ASSERT_NE(entry, nullptr) << dlerror();
  const std::unique_ptr<Synthesizer> direct(entry());
  if (direct == nullptr) GTEST_SKIP() << "espeak-ng's Mandarin voice does not start here";
  std::string why;
  const std::unique_ptr<Synthesizer> voice = OpenSpeechModule(&why);
  ASSERT_NE(voice, nullptr) << why;
  EXPECT_EQ(voice->SampleRate(), direct->SampleRate());
  EXPECT_GE(voice->SampleRate(), 16000);
}

}  // namespace
