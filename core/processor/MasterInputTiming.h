#pragma once

/** The master input's length and loop points, in seconds, as the saved state keeps them.

    Always written and read as one value, so that a state save taken while a panel changes the
    loop never pairs one change's start with another's end. */
struct MasterInputTiming
{
    double lengthSeconds = 0.0;
    double loopStartSeconds = 0.0;
    double loopEndSeconds = 0.0;
};
