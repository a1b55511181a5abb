/*
 * Checks what the panel sends when Generate is pressed and how its button and count selector
 * behave around that. The request tests install a take, replace the controller's sender with
 * HeldRequests, set values in the card rows and press the button, then inspect the recorded ids
 * and parameters. Since a held request is answered only when the test calls its completion, the
 * state while generating can be examined at leisure. The count tests instead go through the
 * settings store, which has to be filled before a panel is opened or reopened.
 */
#include "AlgorithmPanelTestSupport.h"
#include "helpers/MidiFixtures.h"
#include "ui/UiTestSupport.h"
#include "ui/algorithms/AlgorithmGenerateController.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// Holds all nine card ids, so a test can switch on the whole grid; a new card has to be added here
// and in the expected caption.
const juce::StringArray gridOrder { "chordmelodyshuffle", "melodyvariationmarkov", "melodyvariationy", "acidbass", "chord2melody",
                                    "chordgen", "bassfromchord", "motifextractor", "shrinkexpand" };

// Reads the saved value and not the selector's, so a test can tell a corrected display from a
// corrected setting.
juce::var storedCount()
{
    return savedSetting ("ui", "generationCount");
}

/** Requests that stay open until the test answers them. */
struct HeldRequests
{
    // The ids are copied, but a var holding an object shares that object, so params shows later
    // changes made to it by the sender's caller.
    struct Request
    {
        juce::StringArray ids;
        juce::var params;
        GenerateRequestDispatcher::Completion onDone;
    };

    // The returned function captures this object's address, so the object must stay in place for
    // as long as requests can be sent. The MIDI input is dropped, as no test here looks at it.
    GenerateRequestDispatcher::RequestSender sender()
    {
        return [this] (const juce::MidiBuffer&, const juce::StringArray& ids, const juce::var& params, GenerateRequestDispatcher::Completion done)
        { requests.push_back ({ ids, params, std::move (done) }); };
    }

    std::vector<Request> requests;
};

/** A take in the processor and the same phrase in the master input roll. */
void giveTake (PanelFixture& fixture, PianoRoll& roll)
{
    // Four notes of half a beat, the last one ending on beat 2. makeBuffer uses its default tempo
    // and rate here, which have to agree with the 120 and 44100 passed on below.
    const auto phrase = makeBuffer ({ { 60, 0.0, 0.5 }, { 64, 0.5, 0.5 }, { 67, 1.0, 0.5 }, { 72, 1.5, 0.5 } });
    fixture.processor.installMasterTake (phrase, 120.0);
    roll.setMidiData (phrase, 44100.0, 2.0, 120.0);
    fixture.panel->setInputPianoRoll (&roll);
}
} // namespace

TEST (AlgorithmPanelRequests, TheGenerateButtonCountsTheCardsThatAreOn)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    fixture.clickCard ("acidbass");
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generate");
    fixture.clickCard ("chordgen");
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generate (2)");
    // A click on a card that is already on would switch it off, so the two cards clicked above are
    // skipped.
    for (const auto& id : gridOrder)
        if (! panel.getCard (id)->isSelected)
            fixture.clickCard (id);
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generate (9)");

    panel.clearSelections();
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generate");
}

TEST (AlgorithmPanelRequests, AStoredCountIsLimitedAndWrittenBack)
{
    // The first value comes from a hand-edited file, the others through the in-memory store that
    // the next window reads.
    writeSettingsFile (R"({ "ui": { "generationCount": 12 } })");
    PanelFixture fixture;
    EXPECT_EQ (fixture.panel->getCountSelector().getSelectedCount(), 8);
    // The limited value must also replace the 12 in the store, or the next window would read the
    // bad number again.
    EXPECT_EQ (storedCount(), juce::var (8));

    setSetting ("ui", "generationCount", 0);
    fixture.reopen();
    EXPECT_EQ (fixture.panel->getCountSelector().getSelectedCount(), 1);
    EXPECT_EQ (storedCount(), juce::var (1));

    setSetting ("ui", "generationCount", 5);
    fixture.reopen();
    EXPECT_EQ (fixture.panel->getCountSelector().getSelectedCount(), 5);
    // Chips are indexed from zero, so index 4 stands for a count of 5.
    EXPECT_TRUE (fixture.panel->getCountSelector().chips[4]->isSelected);
}

TEST (AlgorithmPanelRequests, AFirstStartCreatesTheUiGroupWithCountOne)
{
    // Valid settings without a "ui" group, so both the group and the count have to be created.
    writeSettingsFile ("{}");
    PanelFixture fixture;
    EXPECT_EQ (fixture.panel->getCountSelector().getSelectedCount(), 1);
    EXPECT_EQ (storedCount(), juce::var (1));

    clickAt (*fixture.panel->getCountSelector().chips[4], { 5, 5 });
    EXPECT_EQ (storedCount(), juce::var (5));
    EXPECT_EQ (fixture.panel->getCountSelector().getSelectedCount(), 5);
}

TEST (AlgorithmPanelRequests, GenerateSendsTheEditorsValuesAndHoldsTheButtonUntilTheClickCompletes)
{
    PanelFixture fixture;
    PianoRoll roll;
    giveTake (fixture, roll);
    auto& panel = *fixture.panel;
    HeldRequests held;
    // The sender has to be replaced before the click, since the click sends at once.
    panel.getGenerateController().setRequestSender (held.sender());

    fixture.clickCard ("motifextractor");
    fixture.clickCard ("acidbass");
    // The two sliders are crossed on purpose: the maximum is set to 5 and the minimum to 7. The
    // request below must carry them in ascending order, 5 as the minimum and 7 as the maximum.
    fixture.row ("motifextractor", "maxLength").slider->setValue (5.0, juce::sendNotificationSync);
    fixture.row ("motifextractor", "minLength").slider->setValue (7.0, juce::sendNotificationSync);
    fixture.row ("acidbass", "accentPattern").list->setSelectedId (3, juce::sendNotificationSync);
    clickAt (*fixture.row ("acidbass", "accentPattern").varySwitch, { 5, 5 });  // off: no card varies

    panel.getGenerateButton()->onClick();
    // No message loop has run since the click, so the request must go out before onClick returns.
    // The assertion also guards the front() call below.
    ASSERT_EQ (held.requests.size(), 1u);
    EXPECT_FALSE (panel.getGenerateButton()->isEnabled());
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generating...");

    const auto& request = held.requests.front();
    // The cards were clicked in the opposite order, so the ids do not follow the clicks.
    EXPECT_EQ (request.ids, (juce::StringArray { "acidbass", "motifextractor" }));
    // The list's entry travels as its text, not as the id 3 chosen above.
    EXPECT_EQ (request.params["accentPattern"], juce::var ("Four-on-Floor"));
    EXPECT_EQ (request.params["minMotifLength"], juce::var ("5"));
    EXPECT_EQ (request.params["maxMotifLength"], juce::var ("7"));
    // This value was never touched by the test; it goes out with two decimals.
    EXPECT_EQ (request.params["noteDensity"], juce::var ("0.50"));
    EXPECT_EQ (request.params["variationCount"], juce::var (1));

    // A card switched on while the click runs leaves the running caption alone.
    fixture.clickCard ("chordgen");
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generating...");

    held.requests.front().onDone ({ makeTestGeneration ("result") });
    // The button comes back through the message loop. A timeout is not checked here but fails the
    // next expectation.
    runMessageLoopUntil ([&] { return panel.getGenerateButton()->isEnabled(); });
    EXPECT_TRUE (panel.getGenerateButton()->isEnabled());
    // The third card is the one switched on during the run; its count appears only now.
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generate (3)");
    EXPECT_EQ (fixture.processor.getGenerationManager().getNumGenerations(), 1);
}

TEST (AlgorithmPanelRequests, TheChordToMelodyRangeGoesOutAsIntegers)
{
    PanelFixture fixture;
    PianoRoll roll;
    giveTake (fixture, roll);
    HeldRequests held;
    fixture.panel->getGenerateController().setRequestSender (held.sender());

    fixture.clickCard ("chord2melody");
    fixture.panel->getRows ("chord2melody").back()->applyNoteRange (40, 70, 4);
    fixture.panel->getGenerateButton()->onClick();

    ASSERT_FALSE (held.requests.empty());
    // The Vary switches are left as they are, so the number of requests is not fixed and each one
    // is checked. The assertion above keeps an empty list from passing unnoticed.
    for (const auto& request : held.requests)
    {
        EXPECT_EQ (request.ids, juce::StringArray { "chord2melody" });
        // The casts below would also accept the text "40", so the type needs a check of its own.
        EXPECT_TRUE (request.params["lowNote"].isInt());
        EXPECT_EQ ((int) request.params["lowNote"], 40);
        EXPECT_EQ ((int) request.params["highNote"], 70);
        // The row's preset choice must stay out of the request; only the two notes describe the
        // range.
        EXPECT_FALSE (request.params.hasProperty ("noteRangePreset"));
    }
}
