/*
 * Drives the built master plug-in block by block through a scripted host transport and checks the
 * MIDI it returns and the state it saves. MasterInHost owns one loaded instance and its block
 * driver; notes go in through runBlock, and the output comes back stamped with samples counted
 * from the driver's first block. State tests take the host's wrapped state, unwrap the plug-in's
 * own chunk and compare it as XML. A transport change reaches the plug-in only with the next
 * block, so tests run one after stopping and before reading the state. Expected positions assume
 * 44100 Hz and 120 BPM.
 */
#include "EditorClicks.h"
#include "PluginHost.h"
#include "core/processor/HostControl.h"
#include "helpers/BlockDriver.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace orvantis::test;

// The built "Orvantis Master Instrument" bundle in a host: a scripted transport, MIDI in and out
// at the host boundary, the state chunk as a DAW keeps it.

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

struct HeardEvent
{
    // Counted from the first block the driver processed, not from the start of the block the event
    // came in.
    juce::int64 sample;
    juce::MidiMessage message;
};

/** One loaded master plug-in and its transport. */
class MasterInHost
{
public:
    // A failed load leaves both pointers null. The other methods use them unchecked, so a test
    // asserts `plugin` before it calls any.
    explicit MasterInHost (bool withControl = false)
    {
        // Set ahead of the load, so the plug-in finds the variable however early it reads it.
        if (withControl)
            ::setenv (OrvantisHostControl::environmentVariable, "1", 1);

        plugin = loadBundle (masterBundle(), rate, blockSize);
        if (plugin != nullptr)
            driver = std::make_unique<BlockDriver> (*plugin, rate, blockSize);
    }

    // The driver was built on a reference to the plug-in, so it has to go first.
    ~MasterInHost() { driver.reset(); }

    /** The plug-in's control surface for hosts without its window. */
    OrvantisHostControl* control() const
    {
        // JUCE hands out the format's own pointers only through a visitor. If the plug-in is not a
        // VST3, the callback does not run, `component` stays null and control() returns null.
        struct FindComponent : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            void* component = nullptr;
        } finder;
        plugin->getExtensions (finder);

        // The VST3 component starts with the SDK's FUnknown, whose layout the control surface shares.
        auto* component = static_cast<OrvantisHostControl*> (finder.component);
        // queryInterface returns 0 on success; any other result means that the component does not
        // offer this interface.
        void* object = nullptr;
        if (component == nullptr || component->queryInterface (OrvantisHostControl::iid, &object) != 0)
            return nullptr;
        return static_cast<OrvantisHostControl*> (object);
    }

    void setPlaying (bool playing) { driver->playHead().setPlaying (playing); }
    void setPpq (double ppq) { driver->playHead().setPpqPosition (ppq); }
    double ppq() const { return driver->playHead().getPpqPosition(); }

    /** One host block; returns its MIDI output with absolute sample positions. */
    std::vector<HeardEvent> runBlock (const juce::MidiBuffer& input = {})
    {
        // Read before processing, because the driver's count moves on with the block. An event at
        // offset 17 of the third block becomes 2 * 512 + 17 = 1041.
        const auto start = driver->getSamplesProcessed();
        std::vector<HeardEvent> heard;
        for (const auto metadata : driver->processBlock (input))
            heard.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
        return heard;
    }

    /** The loudest sample the plug-in left in its output so far. */
    float loudest() const { return driver->getLoudestOutputSample(); }

    // Runs whole blocks until the position reaches `target`, so the last one may reach past it.
    // The position is the only way out of the loop: the transport must be playing.
    std::vector<HeardEvent> runUntilPpq (double target)
    {
        std::vector<HeardEvent> heard;
        while (ppq() < target)
            for (auto& event : runBlock())
                heard.push_back (event);
        return heard;
    }

    std::vector<HeardEvent> runBlocks (int count)
    {
        std::vector<HeardEvent> heard;
        for (int i = 0; i < count; ++i)
            for (auto& event : runBlock())
                heard.push_back (event);
        return heard;
    }

    juce::MemoryBlock hostState() const
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        return state;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<BlockDriver> driver;
};

/** The plug-in's own chunk inside the host's state, as XML. */
std::unique_ptr<juce::XmlElement> pluginXmlOf (const juce::MemoryBlock& hostState)
{
    // The result is null when the chunk is not in JUCE's binary XML form, so callers assert it
    // before use.
    const auto chunk = pluginStateOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

// The inverse of the decoding in pluginXmlOf: it gives the chunk a plug-in would hand to its host,
// still without the host's wrapping.
juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// Standard Base64. MemoryBlock::toBase64Encoding writes a different, JUCE-only form and cannot
// stand in for it.
juce::String base64Of (const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertToBase64 (out, bytes.getData(), bytes.getSize());
    return out.toString();
}

/** Records of sample-positioned MIDI, as the saved state stores a generation. */
juce::MemoryBlock sampleRecords (const juce::MidiBuffer& midi)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    for (const auto metadata : midi)
    {
        // Position and size take four bytes each, so a three-byte note message makes a record of
        // 11 bytes.
        out.writeInt (metadata.samplePosition);
        out.writeInt (metadata.numBytes);
        out.write (metadata.data, (size_t) metadata.numBytes);
    }
    return bytes;
}

/** The take's records (seconds, size, bytes) decoded at `sampleRate`. */
std::vector<std::pair<juce::int64, juce::MidiMessage>> takeOf (const juce::XmlElement& state, double sampleRate)
{
    juce::MemoryBlock bytes;
    {
        // The stream lives only inside these braces: its destructor trims the block to the bytes
        // written, and the reader below relies on that size to know where the take ends.
        juce::MemoryOutputStream out (bytes, false);
        juce::Base64::convertFromBase64 (out, state.getStringAttribute ("recordedMidi"));
    }

    std::vector<std::pair<juce::int64, juce::MidiMessage>> events;
    juce::MemoryInputStream in (bytes, false);
    // A record's header is 8 bytes of seconds and 4 of size; with fewer than 12 bytes left there
    // is no further record.
    while (in.getNumBytesRemaining() >= 12)
    {
        const auto seconds = in.readDouble();
        const auto size = in.readInt();
        juce::HeapBlock<juce::uint8> data ((size_t) size);
        in.read (data, size);
        // Rounding to the nearest sample absorbs the error of the division into seconds, so tests
        // can compare positions exactly.
        events.emplace_back (std::llround (seconds * sampleRate), juce::MidiMessage (data, size));
    }
    return events;
}

// Notes 60, 62, 64 and 66, each half a beat long. At 120 BPM a beat is 22050 samples, so they
// start at 0, 22050, 44100 and 66150. Only the downbeat is note 60, which lets a test find the bar
// lines.
juce::MidiBuffer oneBarOfQuarters (double tempo)
{
    juce::MidiBuffer midi;
    const double beat = rate * 60.0 / tempo;
    for (int i = 0; i < 4; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + 2 * i, (juce::uint8) 100), (int) std::llround (i * beat));
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + 2 * i), (int) std::llround ((i + 0.5) * beat));
    }
    return midi;
}

// Holds for 120 BPM only, where two beats pass in a second: beat 4 from a start at beat 1 is 3 *
// 22050 = sample 66150.
juce::int64 sampleOfPpq (double ppq, double startPpq)
{
    return std::llround ((ppq - startPpq) * rate / 2.0);
}
} // namespace

TEST (MasterInHost, RecordsTheTakeFromMidiSentWhileTheTransportPlays)
{
    MasterInHost host;
    ASSERT_NE (host.plugin, nullptr);
    host.setPlaying (true);

    for (int block = 0; block < 40; ++block)
    {
        juce::MidiBuffer input;
        if (block == 2)
            input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
        if (block == 10)
            input.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
        // 511 is the last sample of the block, the edge where an off-by-one would move the note
        // into the next block. No note-off follows it.
        if (block == 12)
            input.addEvent (juce::MidiMessage::noteOn (3, 67, (juce::uint8) 80), 511);
        // The inputs here hold nothing but notes, so the number of notes heard can be compared
        // with the number of events sent.
        int notesHeard = 0;
        for (const auto& event : host.runBlock (input))
            notesHeard += event.message.isNoteOnOrOff() ? 1 : 0;
        EXPECT_EQ (notesHeard, input.getNumEvents()) << "the host's MIDI passes through, block " << block;
    }

    host.setPlaying (false);
    // The plug-in sees the stop only when it processes a block, and that is what ends the take.
    host.runBlock();

    const auto state = pluginXmlOf (host.hostState());
    ASSERT_NE (state, nullptr);
    ASSERT_TRUE (state->hasAttribute ("recordedMidi"));
    EXPECT_EQ (state->getDoubleAttribute ("recordingTempo"), 120.0);

    const auto take = takeOf (*state, rate);
    ASSERT_EQ (take.size(), 4u);
    // The transport played from the first block, so take time and host time share their zero: this
    // note lies at 1041.
    EXPECT_EQ (take[0].first, 2 * blockSize + 17);
    EXPECT_TRUE (take[0].second.isNoteOn());
    EXPECT_EQ (take[1].first, 10 * blockSize + 300);
    EXPECT_TRUE (take[1].second.isNoteOff());
    EXPECT_EQ (take[2].first, 12 * blockSize + 511);
    EXPECT_EQ (take[2].second.getChannel(), 3);
    // The note the transport's stop left open is closed at the end of the take.
    EXPECT_EQ (take[3].first, 40 * blockSize);
    EXPECT_TRUE (take[3].second.isNoteOff());
    EXPECT_EQ (take[3].second.getNoteNumber(), 67);
    // The plug-in makes MIDI, not sound; its audio output must be exactly silent.
    EXPECT_EQ (host.loudest(), 0.0f);
}

TEST (MasterInHost, ArmedGenerationStartsOnTheNextBarLineAndStaysOnTheBarsFor64Bars)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display (the test command runs under xvfb-run)";

    MasterInHost host;
    ASSERT_NE (host.plugin, nullptr);
    restoreWithGenerations (*host.plugin, { oneBarOfQuarters (120.0) }, 2.0);
    HostWindow shown (*host.plugin);
    // The click below goes to a fixed pixel, so the row must be on the window before it.
    ASSERT_TRUE (shown.drawn);

    // The host plays from beat 1; the take's recording must not stop what we arm.
    host.setPpq (1.0);
    host.setPlaying (true);
    host.runBlock();

    // The first row's Play button arms the generation for the next bar line (DAW-Sync is on).
    shown.click ({ 526, 203 });

    const double startPpq = 1.0; // the host's position at sample 0
    // 64 bars from beat 4 end at 4 + 64 * 4 = 260, which is 65 * 4.
    const auto heard = host.runUntilPpq (65.0 * 4.0);

    std::vector<std::pair<juce::int64, int>> notes;
    for (const auto& event : heard)
        if (event.message.isNoteOn())
            notes.emplace_back (event.sample, event.message.getNoteNumber());

    ASSERT_FALSE (notes.empty());
    // Nothing before the bar line at beat 4; the loop enters there at its start, so the first
    // note heard is its downbeat, on the line.
    EXPECT_EQ (notes.front(), (std::pair<juce::int64, int> { sampleOfPpq (4.0, startPpq), 60 }));

    std::vector<juce::int64> downbeats;
    for (const auto& [sample, note] : notes)
        if (note == 60)
            downbeats.push_back (sample);

    // Guards the indexing below. There may be more than 64, as the last block can reach over the
    // next bar line.
    ASSERT_GE (downbeats.size(), 64u);
    // Each downbeat is measured against its own bar line, not the one before, so errors add up: a
    // loop one sample too long per bar is already two samples late in the third bar.
    for (size_t bar = 0; bar < 64; ++bar)
        EXPECT_NEAR ((double) downbeats[bar], (double) sampleOfPpq (4.0 + 4.0 * (double) bar, startPpq), 1.0) << "bar " << bar + 1;
}

TEST (MasterInHost, HostAllNotesOffIsABurstOf48Events)
{
    MasterInHost host (true);
    ASSERT_NE (host.plugin, nullptr);
    auto* control = host.control();
    ASSERT_NE (control, nullptr);

    host.runBlock();
    control->requestHostAllNotesOff();
    const auto heard = host.runBlock();

    // All sound off, all notes off and sustain pedal, sent on each of the 16 channels: 16 * 3 =
    // 48.
    constexpr int controllers[] = { 120, 123, 64 };
    ASSERT_EQ (heard.size(), 48u);
    for (size_t i = 0; i < heard.size(); ++i)
    {
        const auto& message = heard[i].message;
        // One block ran before the request, so the burst belongs at the very start of the second,
        // sample 512.
        EXPECT_EQ (heard[i].sample, blockSize);
        ASSERT_TRUE (message.isController());
        // Events are grouped by channel: number 47 is channel 47 / 3 + 1 = 16 with controller
        // index 47 % 3 = 2, the pedal.
        EXPECT_EQ (message.getChannel(), (int) i / 3 + 1);
        EXPECT_EQ (message.getControllerNumber(), controllers[i % 3]);
        EXPECT_EQ (message.getControllerValue(), 0);
    }

    // The request is used up by one block and does not repeat.
    EXPECT_TRUE (host.runBlock().empty());
}

TEST (MasterInHost, PreviewNoteLastsPointTwoSeconds)
{
    MasterInHost host (true);
    ASSERT_NE (host.plugin, nullptr);
    auto* control = host.control();
    ASSERT_NE (control, nullptr);

    control->previewNote (64, 90, -1);
    // 25 blocks are 12800 samples, enough to contain the note-off at 0.2 * 44100 = 8820. The
    // transport stays stopped: a preview does not need it.
    const auto heard = host.runBlocks (25);

    ASSERT_EQ (heard.size(), 2u);
    EXPECT_TRUE (heard[0].message.isNoteOn());
    EXPECT_EQ (heard[0].message.getNoteNumber(), 64);
    EXPECT_EQ (heard[0].message.getVelocity(), 90);
    EXPECT_EQ (heard[0].sample, 0);
    EXPECT_TRUE (heard[1].message.isNoteOff());
    EXPECT_EQ (heard[1].sample - heard[0].sample, 8820);
}

TEST (MasterInHost, SavedStateSurvivesIntoAFreshInstance)
{
    juce::XmlElement written ("OrvantisState");
    {
        juce::MemoryBlock take;
        juce::MemoryOutputStream out (take, false);
        // The second value is the MIDI status byte, 0x90 for note-on and 0x80 for note-off on
        // channel 1. The records follow the layout takeOf reads: seconds, size, bytes.
        for (const auto& [seconds, note] : { std::pair<double, int> { 0.25, 0x90 }, { 1.5, 0x80 } })
        {
            out.writeDouble (seconds);
            out.writeInt (3);
            out.writeByte ((char) note);
            out.writeByte (60);
            out.writeByte (note == 0x90 ? 100 : 0);
        }
        // Trims the block to the bytes written; the stream is still alive when base64Of reads the
        // block's size.
        out.flush();
        written.setAttribute ("recordedMidi", base64Of (take));
        written.setAttribute ("recordingTempo", 98.5);
    }
    written.setAttribute ("padToBar", 0);
    written.setAttribute ("autoRecordOnPlay", 0);
    written.setAttribute ("recordingDuration", 4.5);
    written.setAttribute ("loopStart", 0.5);
    written.setAttribute ("loopEnd", 4.25);

    auto* list = written.createNewChildElement ("Generations");
    // The entries differ so that a swapped or shared value shows: favourites are 0, 4 and 8, every
    // third has no receiver, and sample rates alternate.
    for (int i = 0; i < 12; ++i)
    {
        auto* gen = list->createNewChildElement ("Gen");
        gen->setAttribute ("id", juce::Uuid().toString());
        gen->setAttribute ("filename", "ChordGen_" + juce::String (i + 1).paddedLeft ('0', 2) + ".mid");
        // Angle brackets, an ampersand and quotes must survive the XML escaping.
        gen->setAttribute ("transformationType", "Chord Generator <&> \"quoted\"");
        gen->setAttribute ("algorithmName", "chordgen");
        gen->setAttribute ("isFavorite", i % 4 == 0 ? 1 : 0);
        // Too large for an int attribute, so it goes in as text.
        gen->setAttribute ("timestamp", juce::String ((juce::int64) 1750000000000 + i));
        gen->setAttribute ("generationTempo", 90.0 + i);
        gen->setAttribute ("sampleRateHz", i % 2 == 0 ? 44100.0 : 48000.0);
        gen->setAttribute ("targetReceiverUuid", i % 3 == 0 ? juce::String() : juce::Uuid().toString());
        gen->setAttribute ("isSelectedForPlay", i % 2);
        gen->setAttribute ("loopStartTime", 0.125 * i);
        gen->setAttribute ("loopEndTime", 2.0 + 0.125 * i);
        gen->setAttribute ("parameters", R"({"variationCount":2,"chordTempo":120.0,"precomputedChords":[{"root":"C","type":"maj"}]})");
        gen->setAttribute ("midi", base64Of (sampleRecords (oneBarOfQuarters (90.0 + i))));
    }

    // Outlives the first instance, which is destroyed before the second loads; the state passes
    // between them as these bytes.
    juce::MemoryBlock saved;
    {
        MasterInHost first;
        ASSERT_NE (first.plugin, nullptr);
        const auto state = wrapInHostState (chunkOf (written));
        first.plugin->setStateInformation (state.getData(), (int) state.getSize());
        // Blocks run between restoring and saving, so a value that processing alters would also
        // fail the comparison.
        first.runBlocks (4);
        saved = first.hostState();
    }

    MasterInHost second;
    ASSERT_NE (second.plugin, nullptr);
    second.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    second.runBlocks (4);

    const auto restored = pluginXmlOf (second.hostState());
    ASSERT_NE (restored, nullptr);

    // Compared with what was written, not with `saved`, so a loss on the first trip counts too.
    for (const auto* name :
         { "recordedMidi", "recordingTempo", "padToBar", "autoRecordOnPlay", "recordingDuration", "loopStart", "loopEnd" })
        EXPECT_EQ (restored->getStringAttribute (name), written.getStringAttribute (name)) << name;

    const auto* restoredList = restored->getChildByName ("Generations");
    ASSERT_NE (restoredList, nullptr);
    ASSERT_EQ (restoredList->getNumChildElements(), list->getNumChildElements());

    for (int i = 0; i < list->getNumChildElements(); ++i)
    {
        const auto* a = list->getChildElement (i);
        const auto* b = restoredList->getChildElement (i);
        // A missing attribute reads as an empty string and would pass for an empty
        // targetReceiverUuid, so the count is compared as well.
        ASSERT_EQ (b->getNumAttributes(), a->getNumAttributes()) << i;
        for (int attribute = 0; attribute < a->getNumAttributes(); ++attribute)
        {
            const auto name = a->getAttributeName (attribute);
            // This is JSON text: both sides are parsed and printed again on one line, so that
            // spacing does not matter.
            if (name == "parameters")
                EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (b->getStringAttribute (name)), true),
                           juce::JSON::toString (juce::JSON::parse (a->getStringAttribute (name)), true))
                    << i;
            else
                EXPECT_EQ (b->getStringAttribute (name), a->getStringAttribute (name)) << i << " " << name;
        }
    }
}

TEST (MasterInHost, BrokenTruncatedOrForeignChunkLeavesTheInstanceUnchangedAndRunning)
{
    MasterInHost host;
    ASSERT_NE (host.plugin, nullptr);

    // Something to lose: a take recorded from the host.
    host.setPlaying (true);
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 5);
    host.runBlock (input);
    host.runBlocks (4);
    host.setPlaying (false);
    host.runBlock();

    const auto before = pluginXmlOf (host.hostState());
    ASSERT_NE (before, nullptr);
    ASSERT_TRUE (before->hasAttribute ("recordedMidi"));

    juce::MemoryBlock valid;
    {
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary (host.hostState().getData(), (int) host.hostState().getSize());
        // The host's XML keeps the component's state in MemoryBlock's own base64 form, so
        // MemoryBlock decodes it.
        valid.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText());
    }

    auto truncated = valid;
    truncated.setSize (valid.getSize() / 3);
    juce::MemoryBlock garbage;
    // Appends the first byte of `i` in memory. On a little-endian machine that counts 0 to 255 and
    // then starts again, up to 43.
    for (int i = 0; i < 300; ++i)
        garbage.append (&i, 1);

    // Well-formed XML in the right binary form, so only its content tells it from the plug-in's
    // own state.
    juce::XmlElement foreign ("SomeOtherPlugin");
    foreign.setAttribute ("volume", 0.7);
    foreign.createNewChildElement ("Preset")->setAttribute ("name", "Init");

    const std::pair<const char*, juce::MemoryBlock> chunks[] = {
        { "truncated", truncated },
        { "garbage", garbage },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "another plug-in's chunk", chunkOf (foreign) },
    };

    for (const auto& [label, chunk] : chunks)
    {
        const auto state = wrapInHostState (chunk);
        host.plugin->setStateInformation (state.getData(), (int) state.getSize());

        // No MIDI is sent during this run, so playing and stopping must leave the earlier take in
        // place.
        host.setPlaying (true);
        host.runBlocks (3);
        host.setPlaying (false);
        host.runBlock();

        const auto after = pluginXmlOf (host.hostState());
        ASSERT_NE (after, nullptr) << label;
        // `before` is not renewed between chunks, so changes cannot creep in step by step. With
        // false, the order of the attributes must match too.
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << label;
    }

    EXPECT_EQ (host.loudest(), 0.0f);
}
