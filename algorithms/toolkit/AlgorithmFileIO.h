#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reading the input file and writing the result files of every algorithm.

    Each algorithm reads one standard MIDI file and writes new ones; doing both in one place keeps
    their failure texts and their guards the same. Every algorithm, those still to come included,
    reads its input through read(): that is where an input too long to work on is refused, so an
    algorithm whose cost grows with the phrase's length stays bounded without a guard of its own.
    An algorithm that takes times from elsewhere (chord spans in its parameters) keeps them within
    the same span with exceedsInputSpan(). */
class AlgorithmFileIO
{
public:
    AlgorithmFileIO() = delete;

    /** The resolution used when a file's own cannot be worked with. */
    static constexpr int fallbackTicksPerQuarter = 480;

    /** The smallest resolution with a non-zero sixteenth step, which every style steps by. */
    static constexpr int minimumTicksPerQuarter = 4;

    /** The longest input an algorithm works on, in four-beat bars: far beyond any phrase a user
        records or drops (an hour at 120 BPM is 1800 bars of which nobody asks a bass line), yet
        small enough that no algorithm runs for seconds or allocates gigabytes on it. */
    static constexpr int maximumInputBars = 4096;

    /** The failed result's message for an input longer than maximumInputBars:
        "Input too long: more than 4096 bars". */
    static juce::String inputTooLongMessage();

    /** True when `ticks` at `ticksPerQuarter` lies beyond maximumInputBars. */
    static bool exceedsInputSpan (double ticks, int ticksPerQuarter) noexcept;

    /** An input file as the algorithms work on it. */
    struct Input
    {
        juce::MidiFile midi; ///< the tracks, timed in ticks at ticksPerQuarter
        int ticksPerQuarter = fallbackTicksPerQuarter;
        juce::String error; ///< empty when the file was read

        bool wasRead() const noexcept { return error.isEmpty(); }
    };

    /** Reads `file` without adding matching note-offs. A file that cannot be opened gives the
        error "Failed to open source file", one that is not MIDI "Failed to parse MIDI file".

        A resolution below four ticks per quarter note would make the sixteenth step zero: such
        a file is rescaled to 480 ticks per quarter note, keeping its timing. A timecode-based
        file (non-positive time format) has no quarter notes at all; its ticks are read as 480 per
        quarter note. Either way `midi` then carries 480 as its time format.

        An input with any event later than maximumInputBars gives inputTooLongMessage().

        While an AlgorithmInputCache lives on this thread, a file with the bytes of the one read
        last is not parsed again. */
    static Input read (const juce::File& file);

    /** What read() makes of the bytes of `stream`, the opening aside. */
    static Input parse (juce::InputStream& stream);

    /** The most bytes of a file read() takes, as many as juce::MidiFile::readFrom takes. */
    static constexpr size_t largestFileBytes = 200 * 1024 * 1024;

    /** An empty output file with the time format of `input`. */
    static juce::MidiFile makeOutput (const Input& input);

    /** Writes `midi` (format 1) into `target`, replacing whatever the file held, as a transient
        file: whole, through a rename, without waiting for the disk (results are read back at
        once). Returns an empty text on success, `openFailureMessage` when no file can be written
        there, and "Failed to write MIDI file" when writing fails. A failed write never leaves a
        partial file: the target keeps what it held, and an empty claim on its name (see
        BaseAlgorithm::createOutputFile) is removed, so no result ever points at it. */
    static juce::String write (const juce::MidiFile& midi, const juce::File& target, const juce::String& openFailureMessage);
};
