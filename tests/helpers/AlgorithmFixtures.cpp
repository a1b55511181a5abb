/*
 * Turns notes or ready-made tracks into MIDI files in the test home, wraps parameter values in a
 * juce::var and runs an algorithm on them, its results going to one shared folder.
 */
#include "helpers/AlgorithmFixtures.h"

#include "helpers/TestHome.h"

namespace orvantis::test
{
juce::File outputFolder()
{
    auto folder = home().getChildFile ("results");
    folder.createDirectory();
    return folder;
}

juce::File writeInput (const std::vector<FixtureNote>& notes, const juce::String& name, int ticksPerQuarter)
{
    auto file = home().getChildFile (name);
    writeMidiFile (file, notes, 120.0, ticksPerQuarter);
    return file;
}

juce::File writeTracks (const std::vector<juce::MidiMessageSequence>& tracks, const juce::String& name, int timeFormat)
{
    juce::MidiFile midi;

    // Zero or less selects SMPTE timing at 25 frames of 40 ticks, so 1000 ticks make a second
    // whatever the tempo.
    if (timeFormat > 0)
        midi.setTicksPerQuarterNote (timeFormat);
    else
        midi.setSmpteTimeFormat (25, 40);

    for (const auto& track : tracks)
        midi.addTrack (track);

    auto file = home().getChildFile (name);
    // FileOutputStream appends to an existing file, so an older file of the same name has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

juce::var makeParams (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The returned var holds the object by reference count and frees it.
    auto* object = new juce::DynamicObject();

    for (const auto& property : properties)
        object->setProperty (property.first, property.second);

    return juce::var (object);
}

std::vector<BaseAlgorithm::Result> run (BaseAlgorithm& algorithm, const juce::File& input, const juce::var& values,
                                        int variationCount, juce::uint64 seed)
{
    BaseAlgorithm::Parameters parameters;
    parameters.values = values;
    parameters.seed = seed;
    return algorithm.process (input, outputFolder(), parameters, variationCount);
}
} // namespace orvantis::test
