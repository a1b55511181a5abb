#pragma once

/** Where the recorder stands; stored as int (the processor keeps the last state in an atomic int). */
enum class RecordState : int
{
    Idle = 0,      ///< no recording has run yet and no take was set
    Recording = 1, ///< a recording runs; the audio block appends to the take
    Stopped = 2    ///< a recording ended, or a take was set or restored; the take is valid
};
