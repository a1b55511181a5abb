#include "transcriber/Resampler.h"

#include "transcriber/NoteUtils.h"

Resampler::~Resampler()
{
    // Each channel's interpolator and scratch memory, then the buffer's memory.
    for (auto& channel : channels)
    {
        channel.interpolator.reset();
        channel.scratch.free();
    }
    channels.clear();
    buffer.setSize (0, 0);
}
