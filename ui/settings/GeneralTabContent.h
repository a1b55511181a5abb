#pragma once

#include "core/engines/BackgroundJobs.h"
#include "ui/settings/DiagnosticArchive.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/SettingsToggle.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The settings window's General page: the button that builds the diagnostic archive and the
    switch for the plug-in window's tooltips (read when that window is next opened). */
class GeneralTabContent : public juce::Component
{
public:
    GeneralTabContent();
    ~GeneralTabContent() override;

    /** Asks first; on OK the archive is built on a background thread while the window stays
        responsive, and the outcome is told in an alert. The button waits meanwhile. */
    void onDiagnosticLogClicked();

    /** Where the archive looks and writes (tests point it at their own folders). */
    DiagnosticArchive::Places archivePlaces = DiagnosticArchive::Places::ofCurrentUser();

    /** The boxes this page opens (tests answer them). */
    SettingsDialogs dialogs = SettingsDialogs::platformDialogs();

    bool isBuildingArchive() const noexcept { return buildingArchive; }

    juce::TextButton& getDiagnosticButton() noexcept { return diagnosticButton; }
    SettingsToggle& getTooltipsToggle() noexcept { return tooltipsToggle; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void startArchive();
    void archiveFinished (const DiagnosticArchive::Outcome& outcome);

    OrvantisLookAndFeel buttonLook;
    juce::TextButton diagnosticButton { "Generate Diagnostic Log..." };
    juce::Label tooltipsLabel;
    SettingsToggle tooltipsToggle;
    bool buildingArchive = false;

    // Last, so the job is cancelled and waited for before anything it reports to is gone.
    BackgroundJobs::Owner jobs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GeneralTabContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralTabContent)
};
