#pragma once

/** Where the results count lives: the integer "generationCount" of the settings group "ui". */
class GenerationCountStore
{
public:
    /** Stores `count` (creating "ui" when missing; a "ui" that is not an object is left alone)
        and saves the settings file. */
    static void store (int count);

    /** The stored count limited to 1..8, 1 when none is stored. */
    static int restore();
};
