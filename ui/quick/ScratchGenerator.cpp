/*
 * Creates chord progressions and melodies from a few musical choices and returns each as MIDI with
 * its name, tempo, length and parameters. Both makers prepare the name and parameters once, then
 * generate until the requested count or the limit of attempts is reached, so several requested
 * results may come back as fewer. A single chord result takes a direct path, while several are
 * built from separately drawn progressions so that repeats can be dropped. The caller's random
 * generator is passed through every step, so the order of the calls shapes the output.
 */
#include "ui/quick/ScratchGenerator.h"

#include "algorithms/harmony/ChordFromScratchGenerator.h"
#include "algorithms/harmony/MelodyFromScratchGenerator.h"
#include "ui/quick/ScratchProgressionRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int attemptsPerResult = 3;

// Bounds the retry loops: a count of 4 allows 12 attempts, and a count of 0 still allows one.
int attemptsFor (int count) noexcept
{
    return juce::jmax (1, count * attemptsPerResult);
}

// Collects what the results have in common. The length comes from bars and tempo, not from the
// last MIDI event, so a buffer that ends early still counts as its full bars. The requested count
// is kept beside each result because fewer may be delivered.
ScratchResult makeResult (juce::MidiBuffer midi, const juce::String& name, const juce::String& algorithmId, int requestedCount, int bars,
                          double bpm, double sampleRate, const juce::var& params)
{
    ScratchResult result;
    result.midi = std::move (midi);
    result.bpm = bpm;
    result.sampleRate = sampleRate;
    result.lengthSeconds = ScratchGenerator::lengthSeconds (bars, bpm);
    result.name = name;
    result.algorithmId = algorithmId;
    result.requestedCount = requestedCount;
    result.params = params;
    return result;
}

/** "AMin House 4bars", the base of every name of one click. */
juce::String baseName (int keyIndex, const juce::String& mode, const juce::String& detail, int bars)
{
    return ScratchGenerator::keyName (keyIndex) + ScratchGenerator::modeTag (mode) + " " + detail + " " + juce::String (bars) + "bars";
}

// The index counts from 0 and the name from 1, so the first result ends in "#1".
juce::String numbered (const juce::String& base, int index)
{
    return base + " #" + juce::String (index + 1);
}
} // namespace

juce::String ScratchGenerator::keyName (int keyIndex)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Wraps in both directions, because % keeps the sign of a negative number: -1 becomes 11,
    // which is "B", and 12 becomes 0, which is "C".
    return names[((keyIndex % 12) + 12) % 12];
}

juce::String ScratchGenerator::modeTag (const juce::String& mode)
{
    // "Minor" becomes "Min"; a name shorter than three letters is kept whole.
    return mode.substring (0, 3);
}

// Assumes four beats to the bar: 4 bars at 120 bpm last 4 * 4 * 60 / 120 = 8 seconds. A tempo that
// is zero, negative or not finite gives 0 instead of a division that makes no sense.
double ScratchGenerator::lengthSeconds (int bars, double bpm) noexcept
{
    return bpm > 0.0 && std::isfinite (bpm) ? bars * 4.0 * 60.0 / bpm : 0.0;
}

juce::String ScratchGenerator::chordComplexity (MusicGenre::Genre genre, ChordMarkovLibrary::Mood mood)
{
    juce::String complexity = genre == MusicGenre::RnB ? "9ths" : genre == MusicGenre::Trap ? "triads" : "7ths";

    // The mood has the last word over the genre. A hint of 2 forces ninths and 0 forces triads,
    // while other values keep the genre's choice, so trap with a hint of 2 gets ninths.
    const auto hint = ChordMarkovLibrary::moodProfileFor (mood).complexityHint;
    if (hint == 2)
        complexity = "9ths";
    else if (hint == 0)
        complexity = "triads";
    return complexity;
}

juce::String ScratchGenerator::describe (const ScratchChoices::Chords& c)
{
    return "CreateFromScratch: " + keyName (c.keyIndex) + " " + c.mode + " " + c.genre + " " + juce::String (c.bars)
        + " bars, mood=" + c.mood + " rhythm=" + c.rhythm + " count=" + juce::String (c.count);
}

juce::String ScratchGenerator::describe (const ScratchChoices::Melody& m)
{
    return "CreateFromScratch melody: " + keyName (m.keyIndex) + " " + m.mode + " " + m.noteLength + " " + juce::String (m.bars)
        + "bars count=" + juce::String (m.count);
}

// Records the settings behind a chord result. The complexity is passed in because it is worked out
// from genre and mood, not chosen by the user.
juce::var ScratchGenerator::chordParameters (const ScratchChoices::Chords& c, const juce::String& complexity)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("keyIndex", c.keyIndex);
    object->setProperty ("mode", c.mode);
    object->setProperty ("genre", c.genre);
    object->setProperty ("mood", c.mood);
    object->setProperty ("numBars", c.bars);
    object->setProperty ("rhythm", c.rhythm);
    object->setProperty ("complexity", complexity);
    // The var takes shared ownership of the object created above, so there is no matching delete.
    return juce::var (object);
}

juce::var ScratchGenerator::melodyParameters (const ScratchChoices::Melody& m)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("keyIndex", m.keyIndex);
    object->setProperty ("mode", m.mode);
    object->setProperty ("noteLength", m.noteLength);
    object->setProperty ("phrasing", m.phrasing);
    object->setProperty ("numBars", m.bars);
    return juce::var (object);
}

// The texts are parsed into enums once, and the plain genre text is still passed on beside them.
// The parameter object is shared by all results of the call, so changing it through one result
// would show in the others.
std::vector<ScratchResult> ScratchGenerator::makeChords (const ScratchChoices::Chords& c, double bpm, double sampleRate,
                                                         juce::Random& random)
{
    const auto mode = ChordMarkovLibrary::modeFromString (c.mode);
    const auto genre = MusicGenre::genreFromString (c.genre);
    const auto mood = ChordMarkovLibrary::moodFromString (c.mood);
    const auto complexity = chordComplexity (genre, mood);
    const auto params = chordParameters (c, complexity);
    const auto base = baseName (c.keyIndex, c.mode, c.genre, c.bars);

    std::vector<ScratchResult> results;

    if (c.count <= 1)
    {
        auto midi = ChordFromScratchGenerator::generate (c.keyIndex, mode, genre, mood, c.bars, c.rhythm, complexity, bpm, sampleRate,
                                                         random, c.genre, c.vary);
        results.push_back (makeResult (std::move (midi), base, "chord-markov", 1, c.bars, bpm, sampleRate, params));
        return results;
    }

    const ScratchProgressionRenderer::Style style { c.keyIndex, mode, complexity, c.rhythm, c.genre, c.vary };
    // Remembers each distinct progression tried in this call, as a list of degrees.
    std::vector<std::vector<int>> used;

    // Stops at the wanted number or when the attempts run out. With 2 wanted there are 6 attempts,
    // and each repeat or empty render uses one up.
    for (int attempt = 0; attempt < attemptsFor (c.count) && (int) results.size() < c.count; ++attempt)
    {
        auto degrees = ChordMarkovLibrary::generateProgression (genre, mood, c.bars, random);
        if (std::find (used.begin(), used.end(), degrees) != used.end())
            continue;
        // Stored before rendering, so a progression that renders to nothing is not tried a second
        // time.
        used.push_back (degrees);

        auto midi = ScratchProgressionRenderer::render (degrees, style, bpm, sampleRate, random);
        // The number in the name comes from the results kept so far, so a dropped attempt leaves
        // no gap in the numbering.
        if (midi.getNumEvents() > 0)
            results.push_back (makeResult (std::move (midi), numbered (base, (int) results.size()), "chord-markov", c.count, c.bars, bpm,
                                           sampleRate, params));
    }
    return results;
}

// Unlike the chords, melodies are not compared with each other; only runs without events are
// dropped. If no run yields any, the list is empty.
std::vector<ScratchResult> ScratchGenerator::makeMelodies (const ScratchChoices::Melody& m, double bpm, double sampleRate,
                                                           juce::Random& random)
{
    const auto params = melodyParameters (m);
    const auto base = baseName (m.keyIndex, m.mode, m.noteLength, m.bars);
    // A count of 0 or less is treated as a request for one.
    const auto wanted = juce::jmax (1, m.count);

    // One result asks for one run; several get three tries each.
    const auto attempts = m.count <= 1 ? 1 : attemptsFor (m.count);

    std::vector<ScratchResult> results;
    for (int attempt = 0; attempt < attempts && (int) results.size() < wanted; ++attempt)
    {
        auto midi = MelodyFromScratchGenerator::generate (m.keyIndex, m.mode, m.noteLength, m.phrasing, m.bars, bpm, sampleRate, random);
        if (midi.getNumEvents() == 0)
            continue;

        // The size is read before the new result is added, so the first gets index 0 and the name
        // "#1". A single melody keeps the plain name.
        const auto name = m.count <= 1 ? base : numbered (base, (int) results.size());
        results.push_back (makeResult (std::move (midi), name, "melody-pattern", juce::jmax (1, m.count), m.bars, bpm, sampleRate, params));
    }
    return results;
}
