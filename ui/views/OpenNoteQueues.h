#pragma once

#include <array>
#include <cstddef>
#include <vector>

/** The notes that are still sounding while a MIDI stream is read: one first-in-first-out queue
    per channel and pitch, so a note-off ends the oldest note of its key. Every operation costs
    constant time, so reading a phrase stays linear in its events. */
class OpenNoteQueues
{
public:
    struct OpenNote
    {
        int channel = 1;    ///< 1 to 16
        int pitch = 0;      ///< 0 to 127
        double start = 0.0; ///< in the caller's unit (seconds, ticks)
        int velocity = 0;   ///< 1 to 127
    };

    OpenNoteQueues();

    /** Forgets every open note. */
    void clear();

    /** Opens a note; `channel` is 1 to 16 and `pitch` 0 to 127 (others are ignored). */
    void open (int channel, int pitch, double start, int velocity);

    /** Takes the oldest open note of the key into `note`; false when none is open. */
    bool closeOldest (int channel, int pitch, OpenNote& note);

    /** Visits the notes still open: channel by channel (1 to 16), pitch by pitch (0 to 127),
        oldest first. */
    template <typename Visitor> void forEachStillOpen (Visitor&& visit) const
    {
        for (int key = 0; key < numKeys; ++key)
            for (int at = heads[(std::size_t) key]; at >= 0; at = pool[(std::size_t) at].next)
                visit (pool[(std::size_t) at].note);
    }

private:
    static constexpr int numKeys = 16 * 128;

    struct Slot
    {
        OpenNote note;
        int next = -1;
    };

    static int keyOf (int channel, int pitch) noexcept;

    std::vector<Slot> pool; // slots are only reused after clear()
    std::array<int, numKeys> heads;
    std::array<int, numKeys> tails;
};
