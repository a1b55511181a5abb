/*
 * Offers the tooltip switch and a button that builds the diagnostic archive in the background. A
 * click leads through a question to startArchive(), whose job runs DiagnosticArchive::build and
 * posts the outcome to the message thread, where archiveFinished() reports it. `buildingArchive`
 * and the disabled button hold the page to one archive at a time, and archiveFinished() must run
 * after each start to release them.
 */
#include "ui/settings/GeneralTabContent.h"

#include "settings/SettingsManager.h"

namespace
{
const juce::String tooltipsHint ("Show help hints on hover (restart plugin after change)");
} // namespace

GeneralTabContent::GeneralTabContent()
{
    diagnosticButton.setTooltip ("Create zip with logs and system info for troubleshooting");
    diagnosticButton.setLookAndFeel (&buttonLook);
    diagnosticButton.onClick = [this] { onDiagnosticLogClicked(); };
    addAndMakeVisible (diagnosticButton);

    tooltipsLabel.setText ("Show Tooltips (restart plugin after change)", juce::dontSendNotification);
    tooltipsLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8e8e8));
    tooltipsLabel.setTooltip (tooltipsHint);
    addAndMakeVisible (tooltipsLabel);

    // The state is set before `onToggle` is attached, so showing the stored value cannot write it
    // back.
    tooltipsToggle.isOn = SettingsManager::getInstance()->getTooltipsEnabled();
    tooltipsToggle.setTooltip (tooltipsHint);
    tooltipsToggle.onToggle = [] (bool enabled) { SettingsManager::getInstance()->setTooltipsEnabled (enabled); };
    addAndMakeVisible (tooltipsToggle);
}

GeneralTabContent::~GeneralTabContent()
{
    // A job may still be running, so the jobs are retired while the page is whole.
    jobs.retire();
    diagnosticButton.setLookAndFeel (nullptr);
}

void GeneralTabContent::onDiagnosticLogClicked()
{
    if (buildingArchive)
        return;

    dialogs.confirm ("Generate Diagnostic Log",
                     "This creates a zip file containing:\n- Orvantis log & config\n- System info\n- DAW logs (if found)\n\n"
                     "Saved to your Downloads folder. Continue?",
                     [safe = juce::WeakReference<GeneralTabContent> (this)] (bool ok)
                     {
                         if (ok && safe != nullptr)
                             safe->startArchive();
                     });
}

void GeneralTabContent::startArchive()
{
    // The flag is checked again because it is not yet set while the question is open; if two
    // questions are agreed to, the second start ends here.
    if (buildingArchive)
        return;

    buildingArchive = true;
    diagnosticButton.setEnabled (false);

    // The job works on a copy of the places and never touches the page itself. The weak reference
    // is only resolved in the posted callback, on the message thread, where the page may already
    // be gone.
    const bool started =
        jobs.launch ("OrvantisDiagnosticArchive",
                     [places = archivePlaces, safe = juce::WeakReference<GeneralTabContent> (this)] (const BackgroundJobs::Ticket& ticket)
                     {
                         const auto heldKeys = SettingsManager::getInstance()->getHeldKeys();
                         const auto outcome = DiagnosticArchive::build (
                             places, [&ticket] { return ticket.isCancelled(); }, heldKeys);
                         ticket.postToMessageThread (
                             [safe, outcome]
                             {
                                 if (auto* page = safe.get())
                                     page->archiveFinished (outcome);
                             });
                     });

    // No job means no callback, so the empty outcome is delivered here; otherwise the button would
    // stay disabled. It leads to the general error message.
    if (! started)
        archiveFinished ({});
}

void GeneralTabContent::archiveFinished (const DiagnosticArchive::Outcome& outcome)
{
    buildingArchive = false;
    diagnosticButton.setEnabled (true);

    // Checked before `made`, so a cancelled run shows no message in any case.
    if (outcome.cancelled)
        return;

    if (outcome.made)
        dialogs.alert (juce::MessageBoxIconType::InfoIcon, "Done", "Saved to:\n" + outcome.archive.getFullPathName());
    else if (outcome.unwritableFolder != juce::File())
        dialogs.alert (juce::MessageBoxIconType::WarningIcon, "Error",
                       "Failed to create diagnostic log.\nCould not write to:\n" + outcome.unwritableFolder.getFullPathName());
    else
        dialogs.alert (juce::MessageBoxIconType::WarningIcon, "Error", "Failed to create diagnostic log.");
}

void GeneralTabContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff242424));
}

void GeneralTabContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    diagnosticButton.setBounds (area.removeFromTop (32));
    area.removeFromTop (16);

    auto row = area.removeFromTop (32);
    // The toggle gets the right 50 pixels and 24 of the row's 32 in height; the label takes what
    // is left.
    tooltipsToggle.setBounds (row.removeFromRight (50).reduced (0, 4));
    tooltipsLabel.setBounds (row);
}
