#pragma once

#include "ui/EditorMainLoop.h"

class ChipSelector;
class QuickshotPanel;

namespace orvantis::test
{
/** Removes the Easy tab's stored choices from the settings' memory. */
void forgetEasyChoices();

/** Clicks the chip at `index` as the mouse would. */
void clickChip (ChipSelector& chips, int index);

/** The editor's main loop with the Easy tab shown and its alerts collected. */
struct EasyTabMainLoop : EditorMainLoop
{
    /** The tab starts from a fresh installation's choices unless `keepStoredChoices` (a reload). */
    explicit EasyTabMainLoop (bool keepStoredChoices = false);

    QuickshotPanel& easy();

    /** Auto-record on, the host plays two bars with `notes` on its MIDI input, then stops; the
        take shows in the master input. */
    void recordFromHostMidi (const std::vector<FixtureNote>& notes);

    void clickAction (int index);

    /** Presses the tab's Generate and waits for its completion. */
    void generate();
};
} // namespace orvantis::test
