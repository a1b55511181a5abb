#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** The two inputs the reference outputs in fixtures/reference.bin were computed for; each is built
    exactly as fixtures/make_reference.py builds it. */
namespace transcriber_test
{
constexpr int sampleRate = 22050;
constexpr int windowSamples = 43844;
constexpr int numFrames = 172;
constexpr int frameSize = 264 * 8;

inline double noteFrequency (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** Half a second of silence, half a second of A4, then a C major triad. */
inline std::vector<float> toneAndChord()
{
    constexpr double pi = 3.141592653589793;
    std::vector<float> audio ((size_t) windowSamples);
    for (int n = 0; n < windowSamples; ++n)
    {
        const double t = n / (double) sampleRate;
        double value = 0.0;
        if (n >= sampleRate / 2 && n < sampleRate)
            value = 0.5 * std::sin (2.0 * pi * noteFrequency (69) * t);
        if (n >= sampleRate)
            for (int note : { 60, 64, 67 })
                value += 0.25 * std::sin (2.0 * pi * noteFrequency (note) * t);
        audio[(size_t) n] = (float) value;
    }
    return audio;
}

/** numFrames frames of features in [-0.5, 1.5) from a linear congruential generator. */
inline std::vector<std::vector<float>> generatedFeatures()
{
    std::vector<std::vector<float>> frames ((size_t) numFrames, std::vector<float> ((size_t) frameSize));
    std::uint32_t x = 1;
    for (auto& frame : frames)
        for (auto& value : frame)
        {
            x = 1664525u * x + 1013904223u;
            value = (float) ((double) (x >> 8) / 16777216.0 * 2.0 - 0.5);
        }
    return frames;
}
} // namespace transcriber_test
