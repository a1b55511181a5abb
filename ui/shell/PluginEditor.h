#pragma once

#include "core/processor/PluginProcessor.h"
#include "ui/platform/TextFieldFocus.h"
#include "ui/settings/UpdateChecker.h"
#include "ui/shell/HorizontalFlowArrow.h"
#include "ui/shell/StatusBar.h"
#include "ui/widgets/DraggableSeparator.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class LeftPanel;
class RightPanel;

/** The main plug-in's window: the master panel on the left, a draggable separator, the
    generations panel on the right, a flow arrow from the shown tab's Generate button towards the
    results, and a status line along the bottom.

    It restores the window size, the master panel's width and its collapsed state from the
    settings and saves them when it closes; refreshes the status line every 100 ms; undoes the
    last deletion of generations on Ctrl+Z; and, as the first window of the process that stays open
    until its delay has passed, asks for the start-up update check. Everything here runs on the message thread; the processor is reached
    only through its public operations. */
class OrvantisAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit OrvantisAudioProcessorEditor (OrvantisAudioProcessor&);
    ~OrvantisAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    /** The host's scale for the window: the size stays in the editor's own units, shrunk only as
        far as needed for the window and the host's frame around it to fit the screen at that
        scale. */
    void setScaleFactor (float newScale) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    /** Sets the status line from the recording state and the number of generations. */
    void updateStatusBar();

    /** Where the update check's answer arrives (message thread): announces a newer version the
        user has not declined. */
    void handleUpdateCheckResult (const UpdateChecker::Result&);

    LeftPanel& getLeftPanel() noexcept { return *leftPanel; }
    RightPanel& getRightPanel() noexcept { return *rightPanel; }
    DraggableSeparator& getSeparator() noexcept { return separator; }
    HorizontalFlowArrow& getFlowArrow() noexcept { return flowArrow; }
    StatusBar& getStatusBar() noexcept { return statusBar; }
    OrvantisLookAndFeel& getTheme() noexcept { return theme; }
    juce::TooltipWindow* getTooltipWindow() noexcept { return tooltipWindow.get(); }
    UpdateChecker* getUpdateChecker() noexcept { return updateChecker.get(); }
    juce::Component* getUpdateDialog() noexcept { return updateDialog.getComponent(); }

    /** The master panel width the user chose (unlimited; the layout limits what it shows). */
    int getLeftPanelWidth() const noexcept { return leftPanelWidth; }

    /** True while this window holds the process's update check and waits to start it. */
    bool isUpdateCheckScheduled() const noexcept { return updateCheckDueMs != 0; }

    /** The stored master panel share: limited to 0.2 .. 0.8, the default 0.5 when not a number. */
    static float limitSeparatorRatio (double storedRatio);

    /** Lets the next window of this process schedule the update check again (tests only). */
    static void resetUpdateCheckForTesting() { hasCheckedThisSession = false; }

    /** How long the first window waits before the update check; tests shorten it. */
    static void setUpdateCheckDelayForTesting (int milliseconds) { updateCheckDelay = milliseconds; }
    static int getUpdateCheckDelayMs() noexcept { return updateCheckDelay; }

    static constexpr int minWidth = 400, maxWidth = 2000, minHeight = 300, maxHeight = 2000;
    static constexpr int updateCheckDelayMs = 3000;
    /** Room left on the screen, in the editor's own units, for what a host shows around the
        editor: the window's title bar and frame and the host's own bar (Ardour's is 57 pixels
        high at 200 %). */
    static constexpr int hostFrameAllowance = 64;

private:
    void installCallbacks();
    void restoreWindowState();
    void saveWindowState();
    void keepInsideScreen();
    /** Takes the process's one update check unless another window has it or it has started. */
    void scheduleUpdateCheckOncePerProcess();
    void releaseUnstartedUpdateCheck();
    void startUpdateCheck();

    void regenerate (const juce::String& algorithmId, const juce::String& generationId);
    void startMasterWithGeneration();
    void stopMasterWithGenerations();
    void stopGenerationsWithMaster();
    /** Runs a "+ Master" reaction unless the toggle is off or another reaction is running. */
    template <typename Action> void coordinatePlayback (Action&& action);

    int masterPanelWidth() const;
    void placeFlowArrow();
    int flowArrowCentreY (int contentHeight);
    void setStatusText (const juce::String& text);

    OrvantisAudioProcessor& orvantisProcessor;
    OrvantisLookAndFeel theme;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<LeftPanel> leftPanel;
    std::unique_ptr<RightPanel> rightPanel;
    DraggableSeparator separator { DraggableSeparator::Orientation::vertical };
    HorizontalFlowArrow flowArrow;
    StatusBar statusBar;
    int leftPanelWidth = 350;
    float hostScale = 1.0f; ///< the host's scale for this window
    bool coordinatingPlayback = false;
    std::unique_ptr<UpdateChecker> updateChecker;
    int lastAnnouncedCount = 0;
    juce::int64 resultsHintShownAtMs = 0;

    // The update check waits on this window's own timer, so nothing of it outlives the window.
    juce::uint32 updateCheckDueMs = 0;
    juce::Component::SafePointer<juce::Component> updateDialog;

    // Last, so it stops watching before the window's parts go.
    TextFieldFocus textFieldFocus { *this };

    static std::atomic<bool> hasCheckedThisSession;
    static std::atomic<int> updateCheckDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisAudioProcessorEditor)
};
