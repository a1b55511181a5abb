/*
 * Converts the plug-in's state to and from the binary block a host stores, with an XML tree as the
 * middle step. Writing puts the take and the settings on the root as attributes and adds one child
 * per generation; reading fills a State from whichever of these it finds. MIDI is stored as text
 * made by MidiRecordCodec, which is given the sample rate for the take but not for generations.
 * Neither direction calls applyCap, so a round trip alone does not shorten the list.
 */
#include "core/PluginStateCodec.h"

#include "core/MidiRecordCodec.h"

namespace
{
const juce::Identifier rootTag ("OrvantisState");
// Reading finds the list by this name, so renaming it would make sessions already saved load
// without their generations.
const juce::Identifier generationsTag ("Generations");
const juce::Identifier generationTag ("Gen");

int asFlag (bool value) noexcept
{
    return value ? 1 : 0;
}
} // namespace

void PluginStateCodec::write (const State& state, double sampleRate, juce::MemoryBlock& destData)
{
    destData.reset();
    juce::AudioProcessor::copyXmlToBinary (*toXml (state, sampleRate), destData);
}

std::optional<PluginStateCodec::State> PluginStateCodec::read (const void* data, int sizeInBytes, double sampleRate)
{
    // JUCE's packed form opens with an 8-byte header, so 9 bytes is the least that can hold any
    // text.
    if (data == nullptr || sizeInBytes < 9)
        return std::nullopt;

    const auto root = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (root == nullptr)
        return std::nullopt;

    return fromXml (*root, sampleRate);
}

std::unique_ptr<juce::XmlElement> PluginStateCodec::toXml (const State& state, double sampleRate)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);

    // Without a take both attributes are left out, and fromXml then skips its take branch.
    if (state.hasTake)
    {
        root->setAttribute ("recordedMidi", MidiRecordCodec::encodeTimedRecords (state.take, sampleRate));
        root->setAttribute ("recordingTempo", state.takeTempo);
    }

    // Unset options are written as their defaults, so they come back set: an empty padToBar is
    // stored as 1 and read as true.
    root->setAttribute ("padToBar", asFlag (state.padToBar.value_or (true)));
    root->setAttribute ("autoRecordOnPlay", asFlag (state.autoRecordOnPlay.value_or (true)));
    root->setAttribute ("recordingDuration", state.recordingDuration.value_or (0.0));
    root->setAttribute ("loopStart", state.loopStart.value_or (0.0));
    root->setAttribute ("loopEnd", state.loopEnd.value_or (0.0));

    auto* list = root->createNewChildElement (generationsTag);
    // addChildElement takes ownership of the raw pointer, hence the release().
    for (const auto& generation : state.generations)
        list->addChildElement (generationToXml (generation).release());

    return root;
}

PluginStateCodec::State PluginStateCodec::fromXml (const juce::XmlElement& root, double sampleRate)
{
    State state;

    // The take counts as present only if its text decodes, so check hasTake before using
    // state.take.
    if (root.hasAttribute ("recordedMidi")
        && MidiRecordCodec::decodeTimedRecords (root.getStringAttribute ("recordedMidi"), sampleRate, state.take))
    {
        state.hasTake = true;
        state.takeTempo = root.getDoubleAttribute ("recordingTempo", 120.0);
    }

    if (root.hasAttribute ("padToBar"))
        state.padToBar = root.getBoolAttribute ("padToBar");
    if (root.hasAttribute ("autoRecordOnPlay"))
        state.autoRecordOnPlay = root.getBoolAttribute ("autoRecordOnPlay");
    if (root.hasAttribute ("recordingDuration"))
        state.recordingDuration = root.getDoubleAttribute ("recordingDuration");
    // The loop points are accepted as a pair; if one is missing, both stay unset.
    if (root.hasAttribute ("loopStart") && root.hasAttribute ("loopEnd"))
    {
        state.loopStart = root.getDoubleAttribute ("loopStart");
        state.loopEnd = root.getDoubleAttribute ("loopEnd");
    }

    // hasGenerations tells a saved empty list from no list at all: toXml writes the list element
    // even for zero generations.
    if (const auto* list = root.getChildByName (generationsTag))
    {
        state.hasGenerations = true;
        for (const auto* element : list->getChildIterator())
            state.generations.add (generationFromXml (*element));
    }

    return state;
}

std::unique_ptr<juce::XmlElement> PluginStateCodec::generationToXml (const Generation& generation)
{
    auto element = std::make_unique<juce::XmlElement> (generationTag);
    element->setAttribute ("id", generation.id);
    element->setAttribute ("filename", generation.filename);
    element->setAttribute ("transformationType", generation.transformationType);
    element->setAttribute ("algorithmName", generation.algorithmName);
    element->setAttribute ("isFavorite", asFlag (generation.isFavorite));
    // Stored as text because XmlElement has no 64-bit integer setter and a double loses exactness
    // above 2^53; getLargeIntValue reads it back.
    element->setAttribute ("timestamp", juce::String (generation.timestamp));
    element->setAttribute ("generationTempo", generation.generationTempo);
    element->setAttribute ("sampleRateHz", generation.sampleRateHz);
    element->setAttribute ("targetReceiverUuid", generation.targetReceiverUuid);
    element->setAttribute ("isSelectedForPlay", asFlag (generation.isSelectedForPlay));
    element->setAttribute ("loopStartTime", generation.loopStartTime);
    element->setAttribute ("loopEndTime", generation.loopEndTime);

    // A void value is expressed by leaving the attribute out. Other values become single-line JSON
    // with at most 15 decimal places.
    if (! generation.parameters.isVoid())
        element->setAttribute ("parameters", juce::JSON::toString (generation.parameters, true, 15));

    element->setAttribute ("midi", MidiRecordCodec::encodeSampleRecords (generation.midi));
    return element;
}

Generation PluginStateCodec::generationFromXml (const juce::XmlElement& element)
{
    Generation generation;
    generation.id = element.getStringAttribute ("id");
    generation.filename = element.getStringAttribute ("filename");
    generation.transformationType = element.getStringAttribute ("transformationType");
    generation.algorithmName = element.getStringAttribute ("algorithmName");
    generation.targetReceiverUuid = element.getStringAttribute ("targetReceiverUuid");
    generation.isFavorite = element.getBoolAttribute ("isFavorite");
    generation.isSelectedForPlay = element.getBoolAttribute ("isSelectedForPlay");
    generation.timestamp = element.getStringAttribute ("timestamp").getLargeIntValue();
    generation.generationTempo = element.getDoubleAttribute ("generationTempo", 120.0);
    generation.sampleRateHz = element.getDoubleAttribute ("sampleRateHz", 44100.0);
    generation.loopStartTime = element.getDoubleAttribute ("loopStartTime", 0.0);
    generation.loopEndTime = element.getDoubleAttribute ("loopEndTime", 0.0);

    // Absent text gives a void var, mirroring generationToXml; JSON::parse also returns void for
    // malformed text.
    const auto parameters = element.getStringAttribute ("parameters");
    generation.parameters = parameters.isNotEmpty() ? juce::JSON::parse (parameters) : juce::var();

    // Clearing again after a failed decode discards partly read records. The generation is still
    // returned with its other fields, just without MIDI.
    generation.midi.clear();
    if (! MidiRecordCodec::decodeSampleRecords (element.getStringAttribute ("midi"), generation.midi))
        generation.midi.clear();

    return generation;
}

// Removes non-favourites from the front until the list fits the cap. With cap 3 and A, B
// (favourite), C, D, E, the excess is 2, so A and C go and B, D, E stay in order. Favourites are
// never removed, so three of them under a cap of 1 all remain.
void PluginStateCodec::applyCap (juce::Array<Generation>& generations, int cap)
{
    int excess = generations.size() - cap;
    if (excess <= 0)
        return;

    juce::Array<Generation> kept;
    kept.ensureStorageAllocated (generations.size());

    for (const auto& generation : generations)
    {
        if (excess > 0 && ! generation.isFavorite)
        {
            --excess;
            continue;
        }

        kept.add (generation);
    }

    // The caller's array receives the survivors, and the old contents are destroyed with kept on
    // return.
    generations.swapWith (kept);
}
