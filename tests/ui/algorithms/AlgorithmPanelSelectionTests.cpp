/*
 * Drives a panel through simulated card clicks, button clicks and direct calls, then reads back
 * what is selected, which card is edited and what the header shows. Each test builds its own
 * PanelFixture, so no selection carries over within the panel. Two facts are followed side by
 * side: the set of cards that are on, reported in grid order, and the one card being edited, whose
 * place in that set gives the counter text. Clicks made with triggerClick arrive through the
 * message loop, so those tests run the loop before they check.
 */
#include "AlgorithmPanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The expected order of the cards on screen. The counter, the stepping and the list of selected
// ids are all checked against this order, not the order of the clicks.
const juce::StringArray gridOrder { "chordmelodyshuffle", "melodyvariationmarkov", "melodyvariationy", "acidbass", "chord2melody",
                                    "chordgen", "bassfromchord", "motifextractor", "shrinkexpand" };

// Accepts any of the four hints, since the tests do not fix which one is shown once cards have
// been switched off. The match is on the whole text.
bool isHint (const juce::String& text)
{
    return juce::StringArray { "Pick a card to shape your loop", "Choose your flavor and hit Generate", "Mix and match for unique results",
                               "Each card = a different twist on your recording" }
        .contains (text);
}

// True only when all five header parts are visible and the placeholder is hidden. A false result
// says merely that one of these fails, so a test for the empty state also checks the placeholder
// by itself.
bool headerShown (const AlgorithmPanel& panel)
{
    return panel.getEditingLabel().isVisible() && panel.getEditingNameLabel().isVisible() && panel.getPreviousButton().isVisible()
           && panel.getNextButton().isVisible() && panel.getEditingCounterLabel().isVisible() && ! panel.getPlaceholderLabel().isVisible();
}

// Collects every card marked as edited instead of stopping at the first, so two cards highlighted
// at once would show up as a longer list.
juce::StringArray highlighted (const AlgorithmPanel& panel)
{
    juce::StringArray ids;
    for (const auto& id : gridOrder)
        if (panel.getCard (id)->isEditing)
            ids.add (id);
    return ids;
}
} // namespace

TEST (AlgorithmPanelSelection, StartsWithNoCardAndTheFirstHint)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    EXPECT_TRUE (panel.getSelectedAlgorithmIds().isEmpty());
    EXPECT_TRUE (panel.getEditingAlgorithmId().isEmpty());
    // The opening hint is fixed, unlike the later ones, so its exact text is compared.
    EXPECT_EQ (panel.getPlaceholderLabel().getText(), "Pick a card to shape your loop");
    EXPECT_TRUE (panel.getPlaceholderLabel().isVisible());
    EXPECT_FALSE (panel.getParameterContainer().isVisible());
    EXPECT_FALSE (panel.getEditingLabel().isVisible());
    EXPECT_EQ (panel.getGenerateButton()->getText(), "Generate");
    EXPECT_TRUE (highlighted (panel).isEmpty());
}

TEST (AlgorithmPanelSelection, CardsStandInGridOrderWithTheirNamesAndTooltips)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    const auto cards = panel.getCardContainer().getChildren();
    // Stops the test on a wrong count, since the loop below reads indices 0 to 8.
    ASSERT_EQ (cards.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (dynamic_cast<AlgorithmButton*> (cards[i])->id, gridOrder[i]) << i;

    auto* acid = panel.getCard ("acidbass");
    EXPECT_EQ (acid->shortName, "Acid");
    EXPECT_EQ (acid->fullName, "Acid Pattern Generator");
    EXPECT_EQ (acid->getTooltip(), "Generate 303-style acid basslines");
    EXPECT_EQ (acid->description, "Creates 303-style rolling basslines from your loop.");
    for (const auto& id : gridOrder)
        EXPECT_TRUE (panel.getCard (id)->image.isValid()) << id;
}

TEST (AlgorithmPanelSelection, SwitchingACardOnEditsItAndCountsInGridOrder)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    fixture.clickCard ("chordgen");
    EXPECT_EQ (panel.getEditingAlgorithmId(), "chordgen");
    EXPECT_EQ (panel.getEditingCounterLabel().getText(), "1 / 1");
    // With a single card on there is nowhere to step to, so both arrows are disabled. They come
    // back with the second card.
    EXPECT_FALSE (panel.getPreviousButton().isEnabled());
    EXPECT_FALSE (panel.getNextButton().isEnabled());
    EXPECT_TRUE (headerShown (panel));

    // The acid card stands before the chord card in the grid, so it is first of the two.
    fixture.clickCard ("acidbass");
    EXPECT_EQ (panel.getEditingAlgorithmId(), "acidbass");
    EXPECT_EQ (panel.getEditingNameLabel().getText(), "Acid");
    EXPECT_EQ (panel.getEditingNameLabel().getTooltip(), "Creates 303-style rolling basslines from your loop.");
    EXPECT_EQ (panel.getEditingCounterLabel().getText(), "1 / 2");
    EXPECT_TRUE (panel.getPreviousButton().isEnabled());
    EXPECT_EQ (highlighted (panel), juce::StringArray { "acidbass" });
    // chordgen was clicked first yet is listed second. The parentheses around the list keep the
    // preprocessor from splitting the macro argument at the comma inside the braces.
    EXPECT_EQ (panel.getSelectedAlgorithmIds(), (juce::StringArray { "acidbass", "chordgen" }));
    EXPECT_TRUE (panel.getParameterContainer().isVisible());
}

TEST (AlgorithmPanelSelection, SteppingWrapsThroughTheCardsThatAreOn)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    fixture.clickCard ("chordmelodyshuffle");
    fixture.clickCard ("shrinkexpand");
    ASSERT_EQ (panel.getEditingAlgorithmId(), "shrinkexpand");
    EXPECT_EQ (panel.getEditingCounterLabel().getText(), "2 / 2");

    // triggerClick only posts the click, so the edited card changes once the message loop has run.
    // The card was 2 / 2, so this step wraps to the first.
    panel.getNextButton().triggerClick();
    runMessageLoopUntil ([&] { return panel.getEditingAlgorithmId() == "chordmelodyshuffle"; });
    EXPECT_EQ (panel.getEditingAlgorithmId(), "chordmelodyshuffle");

    panel.navigateEditing (1);
    EXPECT_EQ (panel.getEditingAlgorithmId(), "shrinkexpand");
    panel.navigateEditing (-1);
    EXPECT_EQ (panel.getEditingAlgorithmId(), "chordmelodyshuffle");
    // From the first of two cards a step of -1 wraps to the last: position 1 becomes 2, not 0.
    panel.navigateEditing (-1);
    EXPECT_EQ (panel.getEditingAlgorithmId(), "shrinkexpand");

    // The new card takes the second of three places, between the two already on, and becomes the
    // edited one. One step forward therefore lands on shrinkexpand at 3 / 3.
    fixture.clickCard ("melodyvariationy");
    panel.navigateEditing (1);
    EXPECT_EQ (panel.getEditingAlgorithmId(), "shrinkexpand");
    EXPECT_EQ (panel.getEditingCounterLabel().getText(), "3 / 3");
    EXPECT_EQ (panel.getSelectedAlgorithmIds(), (juce::StringArray { "chordmelodyshuffle", "melodyvariationy", "shrinkexpand" }));
}

TEST (AlgorithmPanelSelection, SteppingWithNoCardOnDoesNothing)
{
    PanelFixture fixture;
    // An empty selection has no position to step from, so the call must leave the edited id empty
    // and the editors hidden.
    fixture.panel->navigateEditing (1);
    EXPECT_TRUE (fixture.panel->getEditingAlgorithmId().isEmpty());
    EXPECT_FALSE (fixture.panel->getParameterContainer().isVisible());
}

TEST (AlgorithmPanelSelection, SwitchingCardsOffMovesEditingToTheFirstCardOn)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    // Clicked out of grid order on purpose: in the grid the markov card comes first, then
    // chordgen, then motifextractor. The last click decides which card is edited, so chordgen is
    // edited from the middle place.
    for (const auto* id : { "motifextractor", "melodyvariationmarkov", "chordgen" })
        fixture.clickCard (id);
    ASSERT_EQ (panel.getEditingAlgorithmId(), "chordgen");

    // Another card going off keeps the edited one and renumbers it.
    fixture.clickCard ("melodyvariationmarkov");
    EXPECT_EQ (panel.getEditingAlgorithmId(), "chordgen");
    EXPECT_EQ (panel.getEditingCounterLabel().getText(), "1 / 2");

    // The edited card going off hands editing to the first card on in grid order.
    fixture.clickCard ("melodyvariationmarkov");
    // Switching the markov card back on has made it the edited one, so chordgen goes off here as a
    // card that is on but not edited, and editing stays where it is.
    fixture.clickCard ("chordgen");
    EXPECT_EQ (panel.getEditingAlgorithmId(), "melodyvariationmarkov");
    EXPECT_EQ (panel.getEditingCounterLabel().getText(), "1 / 2");

    // Here the edited card itself goes off. Only motifextractor is left on, so editing moves to
    // it.
    fixture.clickCard ("melodyvariationmarkov");
    EXPECT_EQ (panel.getEditingAlgorithmId(), "motifextractor");
    fixture.clickCard ("motifextractor");
    // With the last card off there is no card to hand editing to, so the id is empty and the
    // placeholder takes the header's place.
    EXPECT_TRUE (panel.getEditingAlgorithmId().isEmpty());
    EXPECT_FALSE (panel.getParameterContainer().isVisible());
    EXPECT_FALSE (headerShown (panel));
    EXPECT_TRUE (panel.getPlaceholderLabel().isVisible());
    EXPECT_TRUE (isHint (panel.getPlaceholderLabel().getText()));
    EXPECT_TRUE (panel.getPlaceholderLabel().getFont().isItalic());
    EXPECT_TRUE (highlighted (panel).isEmpty());
}

TEST (AlgorithmPanelSelection, TheSettingsSpotSwitchesAnOffCardOnAndOnlyEditsAnOnCard)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;
    auto* bass = panel.getCard ("bassfromchord");
    bass->setBounds (bass->getBounds());
    bass->isHovered = true;

    // The card is off, so a click on the spot must both select it and open its editors.
    clickAt (*bass, bass->getSettingsHotSpot().getCentre());
    EXPECT_TRUE (bass->isSelected);
    EXPECT_EQ (panel.getEditingAlgorithmId(), "bassfromchord");

    fixture.clickCard ("acidbass");
    ASSERT_EQ (panel.getEditingAlgorithmId(), "acidbass");
    // The card is now on, but acidbass is being edited. A click on the card's face would switch it
    // off; the spot must move editing to it and leave both cards selected.
    clickAt (*bass, bass->getSettingsHotSpot().getCentre());
    EXPECT_TRUE (bass->isSelected);
    EXPECT_EQ (panel.getEditingAlgorithmId(), "bassfromchord");
    EXPECT_EQ (panel.getSelectedAlgorithmIds(), (juce::StringArray { "acidbass", "bassfromchord" }));
}

TEST (AlgorithmPanelSelection, ClearSwitchesEveryCardOffAndDrawsAHint)
{
    PanelFixture fixture;
    auto& panel = *fixture.panel;

    for (const auto* id : { "acidbass", "chord2melody", "shrinkexpand" })
        fixture.clickCard (id);

    // The click is delivered by the message loop, so the wait below has to come before the checks.
    panel.getClearSelectionsButton().triggerClick();
    runMessageLoopUntil ([&] { return panel.getSelectedAlgorithmIds().isEmpty(); });
    EXPECT_TRUE (panel.getSelectedAlgorithmIds().isEmpty());
    EXPECT_FALSE (panel.getParameterContainer().isVisible());
    EXPECT_TRUE (isHint (panel.getPlaceholderLabel().getText()));

    // With nothing on, Clear still draws a hint.
    panel.clearSelections();
    EXPECT_TRUE (isHint (panel.getPlaceholderLabel().getText()));
    EXPECT_EQ (panel.getClearSelectionsButton().getTooltip(), "Clear all algorithm selections");
}

TEST (AlgorithmPanelSelection, TheClearIconFollowsItsOpacity)
{
    // Opacity is clamped to 0..1 and scaled by 255: 0.6 gives 153 and 0.8 gives 204, while -1 ends
    // at 0 and 2 at 255. Only the first entry names std::pair, because the list's element type is
    // deduced from it.
    for (auto [opacity, alpha] : { std::pair { -1.0f, 0 }, { 0.6f, 153 }, { 0.8f, 204 }, { 1.0f, 255 }, { 2.0f, 255 } })
    {
        auto icon = AlgorithmPanel::createClearIcon (opacity);
        auto* path = dynamic_cast<juce::DrawablePath*> (icon.get());
        ASSERT_NE (path, nullptr);
        EXPECT_EQ ((int) path->getStrokeFill().colour.getAlpha(), alpha) << opacity;
        // Forcing the alpha to 255 on the drawn colour leaves only red, green and blue to compare,
        // so one expected colour serves each opacity.
        EXPECT_EQ (path->getStrokeFill().colour.withAlpha ((juce::uint8) 255), juce::Colour (0xffd3d3d3));
        EXPECT_EQ (path->getPath().getBounds().getCentre(), juce::Point<float> (8.0f, 8.0f));
    }
}
