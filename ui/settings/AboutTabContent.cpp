/*
 * Shows the build's details and runs the update check, whose state is held in the status text, the
 * check button's label and action, and two flags that colour the panel outline. startUpdateCheck
 * resets the flags and hands the checker a callback; showResult then sets the new state and lays
 * the page out again. The callback shares the destroyed flag with the page, so it can tell whether
 * the page still exists before using it.
 */
#include "ui/settings/AboutTabContent.h"

#include "ui/settings/BuildInfo.h"
#include "ui/settings/WebPageOpener.h"

#include <BinaryData.h>

namespace
{
constexpr juce::uint32 lightGrey = 0xffd3d3d3;
constexpr juce::uint32 grey = 0xff808080;
constexpr juce::uint32 linkColour = 0xff00b4d8;
constexpr juce::uint32 statusGrey = 0xffaaaaaa;
constexpr juce::uint32 errorRed = 0xffe06060;
constexpr juce::uint32 foundBlue = 0xff3d85c6;
constexpr juce::uint32 upToDateGreen = 0xff4caf50;
constexpr juce::uint32 panelFill = 0xff252525;
constexpr juce::uint32 panelOutline = 0xff3a3a3a;
constexpr juce::uint32 background = 0xff242424;

void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::uint32 colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::String creditsText()
{
    return juce::StringArray { "Built with JUCE Framework", "Audio-to-MIDI powered by Basic Pitch (Spotify)",
                               "Neural network inference via ONNX Runtime (Microsoft)",
                               "VST is a trademark of Steinberg Media Technologies GmbH" }
        .joinIntoString ("\n");
}

// Gives an invalid image when the data cannot be decoded; paint then leaves the logo out.
juce::Image decodeLogo()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::halvrin_logo_png, (size_t) BinaryData::halvrin_logo_pngSize);
}
} // namespace

AboutTabContent::AboutTabContent()
    : logo (decodeLogo()),
      checker (std::make_unique<UpdateChecker>()),
      destroyed (std::make_shared<std::atomic<bool>> (false))
{
    styleLabel (titleLabel, "Orvantis", juce::Font (24.0f, juce::Font::bold), 0xffffffff);
    styleLabel (tagLineLabel, "AI-Powered MIDI Transformation", juce::Font (16.0f), lightGrey);
    styleLabel (versionLabel, versionText(), juce::Font (14.0f), lightGrey);
    styleLabel (buildTimeLabel, buildTimeText(), juce::Font (12.0f), grey);
    styleLabel (creditsLabel, creditsText(), juce::Font (11.0f), grey);
    // Has to follow styleLabel, which sets centredLeft on each label it styles.
    creditsLabel.setJustificationType (juce::Justification::topLeft);
    styleLabel (statusLabel, {}, juce::Font (13.0f), statusGrey);

    linkButton.setButtonText (websiteDisplayText());
    linkButton.setFont (juce::Font (12.0f), false, juce::Justification::centred);
    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colour (linkColour));
    // The button is given no URL of its own, so a click opens the site only through WebPageOpener.
    linkButton.onClick = [] { WebPageOpener::open (ORVANTIS_WEBSITE_URL); };

    checkButton.setLookAndFeel (&buttonLook);
    changelogButton.setLookAndFeel (&buttonLook);
    checkButton.onClick = [this] { startUpdateCheck(); };

    changelogButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    changelogButton.setColour (juce::TextButton::textColourOffId, juce::Colour (linkColour));
    changelogButton.onClick = [] { WebPageOpener::open (UpdateChecker::changelogUrl()); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &tagLineLabel, &versionLabel, &buildTimeLabel, &creditsLabel,
                                                                 &linkButton, &statusLabel, &checkButton })
        addAndMakeVisible (child);
    // Added hidden; showResult reveals it when an update is found.
    addChildComponent (changelogButton);
}

AboutTabContent::~AboutTabContent()
{
    // Raised before the checker is destroyed, so a callback that runs during or after the teardown
    // finds it set and leaves the page alone.
    destroyed->store (true);
    checker.reset();
    checkButton.setLookAndFeel (nullptr);
    changelogButton.setLookAndFeel (nullptr);
}

juce::String AboutTabContent::versionText()
{
    const auto revision = BuildInfo::revision();
    // A revision of "unknown" is left out together with its dash, giving just "Version 1.1.6".
    return "Version " + BuildInfo::versionDescription() + (revision != "unknown" ? "-" + revision : juce::String());
}

juce::String AboutTabContent::buildTimeText()
{
    return "Built: " + BuildInfo::buildTime();
}

juce::String AboutTabContent::websiteDisplayText()
{
    const juce::String address (ORVANTIS_WEBSITE_URL);
    // Drops the scheme and trailing slashes. The address must contain "://", because
    // fromFirstOccurrenceOf returns an empty string when the text is not found.
    return address.fromFirstOccurrenceOf ("://", false, false).trimCharactersAtEnd ("/");
}

//==============================================================================
void AboutTabContent::startUpdateCheck()
{
    showStatus ("Checking for updates...", statusGrey);
    // Keeps a second click from starting another check while one is running; showResult enables
    // the button again whatever the outcome.
    checkButton.setEnabled (false);
    changelogButton.setVisible (false);
    updateFound = checkFailed = false;
    repaint();

    checker->checkForUpdate (
        [this, gone = destroyed] (UpdateChecker::Result result)
        {
            // The lambda holds its own shared_ptr to the flag, so this test is valid even after
            // the page is gone; `this` may be used only once it has passed.
            if (! gone->load())
                showResult (result);
        });
}

void AboutTabContent::showResult (const UpdateChecker::Result& result)
{
    checkButton.setEnabled (true);

    // Tested first, so a result that carries an error counts as a failed check even if
    // updateAvailable is set too.
    if (result.error.isNotEmpty())
    {
        showStatus (result.error, errorRed);
        // Only the label changes here; the click action is left as it was.
        checkButton.setButtonText ("Retry");
        checkFailed = true;
    }
    else if (result.updateAvailable)
    {
        showStatus ("Version " + result.latestVersion + " available!", foundBlue);
        checkButton.setButtonText ("Download");
        checkButton.setColour (juce::TextButton::buttonColourId, juce::Colour (foundBlue));
        // Replaces the click action: from here on the button opens the download page instead of
        // starting a check.
        checkButton.onClick = [] { WebPageOpener::open (UpdateChecker::downloadUrl()); };
        changelogButton.setVisible (true);
        updateFound = true;
    }
    else
    {
        showStatus ("You are up to date", upToDateGreen);
        checkButton.setButtonText ("Check for Updates");
    }

    // Needed because the button layout depends on whether changelogButton is visible, and changing
    // visibility does not lay out this page.
    resized();
    repaint();
}

void AboutTabContent::showStatus (const juce::String& text, juce::uint32 colour)
{
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (colour));
}

//==============================================================================
void AboutTabContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));

    if (logo.isValid())
        g.drawImageWithin (logo, getWidth() - 140, 10, 120, 60, juce::RectanglePlacement::centred);

    // The panel is empty until resized has given it a size.
    if (statusPanel.getWidth() < 1)
        return;

    const auto panel = statusPanel.toFloat();
    g.setColour (juce::Colour (panelFill));
    g.fillRoundedRectangle (panel, 8.0f);

    // startUpdateCheck clears both flags and a result sets at most one, so the outline is neutral
    // while checking and when up to date.
    const auto outlineColour = updateFound ? foundBlue : checkFailed ? errorRed : panelOutline;
    g.setColour (juce::Colour (outlineColour));
    // The half-pixel inset centres the one-pixel line on whole pixels, keeping it sharp and inside
    // the panel; a 300 pixel panel gets a 299 pixel outline.
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, juce::jmax (0.0f, panel.getWidth() - 1.0f),
                            juce::jmax (0.0f, panel.getHeight() - 1.0f), 8.0f, 1.0f);
}

void AboutTabContent::resized()
{
    auto area = getLocalBounds().reduced (16);

    titleLabel.setBounds (area.removeFromTop (28));
    tagLineLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (10);
    versionLabel.setBounds (area.removeFromTop (20));
    buildTimeLabel.setBounds (area.removeFromTop (18));
    area.removeFromTop (8);
    linkButton.setBounds (area.removeFromTop (20));
    area.removeFromTop (10);
    creditsLabel.setBounds (area.removeFromTop (70));
    area.removeFromTop (6);
    // Kept as a member because the panel is drawn by paint rather than being a child component.
    statusPanel = area.removeFromTop (42);

    auto inner = statusPanel.reduced (12, 0).withTrimmedTop (6);
    // On a page 532 wide the panel is 500, inner 476 and each half 238, enough for both buttons
    // and their gap: 80 + 6 + 140 = 226.
    const auto half = inner.getWidth() / 2;
    statusLabel.setBounds (inner.getX(), inner.getY(), half, juce::jmax (0, statusPanel.getHeight() - 12));

    auto buttons = inner.withTrimmedLeft (half).withHeight (28);
    // Buttons are placed from the right, so without the changelog button the check button moves to
    // the right end.
    if (changelogButton.isVisible())
    {
        changelogButton.setBounds (buttons.removeFromRight (80));
        buttons.removeFromRight (6);
    }
    checkButton.setBounds (buttons.removeFromRight (140));
}
