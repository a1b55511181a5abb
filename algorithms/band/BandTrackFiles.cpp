/*
 * Gathers notes from a parsed MIDI file, orders and measures them, and writes a finished pattern
 * as a one-track result file. The functions keep no state; notes come out in track order, so a
 * caller that needs them by time runs sortByStart.
 */
#include "algorithms/band/BandTrackFiles.h"

#include "algorithms/toolkit/MidiConverter.h"

#include <algorithm>

std::vector<MidiAlgorithms::NoteEvent> BandTrackFiles::notesOfAllTracks (const juce::MidiFile& midi, int ticksPerQuarter)
{
    std::vector<MidiAlgorithms::NoteEvent> notes;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* track = midi.getTrack (t);

        if (track != nullptr && track->getNumEvents() > 0)
        {
            const auto pattern = MidiAlgorithms::MidiConverter::fromJuce (*track, ticksPerQuarter);
            notes.insert (notes.end(), pattern.notes.begin(), pattern.notes.end());
        }
    }

    return notes;
}

void BandTrackFiles::sortByStart (std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    // A stable sort keeps notes of one tick in their earlier order, which std::sort would not
    // promise.
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startTick < b.startTick; });
}

juce::int64 BandTrackFiles::latestNoteEnd (const std::vector<MidiAlgorithms::NoteEvent>& notes)
{
    juce::int64 end = 0;

    // Widening startTick first makes the sum 64-bit. Notes 0 + 960 and 480 + 240 give 960, though
    // the second starts later.
    for (const auto& note : notes)
        end = juce::jmax (end, (juce::int64) note.startTick + note.durationTicks);

    return end;
}

bool BandTrackFiles::writePattern (const MidiAlgorithms::MidiPattern& pattern,
                                   const AlgorithmFileIO::Input& input,
                                   const juce::File& inputFile,
                                   const juce::File& outputDir,
                                   const juce::String& fileTag,
                                   const juce::String& suffix,
                                   BaseAlgorithm::Result& result)
{
    auto output = AlgorithmFileIO::makeOutput (input);
    output.addTrack (MidiAlgorithms::MidiConverter::toJuce (pattern));

    const auto file = BaseAlgorithm::createOutputFile (outputDir, inputFile.getFileName(), fileTag, suffix);
    // An empty message means success, so this also clears an older error in the result; path and
    // flag are set only after it.
    result.errorMessage = AlgorithmFileIO::write (output, file, "Failed to create output file");

    if (result.errorMessage.isNotEmpty())
        return false;

    result.outputFile = file.getFullPathName();
    result.success = true;
    return true;
}
