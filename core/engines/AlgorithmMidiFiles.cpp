#include "core/engines/AlgorithmMidiFiles.h"

#include "settings/OVLogger.h"
#include "core/engines/MidiBufferAppender.h"
#include "core/engines/TimingLimits.h"
#include "algorithms/toolkit/MidiByteRules.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
constexpr double defaultTempo = 120.0;
constexpr double defaultSampleRate = 44100.0;
constexpr int nameAttempts = 8;
constexpr int numChannels = 16;
constexpr int numNotes = 128;

/** Only complete note messages are written or loaded: a data byte of 0x80 or more would index
    past the note tables of every reader after us. */
bool isNoteMessage (const juce::uint8* data, int numBytes) noexcept
{
    return MidiByteRules::isWellFormedNote (data, numBytes);
}

/** A tempo outside every host's range counts as none, like one of 0 or less. */
double inputTempo (const AlgorithmMidiFiles::Timing& timing) noexcept
{
    return TimingLimits::tempoOr (timing.recordingTempo, TimingLimits::tempoOr (timing.hostTempo, defaultTempo));
}

juce::String randomHexDigits (juce::Random& random)
{
    juce::String digits;
    for (int i = 0; i < 8; ++i)
        digits << juce::String::toHexString (random.nextInt (16));
    return digits;
}

/** Creates the file empty, only when nothing exists under its name. */
bool createExclusively (const juce::File& file)
{
    if (auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wbx"))
    {
        std::fclose (handle);
        return true;
    }
    return false;
}

/** A fresh, exclusively created input file in the private folder; an invalid file when none. */
juce::File claimInputFile (const juce::File& folder)
{
    juce::Random random;
    random.setSeedRandomly();

    for (int attempt = 0; attempt < nameAttempts; ++attempt)
    {
        const auto name = "orvantis_input_" + juce::String (juce::Time::currentTimeMillis()) + "_" + randomHexDigits (random) + ".mid";
        const auto file = folder.getChildFile (name);
        OVLogger::getInstance()->logDebug ("createTempMidiFile: Generated unique filename: " + name);

        if (createExclusively (file))
            return file;

        if (errno != EEXIST)
        {
            OVLogger::getInstance()->logDebug ("  ERROR: Failed to open file for writing: " + file.getFullPathName());
            return {};
        }
    }

    return {};
}

juce::String formatTempo (double tempo)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", tempo);
    return text;
}

int toSamplePosition (double samples) noexcept
{
    constexpr auto largest = (double) std::numeric_limits<int>::max();
    return (int) juce::jlimit (-largest, largest, samples);
}

/** A note message of a result file and the sample it falls on. */
struct TimedNote
{
    int position = 0;
    const juce::MidiMessage* message = nullptr;
};

/** The note messages of every track of `midiFile` in the buffer's order: by sample position, and
    simultaneous ones in track order, then in their track's order. That is the order a sorted
    insertion of each message, track after track, gives; one stable sort makes it in n log n
    where the insertions cost n squared as soon as two tracks overlap in time. */
std::vector<TimedNote> notesInTimeOrder (const juce::MidiFile& midiFile, double samplesPerTick)
{
    std::vector<TimedNote> notes;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (isNoteMessage (holder->message.getRawData(), holder->message.getRawDataSize()))
                notes.push_back ({ toSamplePosition (std::trunc (samplesPerTick * holder->message.getTimeStamp())), &holder->message });

    std::stable_sort (notes.begin(), notes.end(), [] (const TimedNote& a, const TimedNote& b) { return a.position < b.position; });
    return notes;
}

/** The latest time stamp of any message of `midiFile`, in ticks (0 for none). */
double largestTickOf (const juce::MidiFile& midiFile)
{
    double largest = 0.0;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            largest = std::max (largest, holder->message.getTimeStamp());

    return largest;
}
} // namespace

//==============================================================================
juce::MidiFile AlgorithmMidiFiles::buildInputFile (const juce::MidiBuffer& midi, double loopSeconds, const Timing& timing)
{
    const auto tempo = inputTempo (timing);
    const auto rate = TimingLimits::sampleRateOr (timing.sampleRate, defaultSampleRate);
    const auto ticksPerSample = tempo / 60.0 * ticksPerQuarterNote / rate;
    // Beyond the longest phrase a tick count would overflow JUCE's file writer; such events
    // (and such a loop) are dropped rather than written wrapped.
    const auto lastWritableSample = TimingLimits::maximumPhraseSeconds * rate;

    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / tempo)), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::endOfTrack(), 0.0);

    juce::MidiMessageSequence noteTrack;
    double lastTick = 0.0;

    for (const auto metadata : midi)
    {
        if (metadata.samplePosition > lastWritableSample)
            continue;

        const auto tick = metadata.samplePosition * ticksPerSample;
        lastTick = std::max (lastTick, tick);

        if (isNoteMessage (metadata.data, metadata.numBytes))
            noteTrack.addEvent (juce::MidiMessage (metadata.data, metadata.numBytes, tick));
    }

    noteTrack.updateMatchedPairs();

    const auto loopLength = TimingLimits::phraseSecondsOrZero (loopSeconds);
    const auto loopTick = loopLength > 0.0 ? loopLength * tempo / 60.0 * ticksPerQuarterNote : 0.0;
    noteTrack.addEvent (juce::MidiMessage::endOfTrack(), std::max (loopTick, lastTick));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (tempoTrack);
    file.addTrack (noteTrack);
    return file;
}

juce::String AlgorithmMidiFiles::createTempMidiFile (const juce::MidiBuffer& midi, double loopSeconds, const Timing& timing)
{
    const auto folder = orvantis::platform::getPrivateTemporaryFolder (inputFolderName);
    if (folder == juce::File())
    {
        OVLogger::getInstance()->logDebug ("  ERROR: Failed to open file for writing: "
                        + juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (inputFolderName).getFullPathName());
        return {};
    }

    const auto file = claimInputFile (folder);
    if (file == juce::File())
        return {};

    const auto midiFile = buildInputFile (midi, loopSeconds, timing);

    // The input is read back at once and removed after the request: it is written whole but
    // never waits for the disk.
    juce::MemoryOutputStream rendered;
    const auto outcome = midiFile.writeTo (rendered, 1)
                             ? orvantis::writeTransientFile (file, rendered.getData(), rendered.getDataSize())
                             : orvantis::TransientWrite::notWritten;

    if (outcome != orvantis::TransientWrite::written)
    {
        OVLogger::getInstance()->logDebug (outcome == orvantis::TransientWrite::notOpened
                                               ? "  ERROR: Failed to open file for writing: " + file.getFullPathName()
                                               : juce::String ("  ERROR: Failed to write MIDI data to file"));
        file.deleteFile(); // the empty claim on the name
        return {};
    }

    if (file.existsAsFile() && file.getSize() > 0)
    {
        OVLogger::getInstance()->logInfo ("Temp MIDI written: " + juce::String (file.getSize()) + " bytes");
        return file.getFullPathName();
    }

    OVLogger::getInstance()->logDebug ("  ERROR: File not created or empty: " + file.getFullPathName());
    return {};
}

//==============================================================================
AlgorithmMidiFiles::LoadResult AlgorithmMidiFiles::loadMidiFile (const juce::String& filePath, double bpm, double sampleRate)
{
    LoadResult result;
    const auto file = juce::File::isAbsolutePath (filePath) ? juce::File (filePath) : juce::File();

    if (! file.existsAsFile())
    {
        result.error = "result file not found: " + filePath;
        return result;
    }

    if (file.getSize() == 0)
    {
        result.error = "result file is empty: " + filePath;
        return result;
    }

    juce::MidiFile midiFile;
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
        {
            result.error = "result file cannot be opened: " + filePath;
            return result;
        }

        if (! midiFile.readFrom (in, false))
        {
            result.error = "result file is not a standard MIDI file: " + filePath;
            return result;
        }
    }

    const auto ppq = (int) (short) midiFile.getTimeFormat();
    if (ppq <= 0)
    {
        // SMPTE time codes (negative) or a zero division give no tick length to convert with.
        result.error = "result file is not timed in ticks per quarter note (time format " + juce::String (ppq) + "): " + filePath;
        return result;
    }

    const auto tempo = TimingLimits::tempoOr (bpm, defaultTempo);
    const auto rate = TimingLimits::sampleRateOr (sampleRate, defaultSampleRate);
    const auto samplesPerTick = 60.0 / tempo * rate / ppq;

    int notes = 0;
    const auto timedNotes = notesInTimeOrder (midiFile, samplesPerTick);
    MidiBufferAppender out (result.midi, 0);

    for (const auto& note : timedNotes)
    {
        out.add (*note.message, note.position);

        if (note.message->isNoteOn (false))
            ++notes;
    }

    const auto smallest = timedNotes.empty() ? 0 : timedNotes.front().position;
    auto largest = timedNotes.empty() ? 0 : timedNotes.back().position;
    const auto largestTick = largestTickOf (midiFile);

    if (largestTick > 0.0)
        largest = std::max (largest, toSamplePosition (std::trunc (samplesPerTick * largestTick)));

    OVLogger::getInstance()->logInfo ("loadMidiFileToBuffer: ppq=" + juce::String (ppq) + " tempo=" + formatTempo (tempo) + " notes=" + juce::String (notes)
                   + " duration=" + juce::String ((double) (largest - smallest) / rate, 2) + "s");

    result.ok = true;
    return result;
}

juce::MidiBuffer AlgorithmMidiFiles::loadMidiFileToBuffer (const juce::String& filePath, double bpm, double sampleRate)
{
    return loadMidiFile (filePath, bpm, sampleRate).midi;
}

//==============================================================================
juce::MidiBuffer AlgorithmMidiFiles::trimMidiBufferToDuration (const juce::MidiBuffer& buffer, int maxSamples)
{
    if (maxSamples < 1)
        return buffer;

    juce::MidiBuffer result;
    if (buffer.isEmpty())
        return result;

    MidiBufferAppender out (result, 0);
    int held[numChannels][numNotes] {};

    for (const auto metadata : buffer)
    {
        const auto* data = metadata.data;
        const auto position = metadata.samplePosition;
        const auto kind = metadata.numBytes >= 3 ? (data[0] & 0xf0) : 0;

        if (kind == 0x90 || kind == 0x80)
        {
            const auto channel = data[0] & 0x0f;
            const auto note = std::min<int> (data[1], 127);
            const bool isOn = kind == 0x90 && data[2] > 0;

            if (isOn)
            {
                if (position < maxSamples)
                {
                    out.add (data, metadata.numBytes, position);
                    ++held[channel][note];
                }
            }
            else if (position <= maxSamples && held[channel][note] > 0)
            {
                out.add (data, metadata.numBytes, position);
                --held[channel][note];
            }

            continue;
        }

        if (position <= maxSamples)
            out.add (data, metadata.numBytes, position);
    }

    for (int channel = 0; channel < numChannels; ++channel)
        for (int note = 0; note < numNotes; ++note)
            for (int i = 0; i < held[channel][note]; ++i)
                out.add (juce::MidiMessage::noteOff (channel + 1, note), maxSamples);

    return result;
}
