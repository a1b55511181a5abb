// Every input of tests/fixtures/findings/ once crashed, hung or corrupted memory; each is run the
// way a user reaches it and must now give the sound outcome.
#include "algorithms/band/ArrangerAlgorithm.h"
#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "algorithms/toolkit/AlgorithmFileIO.h"
#include "algorithms/toolkit/MidiByteRules.h"
#include "algorithms/toolkit/MidiConverter.h"
#include "core/engines/AlgorithmMidiFiles.h"
#include "core/engines/TimingLimits.h"
#include "core/processor/PluginProcessor.h"
#include "core/processor/PluginStateCodec.h"
#include "helpers/LongInputs.h"
#include "helpers/TestHome.h"
#include "receiver/plugin/ReceiverNamePresets.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// A missing fixture is recorded as a failure here, but the test goes on with the file returned.
juce::File finding (const char* name)
{
    const auto file = juce::File (ORVANTIS_FINDINGS_DIR).getChildFile (name);
    EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    return file;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::MidiFile midiFileOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // The false keeps JUCE from pairing note-ons with note-offs, which could add events; the
    // messages stay as the file holds them.
    EXPECT_TRUE (midi.readFrom (in, false));
    return midi;
}

/** A processor holding a known take and one generation, so a chunk that must change nothing can
    be seen to change nothing. */
struct KnownProcessor
{
    KnownProcessor()
    {
        juce::MidiBuffer take;
        take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        take.addEvent (juce::MidiMessage::noteOff (1, 60), 22050);
        // The tempo is 100 because a rejected tempo becomes 120: a restore that wrongly fell back
        // to the default would show.
        processor.installMasterTake (take, 100.0);

        Generation generation;
        generation.id = Generation::makeId();
        generation.filename = "kept.mid";
        processor.getGenerationManager().addGeneration (generation);
    }

    OrvantisAudioProcessor processor;
};

// Runs one algorithm with default parameters and returns its results by value, since the manager
// that owns the algorithm ends with this call. The output files stay in the results folder of the
// test home, where callers can open them.
std::vector<BaseAlgorithm::Result> runAlgorithm (const juce::String& id, const juce::File& input)
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);
    auto* algorithm = manager.find (id);
    EXPECT_NE (algorithm, nullptr) << id;
    const auto output = home().getChildFile ("results");
    output.createDirectory();
    // EXPECT_NE does not leave the function, so an unknown id still has to be kept from being
    // dereferenced.
    return algorithm != nullptr ? algorithm->process (input, output, {}, 1) : std::vector<BaseAlgorithm::Result> {};
}
} // namespace

TEST (Findings, NoteMessagesWithAKeyOf128ConvertWithoutTouchingTheTables)
{
    for (const auto* name : { "midiconverter-noteoff-ch16-key128.mid", "midiconverter-noteon-ch16-key128.mid" })
    {
        const auto midi = midiFileOf (finding (name));
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            // A converter that drops the bad message passes as well as one that brings it into
            // range; what may not come through is a pitch above 127.
            const auto pattern = MidiAlgorithms::MidiConverter::fromJuce (*midi.getTrack (t), 96);
            for (const auto& note : pattern.notes)
                EXPECT_LE (note.pitch, 127) << name;
        }
    }
}

TEST (Findings, EveryAlgorithmRunsOnFilesWithAKeyOf128)
{
    // Refusing the file is a valid answer here. Only a result that claims success must have its
    // output file on disk.
    for (const auto* name : { "midiconverter-noteoff-ch16-key128.mid", "midiconverter-noteon-ch16-key128.mid" })
        for (const auto& id : getBuiltInAlgorithmIds())
            for (const auto& result : runAlgorithm (id, finding (name)))
                if (result.success)
                {
                    EXPECT_TRUE (juce::File (result.outputFile).existsAsFile()) << id << " " << name;
                }
}

TEST (Findings, ATakeRecordWithAKeyOf128IsDroppedOnRestoreAndNeverReachesAnInputFile)
{
    const auto chunk = bytesOf (finding ("state-take-noteoff-ch16-key128.chunk"));

    OrvantisAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (processor.getRecordState(), RecordState::Stopped);
    const auto take = processor.copyMasterTake();
    // An empty buffer is well formed too, so the emptiness check after this one is what shows that
    // the record was dropped and not repaired.
    EXPECT_TRUE (MidiByteRules::allWellFormed (take));
    EXPECT_TRUE (take.isEmpty());

    // Even a buffer handed over directly writes only well-formed notes into an input file.
    juce::MidiBuffer hostile;
    // A note-off on channel 16 for key 128, one more than a MIDI data byte can hold. It is added
    // as raw bytes, which the buffer stores without checking their range.
    const juce::uint8 bad[] = { 0x8f, 0x80, 0x40 };
    hostile.addEvent (bad, 3, 0);
    hostile.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    const auto file = AlgorithmMidiFiles::buildInputFile (hostile, 0.0, {});
    // Track 0 carries the tempo and track 1 the notes, so only track 1 is searched for bad data
    // bytes.
    for (const auto* holder : *file.getTrack (1))
        EXPECT_TRUE (MidiByteRules::hasValidDataBytes (holder->message));
    EXPECT_EQ (file.getTrack (1)->getNumEvents(), 2); // the note-on and the end of track
}

TEST (Findings, StateXmlThatJuceCannotReadSafelyChangesNothing)
{
    for (const auto* name : { "state-xml-trailing-ff.chunk", "state-xml-attr-ff.chunk", "state-xml-pi-then-text-hang.chunk" })
    {
        const auto chunk = bytesOf (finding (name));
        // The codec is asked first by itself, so a failure shows whether the chunk got past the
        // reader or the processor mishandled the refusal.
        EXPECT_FALSE (PluginStateCodec::read (chunk.getData(), (int) chunk.getSize(), 44100.0).has_value()) << name;

        // Built anew for each chunk, so that damage done by one cannot be blamed on the next.
        KnownProcessor known;
        auto& processor = known.processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getRecordingTempo(), 100.0) << name;
        EXPECT_EQ (processor.copyMasterTake().getNumEvents(), 2) << name;
        // This one has to stop the test, because the next line indexes the first generation.
        ASSERT_EQ (processor.getGenerationManager().getGenerations().size(), 1) << name;
        EXPECT_EQ (processor.getGenerationManager().getGenerations()[0].filename, "kept.mid") << name;
    }
}

TEST (Findings, AnOverlongIntegerInAGenerationsParametersReadsAsVoid)
{
    const auto chunk = bytesOf (finding ("state-params-json-int-overflow.chunk"));
    const auto state = PluginStateCodec::read (chunk.getData(), (int) chunk.getSize(), 44100.0);
    ASSERT_TRUE (state.has_value());
    ASSERT_EQ (state->generations.size(), 1);

    const auto& generation = state->generations[0];
    EXPECT_EQ (generation.id, "a");
    ASSERT_TRUE (generation.parameters.isObject());
    // Looking up a missing property also gives a void value, so this check is needed to tell a key
    // kept with a void value from a key that was lost.
    EXPECT_TRUE (generation.parameters.hasProperty ("depth"));
    EXPECT_TRUE (generation.parameters["depth"].isVoid());
}

TEST (Findings, AnOverlongIntegerInTheSettingsFileLosesOnlyThatValue)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    config.getParentDirectory().createDirectory();
    // The file has to be in place before the instance is asked for, because the settings are read
    // from it.
    ASSERT_TRUE (finding ("config-json-int-overflow.json").copyFileTo (config));

    auto* settings = SettingsManager::getInstance();
    {
        // ui is a reference into the shared configuration, so the lock is held for as long as it
        // is used.
        const juce::ScopedLock locked (settings->getLock());
        const auto& ui = settings->getConfigData()["ui"];
        ASSERT_TRUE (ui.isObject());
        EXPECT_TRUE (ui.hasProperty ("windowWidth"));
        EXPECT_TRUE (ui["windowWidth"].isVoid());
    }

    // The file was read, not replaced as unreadable.
    EXPECT_TRUE (config.getParentDirectory().findChildFiles (juce::File::findFiles, false, "config.json.unreadable-*").isEmpty());
}

TEST (Findings, ASettingsFileOfInvalidUtf8IsKeptAsUnreadableAndTheDefaultsUsed)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    config.getParentDirectory().createDirectory();
    // The bytes ff and fe occur nowhere in valid UTF-8, so the text is broken although its JSON
    // structure is complete.
    const char text[] = "{\"ui\": {\"lastProvider\": \"\xff\xfe\"}}";
    // The size leaves out the literal's terminating zero, which would otherwise become part of the
    // file.
    ASSERT_TRUE (config.replaceWithData (text, sizeof (text) - 1));

    auto* settings = SettingsManager::getInstance();
    // The file names no providers, so a list that is not empty must come from the defaults.
    EXPECT_FALSE (settings->getProviders().isEmpty());
    EXPECT_EQ (config.getParentDirectory().findChildFiles (juce::File::findFiles, false, "config.json.unreadable-*").size(), 1);
}

TEST (Findings, AnOverlongIntegerInTheReceiverPresetsGivesTheDefaults)
{
    const auto presets = ReceiverNamePresets::getPresetsFile();
    presets.getParentDirectory().createDirectory();
    ASSERT_TRUE (finding ("receiver_config-json-int-overflow.json").copyFileTo (presets));
    EXPECT_EQ (ReceiverNamePresets::load(), ReceiverNamePresets::defaultNames());

    // The number has 20 digits, while the largest 64-bit integer, 9223372036854775807, has 19.
    // Here it is dropped alone and the name beside it is kept, so the result is one name and not
    // the default list.
    presets.replaceWithText (R"({"presets": [99999999999999999999, "Bass"]})");
    EXPECT_EQ (ReceiverNamePresets::load(), juce::StringArray ("Bass"));
}

TEST (Findings, ANoteAtTick2Pow28IsRefusedAsTooLongByEveryBuiltAlgorithm)
{
    for (const auto* id :
         { "acidbass", "bassfromchord", "shrinkexpand", "chordmelodyshuffle", "melodyvariationmarkov", "melodyvariationy" })
    {
        const auto results = runAlgorithm (id, finding ("far-note-2pow28.mid"));
        // Without this an algorithm that returned nothing would pass, as the loop below would have
        // no result to check.
        ASSERT_FALSE (results.empty()) << id;
        for (const auto& result : results)
        {
            EXPECT_FALSE (result.success) << id;
            // Comparing the message shows that the refusal is about the length and not some other
            // failure on the way.
            EXPECT_EQ (result.errorMessage, AlgorithmFileIO::inputTooLongMessage()) << id;
        }
    }
}

// The findings' make-long-inputs.py files: the densest inputs within the bar cap once took an
// algorithm tens of seconds (and a result of overlapping tracks as long to load); each algorithm
// now answers them and its results load. How fast is the long-input benchmark's to show.
TEST (Findings, EveryAlgorithmAnswersTheDensestInputsWithinTheCapWithResultsThatLoad)
{
    const std::pair<const char*, juce::MidiFile> inputs[] {
        { "chord-on-every-sixteenth-4000-bars.mid", longinputs::chordOnEverySixteenth() },
        { "every-key-held-3685-bars.mid", longinputs::everyKeyHeld() },
    };

    for (const auto& [name, midi] : inputs)
    {
        const auto input = home().getChildFile (name);
        ASSERT_TRUE (longinputs::write (midi, input));
        // Makes sure that the input lies within the cap. Otherwise the algorithms would refuse it
        // for its length and never face its density.
        ASSERT_TRUE (AlgorithmFileIO::read (input).wasRead()) << name;

        for (const auto& id : getBuiltInAlgorithmIds())
        {
            const auto results = runAlgorithm (id, input);
            ASSERT_FALSE (results.empty()) << id << " " << name;

            for (const auto& result : results)
            {
                EXPECT_TRUE (result.success) << id << " " << name << ": " << result.errorMessage;
                // A result may succeed without naming an output file, and then there is nothing to
                // load.
                if (result.outputFile.isNotEmpty())
                {
                    EXPECT_TRUE (AlgorithmMidiFiles::loadMidiFile (result.outputFile, 120.0, 44100.0).ok) << id << " " << name;
                    // Deleted once it has loaded, so the outputs of all algorithms for both inputs
                    // do not pile up in the results folder.
                    juce::File (result.outputFile).deleteFile();
                }
            }
        }

        // A song runs every part in each of its ten phases: a phrase this long is refused at once.
        AlgorithmManager manager;
        // runAlgorithm passes no parameters, so the song structure needs a manager of its own. The
        // results folder already exists from the runs above.
        registerBuiltInAlgorithms (manager);
        BaseAlgorithm::Parameters song;
        song.values = juce::JSON::parse (R"({"structure": "Song"})");
        const auto songResults = manager.find ("arranger")->process (input, home().getChildFile ("results"), song, 1);
        ASSERT_EQ (songResults.size(), 1u) << name;
        EXPECT_FALSE (songResults[0].success) << name;
        // The same input succeeded above with default parameters, so the message has to be the one
        // for songs, not the general one for long inputs.
        EXPECT_EQ (songResults[0].errorMessage, ArrangerAlgorithm::songInputTooLongMessage()) << name;
        EXPECT_TRUE (songResults[0].outputFile.isEmpty()) << name;
    }
}

TEST (Findings, AnInputJustInsideTheSpanIsStillRead)
{
    const auto file = home().getChildFile ("long.mid");
    juce::MidiMessageSequence track;
    // A bar of 4/4 at 480 ticks a quarter is 1920 ticks. The last note starts one quarter before
    // the end of the span and its note-off, 480 ticks later, falls exactly on that end, which must
    // still be accepted.
    const auto lastTick = (double) (AlgorithmFileIO::maximumInputBars * 4 * 480 - 480);
    track.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 40), 480.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 100), lastTick);
    track.addEvent (juce::MidiMessage::noteOff (1, 43), lastTick + 480.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    {
        // The scope closes the stream, so the whole file is on disk before it is read back.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out, 1));
    }

    EXPECT_TRUE (AlgorithmFileIO::read (file).wasRead());

    // Now the last event lies 481 ticks past the end of the span. addTrack copied the sequence
    // earlier, so the first MidiFile does not see this event and a second one is built.
    track.addEvent (juce::MidiMessage::noteOff (1, 43), lastTick + 961.0);
    juce::MidiFile longer;
    longer.setTicksPerQuarterNote (480);
    longer.addTrack (track);
    // A JUCE FileOutputStream appends to an existing file, so without this the longer file would
    // be written after the first and the reader would still find the short one.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (longer.writeTo (out, 1));
    }
    EXPECT_EQ (AlgorithmFileIO::read (file).error, AlgorithmFileIO::inputTooLongMessage());
}

TEST (Findings, ARestoredTakeTempoOutOfRangeBecomes120)
{
    // Too slow, too fast, not a number, infinite, zero, and an exponent far beyond what a double
    // can hold: each has to end at the same fallback.
    for (const auto* tempo : { "0.001", "5e7", "1e12", "nan", "-inf", "0", "1e4444444444" })
    {
        const juce::String xml = juce::String ("<OrvantisState recordedMidi=\"") + "AAAAAAAAAAADAAAAkDxk" + "\" recordingTempo=\"" + tempo
            + "\" loopStart=\"0\" loopEnd=\"1e300\" recordingDuration=\"7.5\"/>";
        juce::MemoryBlock chunk;
        // Wraps the XML in JUCE's binary form for plugin state, the form in which a host hands a
        // chunk back.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), chunk);

        OrvantisAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.getRecordingTempo(), 120.0) << tempo;
        EXPECT_EQ (processor.copyMasterTake().getNumEvents(), 1) << tempo;
        // Each bad value is replaced by itself: the loop end of 1e300 reads back as 0, while the
        // duration of 7.5 from the same element survives.
        EXPECT_EQ (processor.getMasterInputTiming().loopEndSeconds, 0.0) << tempo;
        EXPECT_EQ (processor.getMasterInputTiming().lengthSeconds, 7.5) << tempo;
    }
}

TEST (Findings, AnInputFileAtAnyTempoAndLoopHoldsTicksTheWriterCanWrite)
{
    struct Case
    {
        // recording, host and rate are passed on together as the timing of the take; loop is the
        // loop length, passed separately.
        double recording, host, rate, loop;
    };
    const Case cases[] = {
        { 0.001, 0.0, 44100.0, 7.5 },
        { 5.0e7, 120.0, 44100.0, 7.5 },
        { 1.0e12, 1.0e12, 1.0e-300, 1.0e300 },
    };

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The latest position a buffer can hold, 2147483647 samples, is about 48696 seconds at 44100
    // Hz. At 5e7 beats a minute that would be some 4e10 beats, more than an int can count even
    // before they are turned into ticks.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), std::numeric_limits<int>::max());

    for (const auto& c : cases)
    {
        const auto file = AlgorithmMidiFiles::buildInputFile (midi, c.loop, { c.recording, c.host, c.rate });
        const auto& tempoEvent = file.getTrack (0)->getEventPointer (0)->message;
        ASSERT_TRUE (tempoEvent.isTempoMetaEvent());
        // The event stores the length of a quarter note, so the tempo is 60 divided by it: 0.5
        // seconds gives 120.
        const auto bpm = 60.0 / tempoEvent.getTempoSecondsPerQuarterNote();
        EXPECT_TRUE (TimingLimits::isUsableTempo (bpm)) << bpm;

        for (const auto* holder : *file.getTrack (1))
            EXPECT_LT (holder->message.getTimeStamp(), (double) std::numeric_limits<int>::max());
    }
}

TEST (Findings, AChordSpanOfAMillionSecondsInTheParametersEndsAtTheInputSpan)
{
    const auto input = home().getChildFile ("one-chord.mid");
    juce::MidiMessageSequence track;
    // A single chord held for 1920 ticks, one bar of 4/4, so that anything long in the output must
    // come from the parameters and not from this file.
    for (int pitch : { 48, 52, 55 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, pitch), 1920.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    {
        juce::FileOutputStream out (input);
        ASSERT_TRUE (midi.writeTo (out, 1));
    }

    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);
    BaseAlgorithm::Parameters parameters;
    // One million seconds at 1000 beats a minute is about 16.7 million beats, or 8e9 ticks at 480
    // a beat, which is past the range of a 32-bit tick.
    parameters.values = juce::JSON::parse (
        R"({"precomputedChords": [{"root": 0, "type": "maj", "startTime": 0, "endTime": 1000000}], "chordTempo": 1000})");
    const auto output = home().getChildFile ("results");
    output.createDirectory();

    for (const auto* id : { "bassfromchord", "acidbass" })
    {
        const auto results = manager.find (id)->process (input, output, parameters, 1);
        ASSERT_EQ (results.size(), 1u) << id;
        // Refusing the parameters is also a valid answer; only a file that was written is
        // measured.
        if (! results[0].success)
            continue;

        juce::FileInputStream in ((juce::File (results[0].outputFile)));
        juce::MidiFile written;
        ASSERT_TRUE (written.readFrom (in, false)) << id;
        // The timestamps are still in ticks, and the bound is the input cap at 1920 ticks a bar.
        // The cast comes first, so the product is formed as a double.
        EXPECT_LE (written.getLastTimestamp(), (double) AlgorithmFileIO::maximumInputBars * 4 * 480) << id;
    }
}

// The numbers JUCE's reader once overflowed on although the guard had seen them: a "!" it takes
// for a digit, a space after the minus, a '"' inside single quotes that hid the number after it.
TEST (Findings, NumbersTheReaderWouldOverflowOnLoseOnlyThemselvesOrTheFileInTheSettingsAndPresets)
{
    // Each case puts the same kind of number into the settings and into the presets, since the two
    // files are read by different classes and may end differently.
    struct Case
    {
        const char* ui;      // the members of the settings' "ui"
        const char* presets; // the elements of the presets before "Bass"
        const char* names;   // the presets read, split at "|"; none when the file is unreadable
        bool readable;       // else the settings keep the file aside as unreadable and use the defaults
    };
    const Case cases[] = {
        { R"("windowWidth": -!147967293571421823)", "-!147967293571421823", "", false },
        { R"("windowWidth": - 99999999999999999999)", "- 99999999999999999999", "Bass", true },
        { R"("note": 'say "hi', "windowWidth": 99999999999999999999, "end": '"')", R"('say "hi', 99999999999999999999, '"')",
          R"(say "hi|"|Bass)", true },
    };

    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis/config.json");
    const auto presets = ReceiverNamePresets::getPresetsFile();
    config.getParentDirectory().createDirectory();

    for (const auto& c : cases)
    {
        // Copies set aside by an earlier case or test would be counted below, so they are removed
        // first.
        for (const auto& old : config.getParentDirectory().findChildFiles (juce::File::findFiles, false, "config.json.unreadable-*"))
            old.deleteFile();

        ASSERT_TRUE (config.replaceWithText (R"({"ui": {)" + juce::String (c.ui) + "}}"));
        // The settings are held by a single instance. Without discarding it, getInstance would
        // return the values of the previous case and this file would not be read.
        SettingsManager::discardInstanceForTesting();
        auto* settings = SettingsManager::getInstance();
        {
            const juce::ScopedLock locked (settings->getLock());
            const auto& ui = settings->getConfigData()["ui"];
            // When the file is unreadable the defaults take its place, so there is no value from
            // it to look at; the copy counted below is the evidence.
            if (c.readable)
            {
                EXPECT_TRUE (ui.hasProperty ("windowWidth")) << c.ui;
                EXPECT_TRUE (ui["windowWidth"].isVoid()) << c.ui;
            }
        }
        EXPECT_EQ (config.getParentDirectory().findChildFiles (juce::File::findFiles, false, "config.json.unreadable-*").size(),
                   c.readable ? 0 : 1)
            << c.ui;
        // Discarded again so that no later user of the settings gets an instance loaded from this
        // case's file.
        SettingsManager::discardInstanceForTesting();

        // "Bass" comes after the difficult elements, so finding it in the result shows that
        // reading went on past them. In the third case the two quoted names survive and only the
        // number between them is lost.
        ASSERT_TRUE (presets.replaceWithText (R"({"presets": [)" + juce::String (c.presets) + R"(, "Bass"]})"));
        const auto expected = *c.names != 0 ? juce::StringArray::fromTokens (c.names, "|", "") : ReceiverNamePresets::defaultNames();
        EXPECT_EQ (ReceiverNamePresets::load(), expected) << c.presets;
    }
}
