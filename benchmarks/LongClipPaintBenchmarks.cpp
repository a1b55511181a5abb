// Paints of the clips a file, a history entry or an algorithm can hand the piano roll at the far
// end of what they produce: a clip as long as the roll takes, and a generation of 6000
// overlapping notes in an expanded row. Each paint must stay within a frame (16 ms).
#include "algorithms/toolkit/MidiBufferAppender.h"
#include "ui/views/PianoRoll.h"
#include "ui/views/Thumbnail.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr double tempo = 120.0;

/** A bar of notes and one note whose end lies `seconds` away: a clip as long as its last event. */
juce::MidiBuffer farClip (double seconds)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), (int) (i * 0.25 * rate));
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + i), (int) ((i + 1) * 0.25 * rate));
    }
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 72), (int) juce::jmin (2147483647.0, seconds * rate));
    return midi;
}

/** 6000 notes over 16 bars on eight keys, each two seconds long: every key holds about 45 notes
    at once, as a dense arrangement or a hostile file gives them. */
juce::MidiBuffer overlappingNotes (int count)
{
    // Appended in time order: a buffer searches from its start for the place of every event added.
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (int i = 0; i < count; ++i)
    {
        const auto start = 30.0 * i / count;
        const auto pitch = 60 + i % 8;
        events.emplace_back ((int) (start * rate), juce::MidiMessage::noteOn (1, pitch, (juce::uint8) (30 + i % 90)));
        events.emplace_back ((int) ((start + 2.0) * rate), juce::MidiMessage::noteOff (1, pitch));
    }
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::MidiBuffer midi;
    MidiBufferAppender out (midi, 0);
    for (const auto& [position, message] : events)
        out.add (message, position);
    return midi;
}

void paintInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

/** The whole roll at 900 x 300 showing a clip whose last event lies `state.range(0)` seconds
    away (2^16 quarter notes at 120 BPM is 32768 s), zoomed to fit. */
void pianoRollPaintOfAFarClip (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    roll.setSize (900, 300);
    roll.setMidiData (farClip ((double) state.range (0)), rate, 0.0, tempo);
    juce::Image image (juce::Image::ARGB, 900, 300, true);

    for (auto _ : state)
    {
        paintInto (roll, image);
        benchmark::DoNotOptimize (image.getPixelAt (450, 150));
    }
    state.counters["clipSeconds"] = roll.getModel().getLengthSeconds();
}

/** The same clip zoomed in as far as the roll goes: the note area's paint of the part in view. */
void pianoRollPaintOfAFarClipZoomedIn (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    roll.setSize (900, 300);
    roll.setMidiData (farClip ((double) state.range (0)), rate, 0.0, tempo);
    for (int i = 0; i < 40; ++i)
        roll.zoomIn();

    auto& area = roll.getNoteArea();
    const auto view = roll.getViewport().getViewArea();
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setOrigin (-view.getPosition());
        g.reduceClipRegion (view);
        area.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["areaWidth"] = area.getWidth();
}

/** An expanded generation row's piano roll (700 x 200) showing 6000 overlapping notes. */
void expandedRowPaintOfOverlappingNotes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PianoRoll roll;
    roll.setGenerationView (true);
    roll.hideFileButtons();
    roll.setSize (700, 200);
    roll.setMidiData (overlappingNotes ((int) state.range (0)), rate, 0.0, tempo);
    juce::Image image (juce::Image::ARGB, 700, 200, true);

    for (auto _ : state)
    {
        paintInto (roll, image);
        benchmark::DoNotOptimize (image.getPixelAt (350, 100));
    }
    state.counters["notes"] = roll.getModel().getNotes().size();
}

/** The row's thumbnail (200 x 36) of the same generation. */
void rowThumbnailPaintOfOverlappingNotes (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    Thumbnail thumbnail;
    thumbnail.setSize (200, 36);
    thumbnail.setMidiBuffer (overlappingNotes ((int) state.range (0)), rate, tempo);
    juce::Image image (juce::Image::ARGB, 200, 36, true);

    for (auto _ : state)
    {
        paintInto (thumbnail, image);
        benchmark::DoNotOptimize (image.getPixelAt (100, 18));
    }
}
} // namespace

BENCHMARK (pianoRollPaintOfAFarClip)->Arg (2700)->Arg (32768)->Unit (benchmark::kMillisecond);
BENCHMARK (pianoRollPaintOfAFarClipZoomedIn)->Arg (2700)->Arg (32768)->Unit (benchmark::kMillisecond);
BENCHMARK (expandedRowPaintOfOverlappingNotes)->Arg (6000)->Arg (20000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK (rowThumbnailPaintOfOverlappingNotes)->Arg (6000)->Arg (20000)->Arg (100000)->Unit (benchmark::kMillisecond);
