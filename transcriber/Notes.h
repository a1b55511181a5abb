#pragma once

#include <vector>

/** Note records of a transcription pass. */
struct Notes
{
    /** One transcribed note. */
    struct Event
    {
        double startTime = 0.0;
        double endTime = 0.0;
        int startFrame = 0;
        int endFrame = 0;
        int pitch = 0;
        double amplitude = 0.0;
        std::vector<int> bends;
    };
};
