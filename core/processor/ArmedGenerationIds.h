#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

/** The ids of armed generations, kept on the message side: the audio thread names the generation
    it started by the serial it was armed with, so it never copies or drops a string.

    The message thread arms and asks; the audio thread only stores a serial. */
class ArmedGenerationIds
{
public:
    /** Message thread: makes `generationId` the armed one and returns its serial. */
    juce::uint64 remember (const juce::String& generationId);

    /** Message thread: nothing is armed any more (the playing one is still named). */
    void forgetArmed();

    juce::String getArmed() const;
    juce::String getPlaying() const;

    /** Any thread, lock-free: the generation armed with `serial` plays; 0 names none. */
    void setPlaying (juce::uint64 serial) noexcept { playingSerial.store (serial); }

private:
    mutable std::mutex lock;
    juce::String armed;
    std::vector<std::pair<juce::uint64, juce::String>> recent;
    juce::uint64 lastSerial = 0;
    std::atomic<juce::uint64> playingSerial { 0 };
};
