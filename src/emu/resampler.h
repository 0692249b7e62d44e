#pragma once
// Converts the chip's 32 kHz stereo to the rate the sound device is asked
// for: a Kaiser-windowed sinc, flat to 0.453 of the lower rate and at least
// 120 dB down from its Nyquist frequency on, so it also cuts what a lower rate
// cannot carry. A rate whose ratio to 32 kHz has at most kMaxExactPhases
// output steps uses one exact row of taps per step; any other interpolates
// between kPhases rows. Equal rates pass the samples unchanged.
#include <cstdint>
#include <span>
#include <vector>

namespace lirko::emu {

class Resampler {
 public:
  Resampler(int inRate, int outRate);

  // Takes stereo input frames and appends the output frames they complete,
  // unrounded: what the filter gives before the output's 16 bits.
  void Process(std::span<const std::int16_t> inStereo, std::vector<float>& outStereo);
  // The same from samples of any value (a measurement's exact sine).
  void Process(std::span<const float> inStereo, std::vector<float>& outStereo);
  // The same rounded to 16 bits. Where the filter's output would pass full
  // scale (a square wave's overshoot, a peak between the chip's samples) the
  // gain dips smoothly before it and recovers after, so nothing is clipped
  // that the chip did not clip. It looks kLookAhead frames ahead, the one
  // going out included: the output starts with kLookAhead - 1 silent frames.
  void Process(std::span<const std::int16_t> inStereo, std::vector<std::int16_t>& outStereo);

  int OutRate() const { return outRate_; }
  int Taps() const { return taps_; }

  static constexpr int kMaxExactPhases = 1024;
  static constexpr int kPhases = 1024;
  static constexpr int kLookAhead = 64;

 private:
  // Filters what the history holds into as many output frames as it completes.
  void Run(std::vector<float>& outStereo);
  void Limit(float left, float right, std::vector<std::int16_t>& outStereo);

  int inRate_;
  int outRate_;
  int taps_ = 0;
  bool exact_ = true;
  std::int64_t num_ = 1;  // input frames per output frame: num_ / den_
  std::int64_t den_ = 1;
  std::int64_t base_ = 0;  // the next output's first tap, in history_ frames
  std::int64_t frac_ = 0;  // and its place past that, in 1/den_ frames
  std::vector<float> left_;
  std::vector<float> right_;
  std::vector<float> kernel_;  // rows of taps_, one per phase (and a last one)
  std::vector<float> row_;     // an interpolated row
  std::vector<float> scratch_;
  // The limiter: frames held back with the gain each needs, and the gain.
  std::vector<float> held_;  // left, right, needed gain; a ring of kLookAhead frames
  int heldStart_ = 0;
  int heldCount_ = kLookAhead - 1;  // silence at first, so every frame gets its look-ahead
  int heldNeedy_ = 0;               // held frames needing a gain below 1
  float gain_ = 1.0f;
  float release_ = 0.0f;
};

}  // namespace lirko::emu
