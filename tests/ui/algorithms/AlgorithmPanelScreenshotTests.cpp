#include "AlgorithmPanelTestSupport.h"
#include "helpers/MidiFixtures.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/PluginEditor.h"
#include "ui/algorithms/AlgorithmGenerateController.h"
#include "ui/master/LeftPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
/** Writes the image as `<name>.png` into the screenshot folder. */
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

juce::Image shoot (juce::Component& panel, const juce::String& name)
{
    auto image = render (panel);
    save (image, name);
    return image;
}

bool isOrange (juce::Colour colour)
{
    return colour.getRed() > 200 && colour.getGreen() > 100 && colour.getGreen() < 170 && colour.getBlue() < 60;
}

/** A point on a card's left border, in panel coordinates. */
juce::Point<int> borderOf (AlgorithmPanel& panel, const juce::String& cardId)
{
    auto* card = panel.getCard (cardId);
    return panel.getLocalPoint (card, juce::Point<int> (1, card->getHeight() / 2));
}

struct CardShot
{
    const char* id;
    const char* name;
};

const CardShot cardShots[] {
    { "chordmelodyshuffle", "shuffle" }, { "melodyvariationmarkov", "markov" }, { "melodyvariationy", "variation-y" },
    { "acidbass", "acid" },              { "chord2melody", "chord2melody" },    { "chordgen", "chords" },
    { "bassfromchord", "bass" },         { "motifextractor", "motif" },         { "shrinkexpand", "time-stretch" },
};
} // namespace

TEST (AlgorithmPanelScreenshots, NoCardSelected)
{
    PanelFixture fixture;
    const auto image = shoot (*fixture.panel, "AlgorithmPanel-no-card");

    EXPECT_EQ (image.getWidth(), 420);
    EXPECT_EQ (image.getHeight(), 402);
    // The empty section shows the panel's own background.
    EXPECT_EQ (argbAt (image, 300, 260), 0xff232323u);
    EXPECT_FALSE (isOrange (image.getPixelAt (borderOf (*fixture.panel, "acidbass").x, borderOf (*fixture.panel, "acidbass").y)));
}

TEST (AlgorithmPanelScreenshots, EachCardSelectedWithItsEditors)
{
    for (const auto& shot : cardShots)
    {
        PanelFixture fixture;
        fixture.clickCard (shot.id);
        ASSERT_EQ (fixture.panel->getEditingAlgorithmId(), shot.id);

        const auto image = shoot (*fixture.panel, juce::String ("AlgorithmPanel-") + shot.name + "-card-selected");
        EXPECT_EQ (image.getWidth(), 420);
        const auto border = borderOf (*fixture.panel, shot.id);
        EXPECT_TRUE (isOrange (image.getPixelAt (border.x, border.y))) << shot.id;

        // A Vary switch that starts on is drawn orange at its left end.
        for (const auto& row : fixture.panel->getRows (shot.id))
        {
            if (row->varySwitch == nullptr || ! row->varySwitch->getOn())
                continue;
            const auto at = fixture.panel->getLocalPoint (row->varySwitch.get(), juce::Point<int> (8, 12));
            EXPECT_TRUE (isOrange (image.getPixelAt (at.x, at.y))) << shot.id << " " << row->spec.label;
        }
    }
}

TEST (AlgorithmPanelScreenshots, TheCountSelectorAtOneAndEight)
{
    for (auto count : { 1, 8 })
    {
        PanelFixture fixture;
        fixture.clickCard ("acidbass");
        clickAt (*fixture.panel->getCountSelector().chips[(size_t) count - 1], { 5, 5 });
        ASSERT_EQ (fixture.panel->getCountSelector().getSelectedCount(), count);

        const auto image = shoot (*fixture.panel, "AlgorithmPanel-count-" + juce::String (count));
        auto& chip = *fixture.panel->getCountSelector().chips[(size_t) count - 1];
        const auto at = fixture.panel->getLocalPoint (&chip, juce::Point<int> (3, 12));
        EXPECT_EQ (image.getPixelAt (at.x, at.y).getARGB(), 0xff3d85c6u) << count;
    }
}

TEST (AlgorithmPanelScreenshots, ARunningRequest)
{
    PanelFixture fixture;
    PianoRoll roll;
    const auto phrase = makeBuffer ({ { 60, 0.0, 0.5 }, { 64, 0.5, 0.5 }, { 67, 1.0, 0.5 } });
    fixture.processor.installMasterTake (phrase, 120.0);
    roll.setMidiData (phrase, 44100.0, 2.0, 120.0);
    fixture.panel->setInputPianoRoll (&roll);

    std::vector<GenerateRequestDispatcher::Completion> held;
    fixture.panel->getGenerateController().setRequestSender (
        [&held] (const juce::MidiBuffer&, const juce::StringArray&, const juce::var&, GenerateRequestDispatcher::Completion done)
        { held.push_back (std::move (done)); });

    fixture.clickCard ("bassfromchord");
    fixture.clickCard ("acidbass");
    fixture.panel->getGenerateButton()->onClick();
    ASSERT_FALSE (held.empty());
    ASSERT_EQ (fixture.panel->getGenerateButton()->getText(), "Generating...");

    const auto image = shoot (*fixture.panel, "AlgorithmPanel-request-running");
    EXPECT_FALSE (fixture.panel->getGenerateButton()->isEnabled());
    EXPECT_EQ (image.getWidth(), 420);

    juce::StringArray alerts;
    fixture.panel->getGenerateController().setAlertPresenter ([&alerts] (const juce::String& title, const juce::String&) { alerts.add (title); });
    for (auto& done : held)
        done ({ makeTestGeneration ("result") });
    runMessageLoopUntil ([&] { return fixture.panel->getGenerateButton()->isEnabled(); });
    EXPECT_TRUE (fixture.panel->getGenerateButton()->isEnabled());
    EXPECT_TRUE (alerts.isEmpty());
}

TEST (AlgorithmPanelScreenshots, TheNoteRangePickerOverTheWindow)
{
    PanelFixture fixture;
    Window window (*fixture.panel);
    window.setSize (440, 500);
    fixture.panel->showParametersForAlgorithm ("chord2melody");
    fixture.panel->getRows ("chord2melody").back()->rangeButton->triggerClick();
    runMessageLoopUntil ([&] { return fixture.panel->getNoteRangeOverlay() != nullptr; });
    ASSERT_NE (fixture.panel->getNoteRangeOverlay(), nullptr);

    const auto image = shoot (window, "AlgorithmPanel-note-range-picker");
    EXPECT_EQ (image.getWidth(), 440);
    EXPECT_EQ (fixture.panel->getNoteRangeOverlay()->getBounds(), window.getLocalBounds());
}

TEST (AlgorithmPanelScreenshots, TheProTabInTheEditor)
{
    OrvantisAudioProcessor processor;
    auto editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
    auto& master = editor->getLeftPanel();
    master.getTabs().setCurrentTabIndex (LeftPanel::proTabIndex);
    auto& pro = *master.getAlgorithmPanel();
    clickAt (*pro.getCard ("acidbass"), { 10, 50 });
    clickAt (*pro.getCard ("chordgen"), { 10, 50 });

    const auto image = render (*editor);
    save (image, "Editor-pro-tab-two-cards");
    EXPECT_TRUE (pro.isVisible());
    EXPECT_EQ (master.getTabs().getCurrentTabIndex(), (int) LeftPanel::proTabIndex);
    EXPECT_EQ (pro.getHeight(), 402);
    EXPECT_EQ (pro.getGenerateButton()->getText(), "Generate (2)");
}
