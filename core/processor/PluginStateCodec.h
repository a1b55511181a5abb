#pragma once

#include "core/engines/Generation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string_view>

/** The main processor's saved state: the framework's binary wrapping of one XML element
    "OrvantisState" (the take, its tempo, the switches, the master phrase's length and loop) with
    a child "Generations" holding one "Gen" per generation, MIDI as Base64 record lists.

    Reading finds every value by name and keeps only what the chunk holds, so a chunk from an
    older or newer build, or another plug-in's, changes nothing it does not carry.
*/
class PluginStateCodec
{
public:
    /** What a chunk holds; a value that is absent was not in the chunk. */
    struct State
    {
        bool hasTake = false;              ///< a take is stored (written only when there is one)
        juce::MidiBuffer take;             ///< sample positions at the rate given to write/read
        double takeTempo = 120.0;
        std::optional<bool> padToBar;
        std::optional<bool> autoRecordOnPlay;
        std::optional<double> recordingDuration;
        std::optional<double> loopStart;
        std::optional<double> loopEnd;
        bool hasGenerations = false;       ///< the chunk has a "Generations" element
        juce::Array<Generation> generations;
    };

    /** Replaces `destData` with the chunk of `state`; take positions are divided by `sampleRate`. */
    static void write (const State& state, double sampleRate, juce::MemoryBlock& destData);

    /** The state of a chunk, take positions at `sampleRate`; nothing when the wrapping or the XML
        cannot be read, or when the XML is not of the kind this plug-in writes (StateXmlGuard):
        JUCE's reader never sees text it cannot parse safely. Times, tempos and rates outside
        TimingLimits read as their fallbacks, MIDI records that are no well-formed message are
        skipped and JSON parameters are read with orvantis::parseJson. */
    static std::optional<State> read (const void* data, int sizeInBytes, double sampleRate);

    /** The XML text inside the framework's wrapping ("VC2!", a little-endian length, the text, a
        zero byte); empty when `data` is too short, has another magic or a length of 0. */
    static std::string_view unwrapText (const void* data, int sizeInBytes);

    /** The wrapping's magic number, "VC2!" read as a little-endian 32-bit value. */
    static constexpr juce::uint32 wrappingMagic = 0x21324356;

    static std::unique_ptr<juce::XmlElement> toXml (const State& state, double sampleRate);
    static State fromXml (const juce::XmlElement& root, double sampleRate);

    static std::unique_ptr<juce::XmlElement> generationToXml (const Generation& generation);
    static Generation generationFromXml (const juce::XmlElement& element);

    /** Removes the oldest generations that are not favourites until at most `cap` remain or only
        favourites are left; favourites are never removed. */
    static void applyCap (juce::Array<Generation>& generations, int cap);
};
