/*
 * Checks that what the processor saves for the host comes back unchanged, and that broken or
 * foreign data leaves an instance as it was. The path is getStateInformation into a memory block,
 * JUCE's framed XML, and setStateInformation into a processor, whose getters, listener calls, log
 * lines and newly saved bytes are then compared. Generations are built from an index, so an
 * expected one can be made afresh instead of being kept. Chunks written by hand cover input that
 * the processor would not produce itself. Take positions depend on the prepared rate, so tests
 * that check them call prepareToPlay first.
 */
#include "core/processor/PluginProcessor.h"
#include "helpers/BlockDriver.h"
#include "helpers/DebugLogging.h"
#include "helpers/MidiFixtures.h"

#include "core/processor/MidiRecordCodec.h"
#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvantis::test;

namespace
{
// The same index gives the same generation in each field, while different indexes give different
// ones, so a swapped or shifted list shows up. Index 1 has a receiver and is not selected for
// play; index 6 has no receiver and is selected.
Generation makeGeneration (int index, bool favourite = false)
{
    Generation generation;
    // Pads with zeros to 32 characters, the length of a UUID string: index 5 becomes 31 zeros and
    // a 5.
    generation.id = juce::String::formatted ("%032d", index);
    generation.filename = "Variation_Markov-" + juce::String (index).paddedLeft ('0', 2) + ".mid";
    // Contains the characters that XML has to escape, so a round trip without proper escaping
    // would change it.
    generation.transformationType = "Variation <Markov> & \"more\"";
    generation.algorithmName = "melodyvariationmarkov";
    generation.isFavorite = favourite;
    // Too large for a 32-bit integer, so it only survives if it is written and read as 64 bits.
    generation.timestamp = 1700000000000 + index;
    generation.generationTempo = 97.5;
    generation.sampleRateHz = 48000.0;
    generation.targetReceiverUuid = index % 2 == 0 ? juce::String() : juce::String ("abcdef0123456789abcdef0123456789");
    generation.isSelectedForPlay = index % 3 == 0;
    generation.loopStartTime = 0.25;
    // Thousandths such as 2.001 have no exact binary form, so they come back equal only if enough
    // digits are written.
    generation.loopEndTime = 2.0 + index * 0.001;
    generation.parameters = juce::JSON::parse (R"({"variationCount": 3, "loopDurationSeconds": 2.5, "name": "x"})");
    // The positions move with the index: for index 3 the note 63 starts at sample 3, the
    // controller follows at 103 and the note ends at 24003.
    generation.midi.addEvent (juce::MidiMessage::noteOn (2, 60 + index % 12, (juce::uint8) 90), index);
    generation.midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 64), 100 + index);
    generation.midi.addEvent (juce::MidiMessage::noteOff (2, 60 + index % 12), 24000 + index);
    return generation;
}

// Doubles are compared for exact equality, without a tolerance: a restore may not round.
void expectSameGeneration (const Generation& a, const Generation& b)
{
    EXPECT_EQ (a.id, b.id);
    EXPECT_EQ (a.filename, b.filename);
    EXPECT_EQ (a.transformationType, b.transformationType);
    EXPECT_EQ (a.algorithmName, b.algorithmName);
    // Two juce::var objects are equal only when they hold the same object, so the parameters are
    // compared by their JSON text.
    EXPECT_EQ (juce::JSON::toString (a.parameters, true), juce::JSON::toString (b.parameters, true));
    EXPECT_EQ (a.isFavorite, b.isFavorite);
    EXPECT_EQ (a.timestamp, b.timestamp);
    EXPECT_EQ (a.generationTempo, b.generationTempo);
    EXPECT_EQ (a.sampleRateHz, b.sampleRateHz);
    EXPECT_EQ (a.targetReceiverUuid, b.targetReceiverUuid);
    EXPECT_EQ (a.isSelectedForPlay, b.isSelectedForPlay);
    EXPECT_EQ (a.loopStartTime, b.loopStartTime);
    EXPECT_EQ (a.loopEndTime, b.loopEndTime);
    EXPECT_EQ (MidiRecordCodec::encodeSampleRecords (a.midi), MidiRecordCodec::encodeSampleRecords (b.midi));
}

// Wraps hand-written XML in the same binary frame the processor uses. The text has to be well
// formed, because the parse result is used without a check.
juce::MemoryBlock chunkOf (const juce::String& xml)
{
    const auto parsed = juce::parseXML (xml);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*parsed, block);
    return block;
}

juce::MemoryBlock stateOf (OrvantisAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Gives null for a block that holds no framed XML; the callers that use the result directly pass
// chunks the processor has just saved.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

struct RestoreCounter : GenerationManager::Listener
{
    void generationsRestored (const juce::Array<Generation>& list) override
    {
        ++calls;
        lastSize = list.size();
    }

    int calls = 0;
    // Starts at -1 so that no call at all differs from a call with an empty list, which gives 0.
    int lastSize = -1;
};
} // namespace

TEST (ProcessorState, FreshInstanceGetsEveryFieldBack)
{
    // Only these bytes outlive the first processor, so whatever the second one knows has come
    // through them.
    juce::MemoryBlock saved;
    {
        OrvantisAudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);

        juce::MidiBuffer take;
        // The last event, at sample 44099, also sets the length of the take: getRecordedSamples is
        // expected to give 44099 after the restore.
        take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 15);
        take.addEvent (juce::MidiMessage::noteOff (1, 60), 44099);
        processor.installMasterTake (take, 133.0);

        // Both switches are on in a fresh processor, so off can only come from the saved state.
        processor.setPadToBar (false);
        processor.setAutoRecordOnPlay (false);
        // Three different values, so a mix-up of length, start and end would be noticed.
        processor.setMasterInputTiming (7.25, 0.5, 6.125);

        juce::Array<Generation> list;
        for (int i = 0; i < 5; ++i)
            list.add (makeGeneration (i, i == 2));
        processor.getGenerationManager().addGenerations (list);

        saved = stateOf (processor);
    }

    OrvantisAudioProcessor restored;
    restored.prepareToPlay (44100.0, 512);
    RestoreCounter counter;
    restored.getGenerationManager().addListener (&counter);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (restored.getRecordState(), RecordState::Stopped);
    EXPECT_EQ (restored.getRecordingTempo(), 133.0);
    EXPECT_EQ (MidiRecordCodec::encodeSampleRecords (restored.copyMasterTake()),
               MidiRecordCodec::encodeSampleRecords ([] { juce::MidiBuffer b;
                                                          b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 15);
                                                          b.addEvent (juce::MidiMessage::noteOff (1, 60), 44099);
                                                          return b; }()));
    EXPECT_EQ (restored.getRecordedSamples(), 44099);
    EXPECT_FALSE (restored.isPadToBar());
    EXPECT_FALSE (restored.isAutoRecordOnPlay());
    const auto timing = restored.getMasterInputTiming();
    EXPECT_EQ (timing.lengthSeconds, 7.25);
    EXPECT_EQ (timing.loopStartSeconds, 0.5);
    EXPECT_EQ (timing.loopEndSeconds, 6.125);

    const auto& generations = restored.getGenerationManager().getGenerations();
    ASSERT_EQ (generations.size(), 5);
    for (int i = 0; i < 5; ++i)
        expectSameGeneration (generations[i], makeGeneration (i, i == 2));

    // Listeners hear of the restored list once as a whole, not once for each generation.
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (counter.lastSize, 5);
    EXPECT_TRUE (logContains ("Restored 5 generations from state"));

    // Written again, the chunk is the same bytes.
    EXPECT_EQ (stateOf (restored), saved);
    // The counter is declared after the processor and so is destroyed before it; it must leave the
    // listener list while it still exists.
    restored.getGenerationManager().removeListener (&counter);
}

TEST (ProcessorState, ChunkIsTheFrameworksXmlWrappingOnOneLine)
{
    OrvantisAudioProcessor processor;
    const auto block = stateOf (processor);

    // Eight bytes of header and one closing zero make nine bytes around the text.
    ASSERT_GE (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The first four bytes are the marker that copyXmlToBinary writes and getXmlFromBinary looks
    // for.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length covers the text alone, without the eight header bytes and the closing zero: a
    // block of 209 bytes would say 200.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    // The defaults of a fresh instance. There is no recordedMidi attribute, since there is no
    // take, but the Generations element is there although it is empty; on reading, both details
    // make a difference.
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrvantisState padToBar=\"1\" autoRecordOnPlay=\"1\" "
                     "recordingDuration=\"0.0\" loopStart=\"0.0\" loopEnd=\"0.0\"><Generations/></OrvantisState>");
}

TEST (ProcessorState, BrokenTruncatedOrForeignChunksChangeNothing)
{
    OrvantisAudioProcessor processor;
    BlockDriver driver (processor);
    // Moves the instance away from its defaults, so a chunk that reset it would be noticed as well
    // as one that was half applied.
    processor.setPadToBar (false);
    processor.getGenerationManager().addGeneration (makeGeneration (1));
    const auto before = stateOf (processor);

    // The header still promises the full length while only half of the bytes are there.
    auto truncated = before;
    truncated.setSize (before.getSize() / 2);

    juce::MemoryBlock otherMagic (before);
    static_cast<char*> (otherMagic.getData())[0] = 'X';

    juce::MemoryBlock zeroLength (before);
    // Bytes 4 to 7 hold the length, and the text behind them is untouched.
    static_cast<char*> (zeroLength.getData())[4] = 0;
    static_cast<char*> (zeroLength.getData())[5] = 0;
    static_cast<char*> (zeroLength.getData())[6] = 0;
    static_cast<char*> (zeroLength.getData())[7] = 0;

    // Each append copies one byte of the counter, on a little-endian machine the lowest: 0 to 255,
    // then 0 to 243.
    juce::MemoryBlock garbage;
    for (int i = 0; i < 500; ++i)
        garbage.append (&i, 1);

    // Frame and XML are valid here. The root name alone does not protect the instance, since a
    // later test has attributes accepted from a root called Other; what matters is that nothing in
    // it is an entry the processor reads.
    const auto foreign = chunkOf (R"(<ReceiverState name="Bass" uuid="0123"/>)");
    // A correct frame made by hand, with the marker, length 5, five letters and the closing zero,
    // so the failure is left to the XML parser.
    const auto notXml = [] { juce::MemoryBlock b; juce::MemoryOutputStream out (b, false); out.writeInt (0x21324356); out.writeInt (5); out.write ("hello", 5); out.writeByte (0); return b; }();

    struct Case { const char* label; juce::MemoryBlock chunk; };
    const Case cases[] = {
        { "eight bytes", juce::MemoryBlock (before.getData(), 8) },
        { "another magic", otherMagic },
        { "length 0", zeroLength },
        { "truncated", truncated },
        { "garbage", garbage },
        { "text that is no XML", notXml },
        { "another plug-in's state", foreign },
    };

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        EXPECT_EQ (stateOf (processor), before) << c.label;
        // The processor has to keep rendering after each refused chunk, not only save the same
        // bytes.
        driver.processBlock();
    }

    // A null pointer with a size and a valid pointer without one are separate cases, and both have
    // to be ignored.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (before.getData(), 0);
    EXPECT_EQ (stateOf (processor), before);
    // The restore line must not appear either, as it would mean that a refused chunk had got as
    // far as replacing the list.
    EXPECT_FALSE (logContains ("generations from state"));
}

TEST (ProcessorState, RestoreKeepsFavouritesBeyondTheCap)
{
    OrvantisAudioProcessor source;
    juce::Array<Generation> list;
    for (int i = 0; i < 250; ++i)
        list.add (makeGeneration (i, i >= 200));   // the last 50 are favourites

    {
        // Written by hand so that 250 entries reach the restore, whatever limit applies when
        // generations are added to the manager.
        auto xml = std::make_unique<juce::XmlElement> ("OrvantisState");
        auto* generations = xml->createNewChildElement ("Generations");
        for (const auto& generation : list)
        {
            auto* element = generations->createNewChildElement ("Gen");
            element->setAttribute ("id", generation.id);
            element->setAttribute ("isFavorite", generation.isFavorite ? 1 : 0);
        }

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        source.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    const auto& restored = source.getGenerationManager().getGenerations();
    // Of 250 entries, 200 are not favourites and 50 are. Dropping the 50 oldest of the former
    // leaves 150 and 50, so the list begins at index 50.
    ASSERT_EQ (restored.size(), 200);

    // The 50 oldest non-favourites went; every favourite stayed, in order.
    EXPECT_EQ (restored.getFirst().id, makeGeneration (50).id);
    int favourites = 0;
    for (const auto& generation : restored)
        favourites += generation.isFavorite ? 1 : 0;
    EXPECT_EQ (favourites, 50);
    EXPECT_EQ (restored.getLast().id, makeGeneration (249).id);
    EXPECT_TRUE (logContains ("Restored 200 generations from state"));
}

TEST (ProcessorState, RestoreOfOnlyFavouritesKeepsThemAll)
{
    OrvantisAudioProcessor processor;
    auto xml = std::make_unique<juce::XmlElement> ("OrvantisState");
    auto* generations = xml->createNewChildElement ("Generations");
    // With nothing but favourites there is nothing that may be dropped, so the list stays at 230
    // and exceeds the 200 of the previous test. The entries have no id, which does not stop them
    // from being restored.
    for (int i = 0; i < 230; ++i)
        generations->createNewChildElement ("Gen")->setAttribute ("isFavorite", "1");

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (processor.getGenerationManager().getGenerations().size(), 230);
}

TEST (ProcessorState, TakeAtAnotherRateKeepsItsTimesInSeconds)
{
    juce::MemoryBlock saved;
    {
        OrvantisAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        juce::MidiBuffer take;
        // Sample 48000 at 48000 Hz is 1 second and 72000 is 1.5 seconds. At 44100 Hz these become
        // 44100 and 66150; keeping the raw numbers would make the take play late.
        take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 48000);
        take.addEvent (juce::MidiMessage::noteOff (1, 60), 72000);
        processor.installMasterTake (take, 120.0);
        saved = stateOf (processor);
    }

    OrvantisAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    std::vector<int> positions;
    for (const auto metadata : processor.copyMasterTake())
        positions.push_back (metadata.samplePosition);
    EXPECT_EQ (positions, (std::vector<int> { 44100, 66150 }));
}

TEST (ProcessorState, AttributesAreReadByNameWithTheirDefaults)
{
    OrvantisAudioProcessor processor;
    // Values other than the defaults, so a loop that was kept can be told from one that was reset.
    processor.setMasterInputLoop (1.5, 3.5);
    auto generation = makeGeneration (7);
    processor.getGenerationManager().addGeneration (generation);

    struct Case { const char* label; const char* xml; };
    const Case withoutGenerations[] = {
        { "true reads as on", R"(<Other padToBar="true" autoRecordOnPlay="no" loopStart="9"/>)" },
    };

    for (const auto& c : withoutGenerations)
    {
        const auto chunk = chunkOf (c.xml);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    EXPECT_TRUE (processor.isPadToBar());
    // The word no reads as off, although the switch was on before.
    EXPECT_FALSE (processor.isAutoRecordOnPlay());
    EXPECT_EQ (processor.getMasterInputTiming().loopStartSeconds, 1.5) << "only one loop bound: both stay";
    EXPECT_EQ (processor.getMasterInputTiming().loopEndSeconds, 3.5);
    EXPECT_EQ (processor.getGenerationManager().getGenerations().size(), 1) << "no Generations element: the list stays";
    // Without a recordedMidi attribute there is no take to install, so the recorder stays idle.
    EXPECT_EQ (processor.getRecordState(), RecordState::Idle);

    // Looks at how lenient the reading is: the list element is in lower case, one child has
    // another tag, and its MIDI and parameters cannot be read. Both children still count as
    // generations, and the broken fields come out empty without costing the entry.
    const auto chunk = chunkOf (R"(<OrvantisState recordedMidi=""><generations><Gen id="a"/><Whatever id="b" midi="***" parameters="{bad"/></generations></OrvantisState>)");
    // Puts the removal in an undo step of its own. The assertion below makes sure that there is
    // something to undo, so the later check shows that the restore cleared the history.
    processor.getGenerationManager().getUndoManager().beginNewTransaction();
    processor.getGenerationManager().removeGenerationsUndoable ({ generation.id });
    ASSERT_TRUE (processor.getGenerationManager().getUndoManager().canUndo());

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // An empty recordedMidi attribute is still a take, just one without events: the recorder is
    // stopped, not idle as with the missing attribute above.
    EXPECT_EQ (processor.getRecordState(), RecordState::Stopped);
    EXPECT_TRUE (processor.copyMasterTake().isEmpty());
    EXPECT_EQ (processor.getRecordedSamples(), 0);
    // The chunk gives no tempo, so the take falls back to 120.
    EXPECT_EQ (processor.getRecordingTempo(), 120.0);
    EXPECT_FALSE (processor.getGenerationManager().getUndoManager().canUndo());

    const auto& restored = processor.getGenerationManager().getGenerations();
    ASSERT_EQ (restored.size(), 2);
    EXPECT_EQ (restored[0].id, "a");
    EXPECT_EQ (restored[0].timestamp, 0);
    EXPECT_EQ (restored[0].generationTempo, 120.0);
    EXPECT_EQ (restored[0].sampleRateHz, 44100.0);
    EXPECT_TRUE (restored[0].parameters.isVoid());
    EXPECT_EQ (restored[1].id, "b");
    EXPECT_TRUE (restored[1].midi.isEmpty());
    EXPECT_TRUE (restored[1].parameters.isVoid());
}

TEST (ProcessorState, EmptyListIsWrittenAndRestoredAsAnEmptyList)
{
    OrvantisAudioProcessor empty;
    const auto chunk = stateOf (empty);
    // The empty element has to be written: a chunk without it leaves the existing list in place,
    // as the previous test shows, and an emptied list could not be restored.
    EXPECT_NE (xmlOf (chunk)->getChildByName ("Generations"), nullptr);

    OrvantisAudioProcessor processor;
    // A generation that is not in the chunk and has to disappear, since a restore replaces the
    // list and does not add to it.
    processor.getGenerationManager().addGeneration (makeGeneration (1));
    RestoreCounter counter;
    processor.getGenerationManager().addListener (&counter);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_TRUE (processor.getGenerationManager().getGenerations().isEmpty());
    EXPECT_EQ (counter.calls, 1);
    EXPECT_TRUE (logContains ("Restored 0 generations from state"));
    processor.getGenerationManager().removeListener (&counter);
}

TEST (ProcessorState, NoTakeIsWrittenWhileRecordingOrWithoutOne)
{
    OrvantisAudioProcessor processor;
    EXPECT_FALSE (xmlOf (stateOf (processor))->hasAttribute ("recordedMidi"));

    processor.startRecording();
    // A take that is still growing is not saved, not even in part.
    EXPECT_FALSE (xmlOf (stateOf (processor))->hasAttribute ("recordedMidi"));

    processor.stopRecording();
    const auto xml = xmlOf (stateOf (processor));
    // After the stop the attribute is there even though nothing was played, which is how an empty
    // take differs from none.
    EXPECT_TRUE (xml->hasAttribute ("recordedMidi"));
    EXPECT_EQ (xml->getStringAttribute ("recordingTempo"), "120.0");
}

TEST (ProcessorState, AStateSavedWhileThePanelMovesTheLoopHoldsOneWholeTiming)
{
    OrvantisAudioProcessor processor;
    std::atomic<bool> done { false };

    // Every write keeps length = start + 1 = end - 1: a save mixing two writes breaks that.
    processor.setMasterInputTiming (1.0, 0.0, 2.0);
    // Starts only after the first write above. A fresh processor has zeros for all three values,
    // which would break the relation the saves are checked for.
    std::thread panel ([&]
    {
        // Round 4, for example, writes length 5, start 4 and end 6. Whole numbers this small are
        // exact as doubles and as text, so the checks below can ask for equality.
        for (int i = 0; ! done.load(); i = (i + 1) % 1000)
            processor.setMasterInputTiming (i + 1.0, i, i + 2.0);
    });

    for (int save = 0; save < 300; ++save)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (xml, nullptr);

        // The start read from the chunk is the reference for the other two values, so it does not
        // matter which write a save has caught.
        const auto start = xml->getDoubleAttribute ("loopStart");
        EXPECT_EQ (xml->getDoubleAttribute ("recordingDuration"), start + 1.0);
        EXPECT_EQ (xml->getDoubleAttribute ("loopEnd"), start + 2.0);
    }

    // The thread uses the processor and the flag by reference, so it has to end before they go out
    // of scope.
    done = true;
    panel.join();
}
