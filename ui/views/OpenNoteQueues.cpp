/*
 * Keeps one linked list per channel and pitch inside a single vector: heads and tails hold slot
 * indexes, -1 for an empty list, and next leads to the following note of the same key.
 */
#include "ui/views/OpenNoteQueues.h"

OpenNoteQueues::OpenNoteQueues()
{
    clear();
}

void OpenNoteQueues::clear()
{
    pool.clear();
    heads.fill (-1);
    tails.fill (-1);
}

int OpenNoteQueues::keyOf (int channel, int pitch) noexcept
{
    if (channel < 1 || channel > 16 || pitch < 0 || pitch > 127)
        return -1;

    // Channel 2, pitch 60 gives 188; valid keys run from 0 to 2047.
    return (channel - 1) * 128 + pitch;
}

void OpenNoteQueues::open (int channel, int pitch, double start, int velocity)
{
    const auto key = keyOf (channel, pitch);
    if (key < 0)
        return;

    const auto index = (int) pool.size();
    pool.push_back ({ { channel, pitch, start, velocity }, -1 });

    if (tails[(std::size_t) key] >= 0)
        pool[(std::size_t) tails[(std::size_t) key]].next = index;
    else
        heads[(std::size_t) key] = index;

    tails[(std::size_t) key] = index;
}

bool OpenNoteQueues::closeOldest (int channel, int pitch, OpenNote& note)
{
    const auto key = keyOf (channel, pitch);
    if (key < 0 || heads[(std::size_t) key] < 0)
        return false;

    const auto index = heads[(std::size_t) key];
    note = pool[(std::size_t) index].note;
    heads[(std::size_t) key] = pool[(std::size_t) index].next;

    // Without this reset, open would append to the closed slot and leave the head at -1, so the
    // new note could never be found.
    if (heads[(std::size_t) key] < 0)
        tails[(std::size_t) key] = -1;

    return true;
}
