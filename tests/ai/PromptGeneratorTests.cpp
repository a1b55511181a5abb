/*
 * Pins the text PromptGenerator sends to a language model: a system prompt made from a genre name,
 * and a user prompt made from a configuration, a MIDI buffer, sample rate, tempo, request text and
 * length in ticks. The small builders below supply a neutral configuration and a four-note line,
 * and each test varies one input and looks for the wording it should change. Comparisons are
 * against literal text, blank lines included, so rewording a prompt means updating the strings
 * here. One test reads the note list back through MidiPostProcessor to count what was listed.
 */
#include "ai/MidiPostProcessor.h"
#include "ai/PromptGenerator.h"
#include "helpers/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Compared to its last character by the tests below, so it ends without a line break.
const juce::String outputBlock = "OUTPUT FORMAT: Return ONLY a JSON array of notes.\n"
                                 "Each note: [pitch, startTicks, durationTicks, velocity]\n"
                                 "- pitch: 0-127 (MIDI note number)\n"
                                 "- startTicks: position (PPQ=480, quarter=480)\n"
                                 "- durationTicks: length in ticks\n"
                                 "- velocity: 1-127\n\n"
                                 "Example: [[60,0,480,100],[64,480,480,90]]\n\n"
                                 "CRITICAL: No text, no markdown, no explanation. Only the JSON array.";

const juce::String genericPersona = "You are an experienced music producer who transforms MIDI notes into catchy phrases and hooks.";

// With both roles "Auto", an empty request becomes "Generate a variation" instead of naming a
// transformation.
GenerationConfig autoConfig (const juce::String& genre)
{
    return { genre, "Auto", "Auto", "Natural Language", 0.5f };
}

// Each entry is pitch, start and length, the last two in beats. The notes follow one another, so
// no chord line is expected for them.
juce::MidiBuffer melody()
{
    return makeBuffer ({ { 60, 0, 1 }, { 62, 1, 1 }, { 64, 2, 1 }, { 65, 3, 1 } });
}
} // namespace

TEST (SystemPromptTest, GenrePersonaOrTheGenericOne)
{
    const auto jazz = PromptGenerator::generateSystemPromptLLMFriendly ("Jazz");
    // The em dash is given as its three UTF-8 bytes through fromUTF8, because a juce::String made
    // from a plain literal expects ASCII.
    EXPECT_TRUE (
        jazz.startsWith ("You are a seasoned jazz composer and arranger with decades of experience in bebop, cool jazz, and fusion. "
                         "Your improvisations flow through extended harmonies"
                         + juce::String::fromUTF8 ("\xe2\x80\x94") + "7ths, 9ths, 13ths"));
    EXPECT_TRUE (jazz.endsWith ("\n\n" + outputBlock));

    const auto funk = PromptGenerator::generateSystemPromptLLMFriendly ("Funk");
    EXPECT_TRUE (
        funk.startsWith ("You are a funk bassist and producer steeped in the classic funk tradition. Your grooves live in the pocket"));

    // "Natural" and an empty genre give the bare persona; an unlisted name is added as a sentence
    // in the spelling it came in, so "house" stays in lower case.
    EXPECT_EQ (PromptGenerator::generateSystemPromptLLMFriendly ("Natural"), genericPersona + "\n\n" + outputBlock);
    EXPECT_EQ (PromptGenerator::generateSystemPromptLLMFriendly (""), genericPersona + "\n\n" + outputBlock);
    EXPECT_EQ (PromptGenerator::generateSystemPromptLLMFriendly ("Reggae"), genericPersona + " Genre: Reggae.\n\n" + outputBlock);
    EXPECT_EQ (PromptGenerator::generateSystemPromptLLMFriendly ("house"), genericPersona + " Genre: house.\n\n" + outputBlock);
}

TEST (UserPromptTest, JazzRequestCarriesTheStyleBlockContextAndConstraints)
{
    // 7680 ticks are 16 quarters of 480, or 4.0 bars, although the melody itself fills a single
    // bar: a given length wins over that of the input.
    const auto prompt =
        PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Jazz"), melody(), 44100.0, 120.0, "make it swing", 7680);

    // The expected text stops at "Key=", leaving the detected key unpinned.
    EXPECT_TRUE (
        prompt.startsWith ("TASK: Take the INPUT NOTES and transform them into a reasonable musical output according to this prompt:\n"
                           "***make it swing***\n"
                           "Do your best to create a number 1 hit phrase that pleases the user.\n"
                           "STYLE: JAZZ\n"
                           "RHYTHM: Swing feel (triplet subdivision), syncopated, anticipations on beat 4\n"
                           "HARMONY: Use 7ths, 9ths, 13ths. Chromatic approach notes to chord tones.\n"
                           "PHRASING: 2-4 bar phrases, start on beat 2 or after beat 1\n"
                           "\n"
                           "CONTEXT: Key="));
    // The note list is JSON spread over indented lines with "\r\n" breaks, and its first number is
    // the pitch of the first note.
    EXPECT_TRUE (prompt.contains (", Tempo=120BPM, Duration=7680 ticks, PPQ=480\n\nINPUT NOTES: [\r\n  [\r\n    60,"));
    EXPECT_TRUE (prompt.contains ("\n\nSTYLE REMINDER: Apply Jazz conventions.\n\nCONSTRAINTS:\n"
                                  "- Duration: EXACTLY 7680 ticks (4.0 bars). Last note must END at tick 7680\n- Key: "));
    EXPECT_TRUE (
        prompt.endsWith ("- Format: JSON array [[pitch,start,duration,velocity],...]\n\nOUTPUT: Return ONLY the JSON array, no text."));
    EXPECT_FALSE (prompt.contains ("Monophonic"));
    EXPECT_FALSE (prompt.contains ("Chords: "));
}

TEST (UserPromptTest, RequestLineVariants)
{
    // Cuts out the line after "prompt:", so each case below compares just the starred request.
    const auto line = [] (const GenerationConfig& config, const juce::String& request)
    {
        return PromptGenerator::generateUserPromptLLMFriendly (config, melody(), 44100.0, 120.0, request, 1920)
            .fromFirstOccurrenceOf ("prompt:\n", false, false)
            .upToFirstOccurrenceOf ("\n", false, false);
    };

    EXPECT_EQ (line (autoConfig ("Natural"), {}), "***Generate a variation***");
    EXPECT_EQ (line ({ "Natural", "Chords", "Melody", "", 0.0f }, {}), "***Transform Chords to Melody***");
    // What follows the blank line and "DURATION" is dropped from the request.
    EXPECT_EQ (line (autoConfig ("Natural"), "brighter\n\nDURATION: 4 bars"), "***brighter***");
    // A marker at the very start is kept, with its blank line trimmed, while the section behind it
    // is cut; otherwise nothing of the request would remain.
    EXPECT_EQ (line (autoConfig ("Natural"), "\n\nDURATION: x\n\nTARGET DURATION"), "***DURATION: x***");
    EXPECT_EQ (line (autoConfig ("Natural"), "   "), "***Generate a variation***");
}

TEST (UserPromptTest, NaturalAndUnknownGenresHaveNoStyleAndMonophonicRolesSaySo)
{
    for (const auto* genre : { "Natural", "Reggae", "house" })
    {
        const auto prompt = PromptGenerator::generateUserPromptLLMFriendly (autoConfig (genre), melody(), 44100.0, 120.0, {}, 1920);
        // The blank line directly after the opening sentence shows that no style block was put in
        // between. Looking for "STYLE" as well covers the reminder further down.
        EXPECT_TRUE (prompt.contains ("pleases the user.\n\nCONTEXT: ")) << genre;
        EXPECT_FALSE (prompt.contains ("STYLE")) << genre;
    }

    // Here the target role "Bassline" brings in the constraint; the "Auto" roles of the jazz test
    // leave it out.
    const auto bass =
        PromptGenerator::generateUserPromptLLMFriendly ({ "Natural", "Melody", "Bassline", "", 0.0f }, melody(), 44100.0, 120.0, {}, 1920);
    EXPECT_TRUE (bass.contains ("- Monophonic: one note at a time\n"));
}

TEST (UserPromptTest, DurationComesFromTheInputWhenNotGiven)
{
    const auto twoSeconds = makeBuffer ({ { 60, 0, 4 } }); // ends at 2.0 s at 120 BPM
    // A length of 0 asks for the input's own: 4 beats of 480 ticks are 1920, one bar.
    const auto prompt = PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Natural"), twoSeconds, 44100.0, 120.0, {}, 0);
    EXPECT_TRUE (prompt.contains ("Duration=1920 ticks"));
    EXPECT_TRUE (prompt.contains ("EXACTLY 1920 ticks (1.0 bars)"));

    // 6000 / 1920 is 3.125 bars, written with one decimal as 3.1.
    const auto odd = PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Natural"), twoSeconds, 44100.0, 120.0, {}, 6000);
    EXPECT_TRUE (odd.contains ("(3.1 bars)"));
}

TEST (UserPromptTest, UnknownTempoIsWrittenAs120)
{
    // The fallback has to reach the arithmetic too: 2.0 s at 120 BPM is 4 beats, 1920 ticks,
    // whereas a tempo of 0 would leave no beats to count.
    const auto prompt =
        PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Natural"), makeBuffer ({ { 60, 0, 4 } }), 44100.0, 0.0, {}, 0);
    EXPECT_TRUE (prompt.contains ("Tempo=120BPM, Duration=1920 ticks"));
    EXPECT_FALSE (prompt.contains ("Tempo=0BPM"));
}

TEST (UserPromptTest, EmptyInputGivesAnEmptyListAndNoChords)
{
    // No notes still make a complete prompt, with the list as "[]" and a length of 0 ticks.
    const auto prompt = PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Natural"), {}, 44100.0, 120.0, {}, 0);
    EXPECT_TRUE (prompt.contains ("INPUT NOTES: []\n\n"));
    EXPECT_TRUE (prompt.contains ("Duration=0 ticks"));
    EXPECT_FALSE (prompt.contains ("Chords:"));
}

TEST (UserPromptTest, LongInputListsItsFirst128Notes)
{
    // 200 sixteenths in a row, well past the 128 that are listed.
    std::vector<FixtureNote> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back ({ 60 + i % 12, i * 0.25, 0.25 });

    const auto prompt = PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Natural"), makeBuffer (notes), 44100.0, 120.0, {}, 0);
    // The list runs to the first "\n\n"; its own "\r\n" breaks never form that pair, so it is cut
    // out whole.
    const auto list = prompt.fromFirstOccurrenceOf ("INPUT NOTES: ", false, false).upToFirstOccurrenceOf ("\n\n", false, false);
    EXPECT_EQ (MidiPostProcessor::jsonToNoteEvents (list).size(), 128u);
}

TEST (UserPromptTest, BlockChordsGiveTheChordLine)
{
    std::vector<FixtureNote> chords;
    // With the intervals 0, 4 and 7 these roots make the major triads of C, F, G and C, each
    // filling one bar.
    const int roots[] = { 60, 65, 67, 60 };
    for (int bar = 0; bar < 4; ++bar)
        for (const auto interval : { 0, 4, 7 })
            chords.push_back ({ roots[bar] + interval, bar * 4.0, 4.0 });

    const auto prompt =
        PromptGenerator::generateUserPromptLLMFriendly (autoConfig ("Natural"), makeBuffer (chords), 44100.0, 120.0, {}, 7680);
    // The number in brackets is the bar, counted from 1.
    EXPECT_TRUE (prompt.contains ("PPQ=480\nChords: C(1) | F(2) | G(3) | C(4)\n\nINPUT NOTES: ")) << prompt;
}
