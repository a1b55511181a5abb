#include "ui/views/PianoRoll.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int phraseNotes = 2000;
constexpr double phraseSeconds = 32.0;
constexpr double rate = 44100.0;

/** A dense phrase of 2000 notes over 16 bars at 120 BPM: pitches 36 to 95, velocities spread. */
juce::MidiBuffer denseSamplePhrase()
{
    juce::MidiBuffer midi;
    for (int i = 0; i < phraseNotes; ++i)
    {
        const auto start = phraseSeconds * i / phraseNotes;
        const auto length = 0.125 + (i % 4) * 0.125;
        const auto pitch = 36 + (i * 7) % 60;
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 2, pitch, (juce::uint8) (20 + (i * 13) % 107)), (int) (start * rate));
        midi.addEvent (juce::MidiMessage::noteOff (1 + i % 2, pitch), (int) ((start + length) * rate));
    }
    return midi;
}

/** Reading the phrase into the roll: the note list, the pitch range, the loop and the fit. */
void pianoRollSetMidiData (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto midi = denseSamplePhrase();
    PianoRoll roll;
    roll.setSize (900, 300);

    for (auto _ : state)
    {
        roll.setMidiData (midi, rate, 0.0, 120.0);
        benchmark::DoNotOptimize (roll.getModel().getNotes().size());
    }
    state.counters["notes"] = roll.getModel().getNotes().size();
}

/** One full paint of the roll at 900 x 300 with the whole phrase in view. */
void pianoRollFullPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    roll.setSize (900, 300);
    roll.setMidiData (denseSamplePhrase(), rate, 0.0, 120.0);
    juce::Image image (juce::Image::ARGB, 900, 300, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        roll.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (450, 150));
    }
    state.counters["notes"] = roll.getModel().getNotes().size();
}

/** What a playhead step costs: the note area repainted in the strip the playhead moved over. */
void pianoRollPlayheadStrip (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    roll.setSize (900, 300);
    roll.setMidiData (denseSamplePhrase(), rate, 0.0, 120.0);
    roll.setShownPlayheadProgress (0.5f);
    juce::Image image (juce::Image::ARGB, roll.getNoteArea().getWidth(), roll.getNoteArea().getHeight(), true);
    const auto x = (int) (0.5f * roll.getNoteArea().getWidth());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (x - 24, 0, 30, image.getHeight());
        roll.getNoteArea().paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (x, 150));
    }
}

/** The loop region as a generation request's input. */
void pianoRollLoopRegionData (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    roll.setMidiData (denseSamplePhrase(), rate, 0.0, 120.0);

    for (auto _ : state)
    {
        auto loop = roll.getLoopRegionMidiData();
        benchmark::DoNotOptimize (loop.getNumEvents());
    }
}
} // namespace

BENCHMARK (pianoRollSetMidiData)->Unit (benchmark::kMillisecond);
BENCHMARK (pianoRollFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (pianoRollPlayheadStrip)->Unit (benchmark::kMillisecond);
BENCHMARK (pianoRollLoopRegionData)->Unit (benchmark::kMillisecond);
