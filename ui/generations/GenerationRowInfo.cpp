/*
 * Gathers and words the facts in a row's info box. take() scans the MIDI once and keeps the note
 * count, range and playing length; linesFor() combines these with the generation's current type,
 * tempo and parameters. Both must be given the same generation, or the notes line would describe
 * another clip.
 */
#include "ui/generations/GenerationRowInfo.h"

#include "core/engines/GenerationTiming.h"
#include "ui/widgets/OutsideText.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>

namespace
{
constexpr int maxShownTextLength = 256;

// Adds the octave itself, counting middle C as C3: note 60 gives 60 / 12 - 2 = 3, note 0 gives C-2
// and note 127 gives G8.
juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, false, 3) + juce::String (note / 12 - 2);
}

// Parameters worth showing for each algorithm, in display order. Built on the first call and
// shared by all rows.
const std::map<juce::String, juce::StringArray>& summaryKeys()
{
    static const std::map<juce::String, juce::StringArray> keys {
        { "shrinkexpand", { "expansionFactor" } },
        { "acidbass", { "accentPattern", "slideAmount", "noteDensity" } },
        { "melodyvariationmarkov", { "variation", "tonality", "density" } },
        { "bassfromchord", { "pattern", "density", "octave" } },
        { "chordgen", { "rhythmPattern", "harmonicVariation", "complexity" } },
        { "motifextractor", { "arrangement", "maxMotifLength", "minMotifLength" } },
        { "melodyvariationy", { "intensity", "rhythm", "tonality" } },
        { "chordmelodyshuffle", { "mode", "depth", "keepEnd" } },
    };
    return keys;
}
} // namespace

juce::String GenerationRowInfo::shown (const juce::String& text)
{
    return OutsideText::forDisplay (text, maxShownTextLength);
}

void GenerationRowInfo::take (const Generation& generation)
{
    // Starts over, since a row is reused for other clips. The reversed range, 127 down to 0, lets
    // the first note set both ends; it means nothing while the count is 0.
    noteCount = 0;
    lowestNote = 127;
    highestNote = 0;
    for (const auto metadata : generation.midi)
    {
        const auto message = metadata.getMessage();
        // A note-on with velocity 0 acts as a note-off and is not counted.
        if (message.isNoteOn())
        {
            ++noteCount;
            lowestNote = juce::jmin (lowestNote, message.getNoteNumber());
            highestNote = juce::jmax (highestNote, message.getNoteNumber());
        }
    }

    // The length that plays: the loop region when one is set (its end minus its start, not
    // its end), else the clip up to its last event.
    durationSeconds =
        generation.playsWholeClip() ? GenerationTiming::lastEventSeconds (generation) : GenerationTiming::loopLengthSeconds (generation);
}

juce::StringArray GenerationRowInfo::linesFor (const Generation& generation) const
{
    juce::StringArray lines;
    const auto add = [&] (const juce::String& label, const juce::String& value)
    {
        lines.add (label);
        lines.add (value);
    };

    add ("Algorithm:", generation.transformationType.isNotEmpty() ? shown (generation.transformationType) : juce::String ("N/A"));

    // Seconds times tempo / 60 gives beats, and four beats make a bar, hence 240: 8 s at 120 BPM
    // is 4 bars.
    const auto bars = generation.getEffectiveTempo() * durationSeconds / 240.0;
    juce::String notes (noteCount);
    if (noteCount > 0)
        notes << " (" << noteName (lowestNote) << "-" << noteName (highestNote) << ")";
    notes << "  " << juce::String (bars, 1) << " bar" << (bars == 1.0 ? "" : "s");
    add ("Notes:", notes);

    const auto* object = generation.parameters.getDynamicObject();
    if (object == nullptr)
        return lines;

    if (generation.algorithmName.isNotEmpty())
    {
        const auto found = summaryKeys().find (generation.algorithmName);
        // An algorithm without an entry shows only the two lines above.
        if (found == summaryKeys().end())
            return lines;

        for (const auto& key : found->second)
        {
            const juce::Identifier id (key);
            // Skips keys this generation lacks and members that are functions rather than values.
            if (! object->hasProperty (id) || object->hasMethod (id))
                continue;
            // Capitalises the key's first letter, so "noteDensity" becomes "NoteDensity:";
            // "complexity" alone gets a label of its own.
            const auto label =
                key == "complexity" ? juce::String ("Chords:") : key.substring (0, 1).toUpperCase() + key.substring (1) + ":";
            add (label, shown (object->getProperty (id).toString()));
        }
        return lines;
    }

    // Reached only without an algorithm name. The cast drops decimals: 72.9 shows as 72%.
    if (object->hasProperty ("boldness"))
        add ("Boldness:", juce::String ((int) (double) object->getProperty ("boldness")) + "%");
    if (object->hasProperty ("prompt"))
    {
        const auto prompt = shown (object->getProperty ("prompt").toString());
        add ("Prompt:", prompt.length() > 30 ? prompt.substring (0, 30) + "..." : prompt);
    }
    return lines;
}
