// The results of the algorithms that read chords, on phrases of a few thousand notes, pinned as
// digests of their files: work that makes them cheaper on long inputs must leave every result
// exactly as it was. The digests are those of the algorithms before that work; a deliberate change
// of what an algorithm makes updates them, with the reason in its commit.
//
// Only results drawn from the request's seed are pinned: those drawn from the clock (the arranger's
// melody, the generated chords) differ from run to run.
//
// Changed on purpose since: the steady lines (Rolling, Tamrix) over twelve chords each held to the
// phrase's end, which overlapped six deep on average and now run one at a time; three such chords
// keep their lines.
#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "algorithms/toolkit/ChordDetector.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "helpers/LongInputs.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <array>

using namespace orvantis::test;

namespace
{
// Put into each request by digestsOf. Another value would change the results drawn from it, and
// their digests with them.
constexpr juce::uint64 requestSeed = 0x5eed;

/** Chord voicings, bass note first, for the varied phrase to choose from. */
const std::array<std::vector<int>, 8> voicings { {
    { 48, 60, 64, 67 },
    { 45, 57, 60, 64 },
    { 41, 53, 57, 60, 64 },
    { 43, 55, 59, 62, 65 },
    { 38, 50, 53, 57, 60, 64 },
    { 40, 55, 58, 62 },
    { 46, 58, 63, 65 },
    { 44, 56, 60, 64 },
} };

// A length of 0 puts both events on the same tick. Callers pass velocities from 50 to 119, inside
// the MIDI range.
void addNote (juce::MidiMessageSequence& track, int key, int start, int length, int velocity)
{
    track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), start);
    track.addEvent (juce::MidiMessage::noteOff (1, key), start + length);
}

/** A phrase of a new chord in every bar, each bar in one of six rhythms (held, quarters,
    staccato eighths, a sixteenth arpeggio, a syncopated figure, two chords), with varied
    velocities and now and then a note of no length. */
juce::MidiMessageSequence variedChords (int bars, int ticksPerQuarter)
{
    // A fixed seed gives the same phrase on each run. The digests rest on the sequence of draws,
    // so adding, removing or moving a nextInt call changes everything after it.
    juce::Random random (7);
    juce::MidiMessageSequence track;
    const auto q = ticksPerQuarter;

    // Draws anew for each key: one in twenty gets no length, and velocities run from 50 to 119, so
    // the notes of one chord differ.
    const auto strike = [&] (const std::vector<int>& chord, int start, int length)
    {
        for (const auto key : chord)
            addNote (track, key, start, random.nextInt (20) == 0 ? 0 : length, 50 + random.nextInt (70));
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        const auto start = bar * 4 * q;
        // Drawn before the rhythm; swapping the two draws would give another phrase.
        const auto& chord = voicings[(size_t) random.nextInt ((int) voicings.size())];

        switch (random.nextInt (6))
        {
        // Ends one tick before the next bar, at 1919 for 480 ticks per quarter, so the held chord
        // doesn't touch the one that follows.
        case 0:
            strike (chord, start, 4 * q - 1);
            break;
        // Nine tenths of a beat leaves a small gap: 432 of 480 ticks, or 6 of 7.
        case 1:
            for (int beat = 0; beat < 4; ++beat)
                strike (chord, start + beat * q, q * 9 / 10);
            break;
        // Multiplying before halving keeps the beats in place when a quarter is odd: 7 ticks give
        // starts of 0, 3, 7, 10, 14 and so on, where steps of 7 / 2 would drift to 0, 3, 6, 9. The
        // lower limit of 1 keeps a staccato note from vanishing at a coarse resolution.
        case 2:
            for (int eighth = 0; eighth < 8; ++eighth)
                strike (chord, start + eighth * q / 2, juce::jmax (1, q / 4));
            break;
        // Walks up the voicing and starts over, so a chord of four keys repeats on each beat while
        // one of five or six shifts against it. Velocity is fixed, so this rhythm draws nothing
        // more.
        case 3:
            for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
                addNote (track, chord[(size_t) sixteenth % chord.size()], start + sixteenth * q / 4, juce::jmax (1, q / 4), 70);
            break;
        // Strikes at 0, 720 and 1440 for 480 ticks per quarter: lengths of one and a half, one and
        // a half and one beat, filling the bar.
        case 4:
            strike (chord, start, q + q / 2);
            strike (chord, start + q + q / 2, q + q / 2);
            strike (chord, start + 3 * q, q);
            break;
        // The second half draws a chord of its own, which may turn out to be the same one.
        default:
            strike (chord, start, 2 * q);
            strike (voicings[(size_t) random.nextInt ((int) voicings.size())], start + 2 * q, 2 * q);
            break;
        }
    }

    // Links each note-on to its note-off after the events have been added, so that lengths can be
    // read from the sequence.
    track.updateMatchedPairs();
    return track;
}

/** A few chords far apart, each held until the end of the phrase, so that every one sounds over
    all that follow. */
juce::MidiMessageSequence heldFarApart (int chords, int bars, int ticksPerQuarter)
{
    juce::MidiMessageSequence track;
    const auto barTicks = 4 * ticksPerQuarter;
    const auto end = bars * barTicks;

    for (int i = 0; i < chords; ++i)
    {
        // The division comes before the multiplication by barTicks, so each start falls on a bar
        // line. For 12 chords in 400 bars the second is at 399 * 1 / 12 = bar 33, counted from 0,
        // and the last at 399 * 11 / 12 = bar 365. `chords` must not be zero.
        const auto start = (bars - 1) * i / chords * barTicks;
        // With twelve chords the index wraps round, so the first four voicings come back.
        for (const auto key : voicings[(size_t) i % voicings.size()])
            addNote (track, key, start, end - start, 90);
    }

    track.updateMatchedPairs();
    return track;
}

/** A line of single notes for `bars` bars: steps, leaps and rests of varied lengths. */
juce::MidiMessageSequence melody (int bars, int ticksPerQuarter)
{
    juce::Random random (11);
    juce::MidiMessageSequence track;
    // Never below one tick; a step of 0 would keep the loop below from moving on.
    const auto sixteenth = juce::jmax (1, ticksPerQuarter / 4);
    const auto end = bars * 4 * ticksPerQuarter;
    auto pitch = 67;

    for (auto tick = 0; tick < end;)
    {
        // One to eight sixteenths. The last note begins before `end` but may sound past it.
        const auto length = sixteenth * (1 + random.nextInt (8));
        // One step in six is a rest, which skips the draws for length and velocity. A note fills
        // its step or stops half a sixteenth early: 60 ticks at 480 per quarter.
        if (random.nextInt (6) != 0)
            addNote (track, pitch, tick, length - (random.nextBool() ? 0 : sixteenth / 2), 60 + random.nextInt (60));

        // Moves by -4 to +4 semitones, with 7 more one time in eight, and is held between 48 and
        // 84. It moves during rests too.
        pitch = juce::jlimit (48, 84, pitch + random.nextInt (9) - 4 + (random.nextInt (8) == 0 ? 7 : 0));
        tick += length;
    }

    return track;
}

// The name appears in failure messages and also becomes the file name in fileOf, so two phrases
// must not share one.
struct Phrase
{
    const char* name;
    juce::MidiMessageSequence track;
    int ticksPerQuarter;
};

// Position matters: the phrase at index i is compared with entry i of each expected array below,
// and those hold six. A new phrase needs a digest in each of them. The resolutions of 5 and 7
// ticks make quarters that don't divide evenly, so rounding is pinned as well.
std::vector<Phrase> phrases()
{
    return {
        { "varied chords, 96 bars", variedChords (96, 480), 480 },
        { "varied chords, 64 bars at 7 ticks", variedChords (64, 7), 7 },
        { "varied chords, 48 bars at 9600 ticks", variedChords (48, 9600), 9600 },
        { "held far apart, 400 bars", heldFarApart (12, 400, 96), 96 },
        { "three held far apart, 300 bars at 5 ticks", heldFarApart (3, 300, 5), 5 },
        { "melody, 200 bars", melody (200, 480), 480 },
    };
}

juce::File fileOf (const Phrase& phrase)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (phrase.ticksPerQuarter);
    midi.addTrack (phrase.track);
    // Spaces and commas become underscores: "melody, 200 bars" is written as melody__200_bars.mid.
    const auto file = home().getChildFile (juce::String (phrase.name).replaceCharacters (" ,", "__") + ".mid");
    EXPECT_TRUE (longinputs::write (midi, file));
    return file;
}

/** FNV-1a over the bytes, as 16 hex digits. */
juce::String digestOf (const void* data, size_t size)
{
    juce::uint64 hash = 0xcbf29ce484222325ull;
    // Each byte is mixed in by exclusive or before the multiplication, the order that sets FNV-1a
    // apart from FNV-1. The product wraps at 64 bits, which is well defined for an unsigned type.
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const juce::uint8*> (data)[i]) * 0x100000001b3ull;
    // toHexString leaves out leading zeros, so the padding is what makes a digest such as
    // 040e5db15253da4c come out with 16 digits.
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

// Covers the whole file, so a change in its header or event order counts as much as a changed
// note. A file that can't be read fails the test here, and the digest is then that of no bytes.
juce::String digestOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return digestOf (bytes.getData(), bytes.getSize());
}

// Writes each segment as a line of text and hashes that, so the order of segments and of the
// pitches within them is pinned too. The phrase is converted straight from memory, without a file
// in between.
juce::String digestOfSegments (const Phrase& phrase)
{
    const auto pattern = MidiAlgorithms::MidiConverter::fromJuce (phrase.track, phrase.ticksPerQuarter);
    juce::MemoryOutputStream text;

    for (const auto& segment : MidiAlgorithms::ChordDetector::detect (pattern.notes, phrase.ticksPerQuarter, 0))
    {
        // Six decimals fix how finely the confidence is compared; a smaller difference goes
        // unnoticed.
        text << segment.root << segment.quality << " " << segment.startTick << "-" << segment.endTick << " "
             << juce::String (segment.confidence, 6) << ":";
        for (const auto pitch : segment.notes)
            text << " " << pitch;
        text << "\n";
    }

    return digestOf (text.getData(), text.getDataSize());
}

/** The digests of the results of one request, "label=digest" joined by spaces: of the labels
    given, or of every result when none is given. */
juce::String digestsOf (const juce::String& id, const juce::File& input, const juce::String& parameters, int variations,
                        const juce::StringArray& labels = {})
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);
    BaseAlgorithm::Parameters request;
    request.values = juce::JSON::parse (parameters);
    request.seed = requestSeed;

    // Emptied before each run, so a file left by an earlier request can't be taken for a result of
    // this one. The input files lie beside this folder, not in it, and survive.
    const auto results = home().getChildFile ("results");
    results.deleteRecursively();
    results.createDirectory();

    juce::StringArray digests;
    // The id must be registered, because the pointer from find is used unchecked. Digests follow
    // the order of the results, not that of `labels`. A failed result is written as "failed" and
    // its file isn't read, which lets the tables below pin failures as well.
    for (const auto& result : manager.find (id)->process (input, results, request, variations))
        if (labels.isEmpty() || labels.contains (result.variantLabel))
            digests.add (result.variantLabel + "=" + (result.success ? digestOf (juce::File (result.outputFile)) : "failed"));

    return digests.joinIntoString (" ");
}
} // namespace

TEST (PinnedResults, ChordDetectionFindsTheSameSegments)
{
    const std::array<const char*, 6> expected { "61a22502b9c9f6c3", "d80fbbc7111567a4", "5fa52d0b35850d22",
                                                "a9a0339b62d67fa1", "904213edd201760e", "726f78409eb108e6" };
    // Detection is checked by itself here, so a mismatch in this test points at the converter or
    // the detector before any algorithm that builds on them.
    const auto all = phrases();

    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ (digestOfSegments (all[i]), expected[i]) << all[i].name;
}

TEST (PinnedResults, EveryBassStyleMakesTheSameLine)
{
    struct Row
    {
        const char* parameters;
        int variations;
        std::array<const char*, 6> expected; ///< one per phrase
    };

    // Rows with one variation name a single style, while "Rolling" asks for two and gets both in
    // one string. Its Roll-8th digests equal those of the "Rolling 8th" row, so the two requests
    // must go on making the same line; its Roll-16th digests differ from the row above, which sets
    // the density and turns the octave off.
    const Row rows[] {
        { R"({"pattern": "Root"})",
          1,
          { "Root=e989777f5e3ea15d", "Root=2a9c116fbc43e983", "Root=1001833c9941b2e7", "Root=9c3b7530d8463c02", "Root=754f30fa03545cf0",
            "Root=1017939202feb4dd" } },
        { R"({"pattern": "Walking"})",
          1,
          { "Walking=2ec8c49e8e3d1550", "Walking=4a90a31a644ded31", "Walking=fd460da7a47e76c3", "Walking=b44ee4381eb61a1d",
            "Walking=281578efb510b028", "Walking=040e5db15253da4c" } },
        { R"({"pattern": "Lowest", "density": 80})",
          1,
          { "Lowest=a8c6419bb15f9f1a", "Lowest=b47d56ca7168b023", "Lowest=b0971dc2de7884f7", "Lowest=a6be383ae5a41436",
            "Lowest=23157a5577337e3b", "Lowest=40359cfa6bb6e875" } },
        { R"({"pattern": "Rolling 8th"})",
          1,
          { "Roll-8th=7d1f9427d0925ed9", "Roll-8th=69383a54a24dbd05", "Roll-8th=48382fc4510f748d", "Roll-8th=5af0e17b1f89a742",
            "Roll-8th=fb4deb16f6c18daa", "Roll-8th=8010cd8e2fb0c573" } },
        { R"({"pattern": "Rolling 16th", "density": 90, "octaveEnabled": false})",
          1,
          { "Roll-16th=8892bc1fb3388c8e", "Roll-16th=79ef0947a57023d8", "Roll-16th=8d34dbf74a60a1b2", "Roll-16th=c0fc67334bc06d69",
            "Roll-16th=6771e5912101f175", "Roll-16th=c8a48fea234001f4" } },
        { R"({"pattern": "Rolling"})",
          2,
          { "Roll-8th=7d1f9427d0925ed9 Roll-16th=569a9d40f7c876de", "Roll-8th=69383a54a24dbd05 Roll-16th=3d4b3d2438ee9f83",
            "Roll-8th=48382fc4510f748d Roll-16th=6dc71fac7686f374", "Roll-8th=5af0e17b1f89a742 Roll-16th=342422c213885fd8",
            "Roll-8th=fb4deb16f6c18daa Roll-16th=66baf0572b911d25", "Roll-8th=8010cd8e2fb0c573 Roll-16th=f2737916b1302f94" } },
        { R"({"pattern": "Tamrix Style", "slideDensity": 70})",
          1,
          { "Tamrix=198e7dd87e6c7ef4", "Tamrix=21f34e874ab941ad", "Tamrix=e81045f255f7e600", "Tamrix=4555d9f228859a50",
            "Tamrix=fd00073fb559d5a1", "Tamrix=a342018bfb71f6ad" } },
        { R"({"pattern": "Pitch Bender"})",
          1,
          { "PitchBend=6dbe03312a0902cd", "PitchBend=9ea6a11224fd6921", "PitchBend=50dd06363af8dbd9", "PitchBend=a3474669aab834ca",
            "PitchBend=5e2ec5b0f0c0aa80", "PitchBend=4bcbb3d456c7d483" } },
    };

    const auto all = phrases();

    for (size_t i = 0; i < all.size(); ++i)
    {
        // Written once per phrase and shared by the rows, since digestsOf clears just the results
        // folder.
        const auto input = fileOf (all[i]);
        for (const auto& row : rows)
            EXPECT_EQ (digestsOf ("bassfromchord", input, row.parameters, row.variations), row.expected[i])
                << all[i].name << " " << row.parameters;
    }
}

TEST (PinnedResults, TheAcidBassIsTheSame)
{
    // Each entry holds both variations, in the order the algorithm returns them.
    const std::array<const char*, 6> expected {
        "Acid1=655cd948fc176054 Acid2=732dd56cae705acb", "Acid1=25b21aa910885fb6 Acid2=ff9570c91e74b6e6",
        "Acid1=56f065e6d2c82e59 Acid2=70cdc366e310f684", "Acid1=f1f2f60d26694823 Acid2=7da9744c2cd6e456",
        "Acid1=7ecb5d399293fbe7 Acid2=69a9856972564da9", "Acid1=2b0ba5304bcbc08d Acid2=1d9059834e33fa67"
    };
    const auto all = phrases();

    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ (digestsOf ("acidbass", fileOf (all[i]), "{}", 2), expected[i]) << all[i].name;
}

TEST (PinnedResults, TheArrangersSeededTracksAreTheSame)
{
    struct Row
    {
        const char* parameters;
        std::array<const char*, 6> expected; ///< one per phrase
    };

    // The first row runs on defaults. Compared with it, the Techno row changes Bass and Drums but
    // leaves Original and Motif as they were, and the HipHop row changes Motif as well. With the
    // Song structure the phrases of 400 and 300 bars are expected to fail, pinned as
    // "Original=failed" with no other of the four labels.
    const Row rows[] {
        { R"({})",
          { "Original=576920ada8089e9b Bass=cfc5ac936d8f3af4 Motif=dd389a45edb0db2e Drums=0652c593d25f8167",
            "Original=5761e1aa7f280eb4 Bass=347d60efb606fd0a Motif=9fe9009a311ae360 Drums=bded5f6e40215a94",
            "Original=1b18cf2185a9cad0 Bass=13f0a5a4115155ab Motif=2af78d067ae857e9 Drums=8d777dedf49861ef",
            "Original=3addedf2e0e016cb Bass=2d1dc99ed7cef50e Motif=c39024e7c566cc12 Drums=1518aa4b04174cad",
            "Original=1d79a21646334fa9 Bass=ae53b6f661ec3e17 Motif=dd6f10fb57771409 Drums=d47ca62f920c9b4c",
            "Original=55652dc040d25a39 Bass=f32a8363396ef073 Motif=a03be9bb4f5ab05d Drums=6e5524f9aa1dcb05" } },
        { R"({"genre": "Techno", "energy": "High", "bassPattern": "Rolling"})",
          { "Original=576920ada8089e9b Bass=d97d157bbb05e666 Motif=dd389a45edb0db2e Drums=c4984d85aa1a78e0",
            "Original=5761e1aa7f280eb4 Bass=b111db3368b203f7 Motif=9fe9009a311ae360 Drums=f5d40e8f8428199e",
            "Original=1b18cf2185a9cad0 Bass=01141ab5460d8437 Motif=2af78d067ae857e9 Drums=777f7e97cda1d4cb",
            "Original=3addedf2e0e016cb Bass=e31b1c43178f6374 Motif=c39024e7c566cc12 Drums=90e92c9be67d44cf",
            "Original=1d79a21646334fa9 Bass=55872d7ac7e35b03 Motif=dd6f10fb57771409 Drums=e2f5fbda5f09a754",
            "Original=55652dc040d25a39 Bass=c70fe7ce6975f890 Motif=a03be9bb4f5ab05d Drums=50795d49963f80df" } },
        { R"({"genre": "HipHop", "energy": "Low", "numBars": 8})",
          { "Original=576920ada8089e9b Bass=2596bcdb72e4da23 Motif=6d79d684bd7b0cdb Drums=484aef0856e20428",
            "Original=5761e1aa7f280eb4 Bass=2ccdeedde790c96b Motif=744a4e82942fb2ff Drums=a84254782157cc3e",
            "Original=1b18cf2185a9cad0 Bass=baf160bc19b2bf56 Motif=583e78195c634a81 Drums=690f6b1f2415b2c2",
            "Original=3addedf2e0e016cb Bass=0eef26a9a264c9ac Motif=8dc81d4a8b1d0aaa Drums=5bddc399c59d39d1",
            "Original=1d79a21646334fa9 Bass=8765c671e933ec76 Motif=41af965b83c8cf9d Drums=9d11f428a0293ac0",
            "Original=55652dc040d25a39 Bass=614fbfdb999ddba6 Motif=b4bbe814bf0b2813 Drums=484aef0856e20428" } },
        { R"({"structure": "Song"})",
          { "Original=bfabeedb6bac32b7 Bass=baf5098422eb6b53 Motif=a8ec6418711ebc84 Drums=bd3b47b4f72b641f",
            "Original=e63197c4195522d1 Bass=2033aee9a16daa76 Motif=ecc7e890d0e264b3 Drums=c755d81d8e6aae03",
            "Original=58dbf63888b4e198 Bass=8d481b36e6a9ac7e Motif=a5c515118b06e681 Drums=72ba5a462d9cd0b2", "Original=failed",
            "Original=failed", "Original=70939ac71a1d60ae Bass=e02d6200843ca9c9 Motif=d533f6c547ecfab9 Drums=0fd1a2a7cfe219e2" } },
    };

    const auto all = phrases();
    // Keeps other tracks out of the compared string; one with a digest that varies between runs
    // would make the test fail at random.
    const juce::StringArray labels { "Original", "Bass", "Motif", "Drums" };

    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto input = fileOf (all[i]);
        // A single variation already returns several results here, one for each track, so the
        // string holds up to four digests.
        for (const auto& row : rows)
            EXPECT_EQ (digestsOf ("arranger", input, row.parameters, 1, labels), row.expected[i]) << all[i].name << " " << row.parameters;
    }
}
