// Writes every fuzz target's seed corpus with the project's own writers, so the seeds are what
// the plug-ins really produce: orvantis_fuzz_seeds <folder> makes <folder>/<target>/ for each.
#include "FuzzSupport.h"

#include "algorithms/registry/AlgorithmManager.h"
#include "algorithms/registry/BuiltInAlgorithms.h"
#include "core/engines/AlgorithmMidiFiles.h"
#include "core/processor/PluginStateCodec.h"
#include "platform/RegistryLocation.h"
#include "receiver/plugin/ReceiverNamePresets.h"
#include "receiver/plugin/ReceiverStateCodec.h"
#include "receiver/registry/SharedReceiverRegistry.h"
#include "settings/SettingsManager.h"

#include <cstring>

namespace
{
// Set once by main before the first seed is written; every seed path is built from it.
juce::File seedRoot;

// Makes the target's folder on demand and replaces a seed of the same name, so a second run into
// the same folder refreshes the seeds instead of adding to them.
void writeSeed (const juce::String& target, const juce::String& name, const void* data, size_t size)
{
    const auto folder = seedRoot.getChildFile (target);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (data, size);
}

void writeSeed (const juce::String& target, const juce::String& name, const juce::MemoryBlock& block)
{
    writeSeed (target, name, block.getData(), block.getSize());
}

// Eight notes start 11025 samples apart, a quarter of a second at 44100 Hz. Each lasts 9000
// samples and so ends 2025 before the next begins. The last note-off falls at 7 * 11025 + 9000 =
// 86175, inside the two-second loops used below at 44100 Hz (88200 samples) and at 48000 Hz
// (96000).
juce::MidiBuffer phrase()
{
    juce::MidiBuffer midi;
    const int pitches[] = { 48, 55, 60, 64, 67, 60, 62, 65 };
    for (int i = 0; i < 8; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, pitches[i], (juce::uint8) (80 + i)), i * 11025);
        midi.addEvent (juce::MidiMessage::noteOff (1, pitches[i]), i * 11025 + 9000);
    }
    // Added last, but the buffer keeps its events in time order, so this controller lands between
    // the first note's on and off.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 100);
    return midi;
}

juce::MemoryBlock midiFileBytes (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

// The same phrase as a MIDI file, shared by the converter, file and algorithm seeds, so they
// differ only in what is put before it.
juce::MemoryBlock inputFileBytes()
{
    return midiFileBytes (AlgorithmMidiFiles::buildInputFile (phrase(), 4.0, {}));
}

// Encodes two states, one with nothing but an empty list of generations and one with a take and
// three generations, and gives the same bytes to each target that starts from a saved state.
void writeStateSeeds()
{
    PluginStateCodec::State empty;
    // The flag is set while the list stays empty, which gives the codec a list that is present but
    // has no entries.
    empty.hasGenerations = true;

    PluginStateCodec::State full;
    full.hasTake = true;
    full.take = phrase();
    full.takeTempo = 97.5;
    full.padToBar = true;
    full.autoRecordOnPlay = false;
    full.recordingDuration = 2.0;
    full.loopStart = 0.0;
    full.loopEnd = 2.0;
    full.hasGenerations = true;

    for (int i = 0; i < 3; ++i)
    {
        Generation generation;
        generation.id = Generation::makeId();
        // Angle brackets, an ampersand and quotes are characters that text formats commonly have
        // to escape, so the name tests more than plain letters would.
        generation.filename = "Bass <" + juce::String (i) + "> & \"more\".mid";
        generation.transformationType = "Bass From Chord";
        generation.algorithmName = "bassfromchord";
        // The three entries differ on purpose: only the second is a favourite and only the third
        // names a target receiver.
        generation.isFavorite = i == 1;
        generation.generationTempo = 120.0;
        // Differs from the 44100 Hz passed to the codec below, so the seed holds a generation
        // whose rate is not that of the state around it.
        generation.sampleRateHz = 48000.0;
        generation.targetReceiverUuid = i == 2 ? "abcdef0123456789abcdef0123456789" : "";
        generation.loopEndTime = 2.0;
        generation.parameters = juce::JSON::parse (
            R"({"variationCount": 2, "loopDurationSeconds": 2.0, "style": "Walking", "chordSegments": [{"startTime": 0.0, "endTime": 1.0}]})");
        generation.midi = phrase();
        full.generations.add (generation);
    }

    for (const auto& target : { "StateCodecFuzz", "ProcessorStateFuzz", "GenerationsPanelFuzz" })
    {
        juce::MemoryBlock chunk;
        PluginStateCodec::write (empty, 44100.0, chunk);
        writeSeed (target, "empty.chunk", chunk);
        PluginStateCodec::write (full, 44100.0, chunk);
        writeSeed (target, "take-and-generations.chunk", chunk);
    }
}

void writeMidiSeeds()
{
    const auto file = inputFileBytes();
    writeSeed ("MidiConverterFuzz", "input.mid", file);

    // Four doubles of 8 bytes each go ahead of the MIDI file, which therefore starts at byte 32.
    // They carry no labels, so their order is part of the layout.
    juce::MemoryOutputStream withTiming;
    for (double value : { 97.5, 120.0, 48000.0, 4.0 })
        withTiming.writeDouble (value);
    withTiming.write (file.getData(), file.getSize());
    writeSeed ("MidiFileFuzz", "input.bin", withTiming.getMemoryBlock());
}

// Writes one seed for each registered algorithm: an index byte, a second byte, a 16-bit length,
// the parameters as JSON, and then the MIDI file, which takes the rest.
void writeAlgorithmSeeds()
{
    AlgorithmManager manager;
    registerBuiltInAlgorithms (manager);
    const auto file = inputFileBytes();
    const juce::String parameters = R"({"variationCount": 2, "loopDurationSeconds": 4.0, "chordTempo": 120, "density": 60})";

    // Counts in the container's own iteration order, so registering another algorithm can shift
    // the numbers of those after it, and the seeds then have to be written again.
    int index = 0;
    for (const auto& entry : manager.algorithms)
    {
        juce::MemoryOutputStream seed;
        seed.writeByte ((char) index);
        seed.writeByte (1);
        // The length counts UTF-8 bytes, not characters, because it marks where the JSON ends and
        // the MIDI file begins. The text above takes 83 bytes, stored low byte first as 0x53 0x00.
        seed.writeShort ((short) parameters.getNumBytesAsUTF8());
        seed.write (parameters.toRawUTF8(), parameters.getNumBytesAsUTF8());
        seed.write (file.getData(), file.getSize());
        writeSeed ("AlgorithmFuzz", entry.first + ".bin", seed.getMemoryBlock());
        ++index;
    }
}

// Changes a few settings of different types through the shared manager, then takes the saved file
// as the seed. The home folder must be prepared before the manager is first used, as the file is
// read back from there.
void writeSettingsSeeds()
{
    auto* settings = SettingsManager::getInstance();
    settings->setTooltipsEnabled (false);
    settings->setAlgorithmIntParam ("bassfromchord", "variationCount", 3);
    settings->setAlgorithmFloatParam ("acidbass", "density", 0.25f);
    settings->addMidiHistoryEntry (phrase(), 44100.0, 120.0, "record", "Take 1", 0.0, 2.0);
    // The seed is read from disk, so the changes have to be saved before the file is loaded.
    settings->save();

    const auto file = orvantis::fuzz::home().getChildFile (".config/orvantis/config.json");
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    writeSeed ("SettingsFileFuzz", "config.json", bytes);
}

void writeReceiverSeeds()
{
    juce::MemoryBlock state;
    ReceiverStateCodec::append (state, "Bass", "abcdef0123456789abcdef0123456789");
    writeSeed ("ReceiverStateFuzz", "bass.state", state);

    ReceiverNamePresets::getPresetsFile().getParentDirectory().createDirectory();
    ReceiverNamePresets::save ({ "Bass", "Arp", "Chords" });
    juce::MemoryBlock presets;
    ReceiverNamePresets::getPresetsFile().loadFileAsData (presets);
    writeSeed ("ReceiverPresetsFuzz", "receiver_config.json", presets);

    {
        // The inner scope ends this registry object before the file is read back for the seed.
        SharedReceiverRegistry registry;
        const auto slot = registry.registerReceiver ("Bass", "abcdef0123456789abcdef0123456789", true);
        registry.registerReceiver ("Keys", "0123456789abcdef0123456789abcdef", true);
        juce::MidiBuffer block;
        block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        block.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
        // Only the first receiver's slot gets the note, so the seed holds one receiver that was
        // sent MIDI and one that was not.
        registry.sendMidi (slot, block, 1);
    }

    juce::MemoryBlock registryBytes;
    orvantis::platform::getReceiverRegistryFile().loadFileAsData (registryBytes);
    writeSeed ("RegistryFileFuzz", "two-receivers.dat", registryBytes);
}
} // namespace

// Resolves the seed folder against the working directory (an absolute path is taken as it is),
// then prepares the home that the settings, presets and registry writers work in. Returns 2 when
// the argument count is wrong.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    seedRoot = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto home = orvantis::fuzz::prepareHome();

    writeStateSeeds();
    writeMidiSeeds();
    writeAlgorithmSeeds();
    writeSettingsSeeds();
    writeReceiverSeeds();

    // The home only served to produce the files; the seeds copied from it are under the seed
    // folder.
    home.deleteRecursively();
    return 0;
}
