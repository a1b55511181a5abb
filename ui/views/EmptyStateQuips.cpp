/*
 * Holds two fixed tables of lines and draws one line at random. Each table becomes a string array
 * when first asked for, the contact lines getting the address appended on the way, and later calls
 * share that array. pick() chooses the list first and the line second, both from the caller's
 * generator, so a known seed gives a repeatable line.
 */
#include "ui/views/EmptyStateQuips.h"

#ifndef ORVANTIS_CONTACT_EMAIL
// Applies only when the build defines no address of its own; a replacement has to be a quoted
// string.
#define ORVANTIS_CONTACT_EMAIL "hello@orvantis.invalid"
#endif

namespace
{
// Lines can be added or removed without touching a count, which is taken from the array itself.
// Keep them plain ASCII, as juce::String expects of a const char*.
constexpr const char* quipTable[] = {
    "Press record. Forget what you wanted to play.",
    "The best take is the one you didn't arm.",
    "Quantize gently. Or don't.",
    "Capture first. Judge later.",
    "MIDI: making it difficult since 1983.",
    "Every great melody is one wrong note from a bad one.",
    "Drag, undo, drag, undo. The workflow.",
    "Velocity 100 is a personality.",
    "If in doubt, transpose.",
    "Note in. Note out. That's the whole job.",
    "Algorithms don't write hits. They write your next one.",
    "Variation #47: same notes, new excuse.",
    "Randomize until inspired.",
    "Generate. Reject. Generate. Ship the 18th.",
    "Every algorithm has opinions about your key.",
    "AI wrote this. You'll take the credit.",
    "Prompt: 'banger'. Result: arpeggio.",
    "Every LLM thinks zigzag is melody.",
    "AI-slop: same eight notes, different vibe.",
    "Ask the AI for a hook. Get a fishing report.",
    "Three providers. Same arpeggio.",
    "Prompt longer. Get worse results.",
    "Gemini, Claude, GPT - all confidently wrong in C minor.",
    "If it sounds like a scale, it was a scale.",
    "One sender, many regrets.",
    "Slot 1: melody. Slot 2: chaos. Slot 3: ambition.",
    "MIDI routing: 30% music, 70% detective work.",
    "Plugin not loading? Have you tried suffering?",
    "Save. Save. Save. Crash.",
    "Latency is just patience in milliseconds.",
    "It worked yesterday. It will work tomorrow.",
    "VST3, AU, and the void.",
    "Two plugins, same name, different versions. Good luck.",
    "Open plugin. Stare. Close plugin. Repeat.",
    "Tomorrow's hit is today's WIP_v27_REAL.als",
    "Inspiration is procrastination with a tempo.",
    "It sounded better in the car.",
    "Hooks are just loops you didn't get sick of.",
    "Loop it 40 times. Decide it's done.",
    "Write drunk, edit sober, blame the AI.",
    "Finish the track. Then finish it. Then finish it.",
    "The 1am mix never survives morning.",
};

// Each line ends in a space because the address is joined on directly.
constexpr const char* contactTable[] = {
    "Questions? Write to us: ",
    "Found a bug? Tell us: ",
    "Missing a feature? Wish for it: ",
    "Made something great with it? Show us: ",
    "Something feels off? Let us know: ",
    "Ideas for a new algorithm? Send them: ",
    "Stuck somewhere? Ask us: ",
    "Love it? Hate it? Both? Write: ",
    "A crash is a story. Tell it to us: ",
    "Praise and complaints welcome: ",
    "Your workflow, our homework: ",
    "We read every message: ",
};

juce::StringArray toArray (const char* const* lines, size_t count, const juce::String& suffix)
{
    juce::StringArray array;
    for (size_t i = 0; i < count; ++i)
        array.add (juce::String (lines[i]) + suffix);
    return array;
}
} // namespace

const juce::StringArray& EmptyStateQuips::quips()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const auto lines = toArray (quipTable, std::size (quipTable), {});
    return lines;
}

const juce::StringArray& EmptyStateQuips::contactLines()
{
    static const auto lines = toArray (contactTable, std::size (contactTable), ORVANTIS_CONTACT_EMAIL);
    return lines;
}

juce::String EmptyStateQuips::pick (juce::Random& random)
{
    // nextFloat() gives 0 up to but not including 1, so about one pick in ten is a contact line:
    // 0.05 takes that list, 0.5 the quips.
    const auto& list = random.nextFloat() < 0.1f ? contactLines() : quips();
    // nextInt() needs a range above 0, hence the check for an empty list; for the 12 contact lines
    // it gives 0 to 11.
    return list.isEmpty() ? juce::String() : list[random.nextInt (list.size())];
}
