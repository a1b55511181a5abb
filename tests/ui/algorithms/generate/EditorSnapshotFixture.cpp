/*
 * Builds the editor state that the Generate and regenerate tests start from, without opening an
 * editor. Small helpers fill one parameter per editor kind, and defaultEditorSnapshot puts them
 * into cards together with a short input phrase. A test then changes its own copy: switchOn picks
 * cards, varyNothing clears the Vary flags, and editorOf or cardOf hand out a reference for a
 * single change. A lookup that finds nothing records a test failure and lets the test run on.
 */
#include "EditorSnapshotFixture.h"

#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

namespace orvantis::test
{
namespace
{
using Parameter = AlgorithmEditorSnapshot::Parameter;
using Kind = Parameter::Kind;

/** What every editor kind keeps: where the value is saved and sent, and its Vary state. */
Parameter keyed (Kind kind, const char* settingsKey, const char* parameterKey, const char* stateKey, bool varyAtStart)
{
    Parameter p;
    p.kind = kind;
    p.settingsKey = settingsKey;
    p.parameterKey = parameterKey;
    p.stateKey = stateKey;
    p.vary = varyAtStart;
    return p;
}

// The value is the item's text and not its index, so a default of 1 in { "Free", "Loose", "In Key"
// } is stored as "Loose". Whether there is a Vary switch follows from the state key: an empty key
// gives none.
Parameter list (const char* settingsKey, const char* parameterKey, juce::StringArray items, int defaultIndex,
                const char* stateKey, bool varyAtStart)
{
    auto p = keyed (Kind::list, settingsKey, parameterKey, stateKey, varyAtStart);
    p.items = items;
    p.value = items[defaultIndex];
    p.hasVarySwitch = juce::String (stateKey).isNotEmpty();
    return p;
}

// Built as a list with default index 0, so the first item is the starting value. The kind has to
// be set afterwards, because list() has already written its own.
Parameter chips (const char* settingsKey, const char* parameterKey, juce::StringArray items, const char* stateKey, bool varyAtStart)
{
    auto p = list (settingsKey, parameterKey, items, 0, stateKey, varyAtStart);
    p.kind = Kind::chips;
    return p;
}

// Unlike a list, a slider has a Vary switch whatever its state key is. The value is stored as
// given, with no check against the range or step.
Parameter slider (const char* settingsKey, const char* parameterKey, double minimum, double maximum, double step,
                  double value, const char* stateKey, bool varyAtStart)
{
    auto p = keyed (Kind::slider, settingsKey, parameterKey, stateKey, varyAtStart);
    p.minimum = minimum;
    p.maximum = maximum;
    p.step = step;
    p.value = value;
    p.hasVarySwitch = true;
    return p;
}

// One key serves for both saving and sending. The state key and the Vary fields stay as a new
// Parameter has them.
Parameter integer (const char* key, int value)
{
    Parameter p;
    p.kind = Kind::integer;
    p.settingsKey = key;
    p.parameterKey = key;
    p.value = value;
    return p;
}

// CharPointer_UTF8 tells JUCE how to read the bytes; a juce::String made from a plain char literal
// expects ASCII.
const juce::String dash { juce::CharPointer_UTF8 ("\xe2\x80\x94") };
} // namespace

AlgorithmEditorSnapshot defaultEditorSnapshot()
{
    AlgorithmEditorSnapshot s;

    // The toggle has no helper of its own, so a lambda that is called on the spot fills it inside
    // the list.
    s.cards.push_back ({ "chordmelodyshuffle", false, {
        list ("mode", "mode", { "Auto", "Bars", "Chords", "Phrases" }, 0, "mode", true),
        slider ("depth", "depth", 0, 100, 1, 100, "depth", false),
        [] { Parameter p; p.kind = Kind::toggle; p.settingsKey = "keepEnd"; p.parameterKey = "keepEnd";
             p.stateKey = "keepEnd"; p.value = true; p.hasVarySwitch = true; p.vary = false; return p; }() } });

    s.cards.push_back ({ "melodyvariationmarkov", false, {
        slider ("variation", "variation", 0, 100, 1, 50, "variation", true),
        list ("tonality", "tonality", { "Free", "Loose", "In Key" }, 1, "tonality", false),
        slider ("density", "density", 0, 100, 1, 100, "density", false) } });

    s.cards.push_back ({ "melodyvariationy", false, {
        slider ("intensity", "intensity", 0, 100, 1, 50, "intensity", true),
        list ("", "rhythm", { "Preserve", "Vary" }, 0, "rhythm", false),
        list ("", "tonality", { "Free", "In Key" }, 1, "tonality", false) } });

    s.cards.push_back ({ "acidbass", false, {
        chips ("melodySource", "melodySource", { "Patterns", "Random" }, "", false),
        list ("accentPattern", "accentPattern", { "None", "Classic 303", "Four-on-Floor", "Offbeat" }, 1, "accentPattern", true),
        slider ("slideAmount", "slideAmount", 0, 100, 1, 30, "slideAmount", false),
        slider ("noteDensity", "noteDensity", 0.05, 0.8, 0.01, 0.5, "noteDensity", false) } });

    s.cards.push_back ({ "chord2melody", false, {
        chips ("source", "source", { "Patterns", "Random" }, "", false),
        slider ("density", "density", 0, 100, 1, 50, "density", true),
        slider ("noteLength", "noteLength", 0, 100, 1, 60, "noteLength", false),
        integer ("lowNote", 48),
        integer ("highNote", 72) } });

    // No editor of this card varies at the start, so a click with it alone sends a single request
    // that carries the whole results count.
    s.cards.push_back ({ "chordgen", false, {
        list ("rhythmPattern", "rhythmPattern", { "Follow melody", "Sustained 2 bar", "Sustained 1 bar", "Sustained 0.50 bar",
                                                  "Sustained 0.25 bar", "Block Chords", "Offbeat Stabs", "House Stab", "Trance Gate" },
              0, "rhythmPattern", false),
        list ("harmonicVariation", "harmonicVariation", { "None", "Subtle", "Full" }, 0, "harmonicVariation", false),
        list ("complexity", "complexity", { "Triad (3 notes)", "7th (4 notes)", "9th (5 notes)" }, 0, "complexity", false) } });

    s.cards.push_back ({ "bassfromchord", false, {
        list ("pattern", "pattern", { "Root Notes", "Walking", "Lowest", "Rolling 8th", "Rolling 16th", "Tamrix Style", "Pitch Bender" },
              0, "pattern", true),
        slider ("density", "density", 0, 100, 1, 50, "density", false),
        chips ("", "octave", { dash, "0", "1", "2" }, "octave", false) } });

    // The sliders are saved under one key and sent under another. Tests must look them up by the
    // second, so editorOf needs "maxMotifLength" and not "maxLength".
    s.cards.push_back ({ "motifextractor", false, {
        list ("arrangement", "arrangement", { "Sequential", "Alternating", "Call-Response", "Progressive" }, 0, "arrangement", false),
        slider ("maxLength", "maxMotifLength", 4, 16, 1, 8, "maxMotifLength", false),
        slider ("minLength", "minMotifLength", 3, 8, 1, 4, "minMotifLength", false) } });

    // Index 4 is "1.25x". Vary starts on here, and the failure test relies on that to get four
    // separate requests from a count of 4.
    s.cards.push_back ({ "shrinkexpand", false, {
        list ("factor", "expansionFactor", { "0.1x", "0.25x", "0.5x", "0.75x", "1.25x", "1.5x", "2x", "3x", "4x" }, 4, "factor", true) } });

    s.resultsCount = 1;

    s.input.hasPianoRoll = true;
    s.input.loopStart = 0.0;
    s.input.loopEnd = 2.0;
    s.input.tempo = 120.0;
    s.input.sampleRate = 44100.0;
    // Four notes of one beat each: at 120 BPM a beat lasts 0.5 seconds, so the phrase fills 4 x
    // 0.5 = 2.0 seconds, which is the loop end above.
    s.input.loopMidi = makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 }, { 72, 3.0, 1.0 } });
    return s;
}

// Adds to what is already on; cards that are not named keep their state.
void switchOn (AlgorithmEditorSnapshot& snapshot, std::initializer_list<const char*> cardIds)
{
    for (auto* id : cardIds)
    {
        bool found = false;
        for (auto& card : snapshot.cards)
            if (card.id == id)
                card.isOn = found = true;
        // A mistyped id fails the test under its own name, and the remaining ids are still
        // handled.
        EXPECT_TRUE (found) << id;
    }
}

// Makes the number of requests predictable: a test clears the flags first and then sets the ones
// it wants. Calling it later would wipe those again. The switches themselves stay present.
void varyNothing (AlgorithmEditorSnapshot& snapshot)
{
    for (auto& card : snapshot.cards)
        for (auto& parameter : card.parameters)
            parameter.vary = false;
}

// The reference points into the snapshot, so it must not be used after cards or parameters are
// added or removed, or after the snapshot is gone.
AlgorithmEditorSnapshot::Parameter& editorOf (AlgorithmEditorSnapshot& snapshot, const char* cardId, const char* parameterKey)
{
    for (auto& card : snapshot.cards)
        if (card.id == cardId)
            for (auto& parameter : card.parameters)
                if (parameter.parameterKey == parameterKey)
                    return parameter;

    ADD_FAILURE() << "no editor " << cardId << "/" << parameterKey;
    // ADD_FAILURE does not leave the function, so a reference still has to be returned. The static
    // object outlives the call, but it is shared: a value written to it is seen by later failed
    // lookups.
    static AlgorithmEditorSnapshot::Parameter none;
    return none;
}

AlgorithmEditorSnapshot::Card& cardOf (AlgorithmEditorSnapshot& snapshot, const char* cardId)
{
    for (auto& card : snapshot.cards)
        if (card.id == cardId)
            return card;

    ADD_FAILURE() << "no card " << cardId;
    static AlgorithmEditorSnapshot::Card none;
    return none;
}

// A missing key, or params that hold no object, give empty text and no failure, so compare with
// the expected text.
juce::String textOf (const juce::var& params, const char* key)
{
    return params.getProperty (key, {}).toString();
}
} // namespace orvantis::test
