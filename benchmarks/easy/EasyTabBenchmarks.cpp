// The Easy tab's work on the message thread: building one click's request, and the whole click
// (reading the roll, building, sending) up to the point where the request leaves for its thread.

#include "core/processor/PluginProcessor.h"
#include "ui/quick/QuickshotPanel.h"
#include "ui/quick/QuickshotRequest.h"
#include "ui/views/PianoRoll.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A chord lane of `count` one-beat chords at 120 BPM, from 0 s. */
std::vector<AlgorithmInput::Chord> laneOf (int count)
{
    std::vector<AlgorithmInput::Chord> lane;
    for (int i = 0; i < count; ++i)
        lane.push_back ({ i % 12, "Min7", i * 0.5, (i + 1) * 0.5 });
    return lane;
}

QuickshotRequest::Choices choicesFor (int input, int action, int bassType, const char* style)
{
    QuickshotRequest::Choices choices;
    choices.inputType = input;
    choices.action = action;
    choices.bassTypeIndex = bassType;
    choices.bassStyle = style;
    choices.variationCount = 8;
    return choices;
}

/** One request per iteration; the argument picks the input, action and sub-choice. */
void easyRequestBuild (benchmark::State& state)
{
    const QuickshotRequest::Choices all[] {
        choicesFor (0, 0, 0, "Root"), choicesFor (0, 1, 0, "Root"),    choicesFor (1, 0, 0, "Root"),
        choicesFor (1, 1, 0, "Root"), choicesFor (0, 2, 0, "Walking"), choicesFor (0, 2, 1, "Acid"),
    };
    const auto& choices = all[state.range (0)];
    const auto lane = laneOf ((int) state.range (1));
    const QuickshotRequest::Loop loop { 0.0, lane.size() * 0.5 + 1.0, 120.0 };
    const auto random = QuickshotRequest::systemRandom();

    for (auto _ : state)
    {
        auto request = QuickshotRequest::build (choices, lane, loop, random);
        benchmark::DoNotOptimize (request);
    }
    state.SetLabel (QuickshotRequest::build (choices, lane, loop, random)->algorithmIds[0].toStdString());
}

/** A take of `bars` bars with a triad on every beat. */
juce::MidiBuffer takeOf (int bars, double sampleRate)
{
    juce::MidiBuffer take;
    const auto beat = (int) (sampleRate / 2.0);
    for (int b = 0; b < bars * 4; ++b)
        for (int pitch : { 60, 64, 67 })
        {
            take.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), b * beat);
            take.addEvent (juce::MidiMessage::noteOff (1, pitch), b * beat + beat - 10);
        }
    return take;
}

void silenceAlerts (QuickshotPanel& panel)
{
    panel.setAlertPresenter ([] (const juce::String&, const juce::String&) {});
}

/** The Generate click on a take of `bars` bars with a chord lane, the request caught as it leaves. */
void easyGenerateClick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto bars = (int) state.range (0);
    OrvantisAudioProcessor processor;
    const auto take = takeOf (bars, 44100.0);
    processor.installMasterTake (take, 120.0);

    PianoRoll roll;
    roll.setMidiData (take, 44100.0, bars * 2.0, 120.0);
    std::vector<PianoRoll::ChordSegment> lane;
    for (int b = 0; b < bars; ++b)
    {
        PianoRoll::ChordSegment segment;
        segment.root = 0;
        segment.type = "Major";
        segment.startTime = b * 2.0;
        segment.endTime = (b + 1) * 2.0;
        lane.push_back (segment);
    }
    roll.showChordSegments (lane);

    QuickshotPanel panel (processor);
    panel.setSize (394, 300);
    panel.pianoRoll = &roll;
    silenceAlerts (panel);
    GenerateRequestDispatcher::Completion pending;
    panel.setRequestSender ([&] (const juce::MidiBuffer&, const juce::StringArray&, const juce::var&,
                                 GenerateRequestDispatcher::Completion done) { pending = std::move (done); });

    for (auto _ : state)
    {
        panel.onGenerateClicked();
        state.PauseTiming();
        pending ({}); // the empty answer only re-enables the button (its alert is the presenter's)
        pending = nullptr;
        state.ResumeTiming();
    }
    state.counters["events"] = (double) take.getNumEvents();
}

/** `count` generations of one bar of four quarter notes, as a request brings them back. */
juce::Array<Generation> resultsOf (int count)
{
    juce::Array<Generation> results;
    for (int i = 0; i < count; ++i)
    {
        Generation generation;
        generation.id = Generation::makeId();
        generation.filename = "Shuffle-" + juce::String (i) + ".mid";
        generation.algorithmName = "chordmelodyshuffle";
        for (int n = 0; n < 4; ++n)
        {
            generation.midi.addEvent (juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) 100), n * 22050);
            generation.midi.addEvent (juce::MidiMessage::noteOff (1, 60 + n), n * 22050 + 20000);
        }
        generation.loopEndTime = 2.0;
        results.add (generation);
    }
    return results;
}

/** The completion of one click with `count` results: added (each written to the MIDI history,
    which saves the settings file), the first armed, the button back. */
void easyCompletion (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    processor.installMasterTake (takeOf (2, 44100.0), 120.0);
    PianoRoll roll;
    roll.setMidiData (takeOf (2, 44100.0), 44100.0, 4.0, 120.0);

    QuickshotPanel panel (processor);
    panel.setSize (394, 300);
    panel.pianoRoll = &roll;
    silenceAlerts (panel);
    GenerateRequestDispatcher::Completion pending;
    panel.setRequestSender ([&] (const juce::MidiBuffer&, const juce::StringArray&, const juce::var&,
                                 GenerateRequestDispatcher::Completion done) { pending = std::move (done); });

    for (auto _ : state)
    {
        state.PauseTiming();
        panel.onGenerateClicked();
        auto results = resultsOf ((int) state.range (0));
        state.ResumeTiming();

        pending (std::move (results));
        pending = nullptr;
    }
    state.counters["held"] = (double) processor.getGenerationManager().getNumGenerations();
}

/** A click on an action button: the rows shown again and laid out. */
void easyActionClick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    QuickshotPanel panel (processor);
    panel.setSize (394, 300);
    silenceAlerts (panel);
    int action = 0;
    for (auto _ : state)
        panel.selectAction (action++ % 3);
    panel.getChoiceStore().flush();
}
} // namespace

BENCHMARK (easyRequestBuild)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 0, 64 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (easyGenerateClick)->Arg (2)->Arg (64)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (easyCompletion)->Arg (1)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK (easyActionClick)->Unit (benchmark::kMicrosecond);
