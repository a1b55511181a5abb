#include "ui/shell/PluginEditor.h"

#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "settings/SettingsTree.h"
#include "ui/algorithms/AlgorithmPanel.h"
#include "ui/generations/RightPanel.h"
#include "ui/master/LeftPanel.h"
#include "ui/platform/QueuedWindowEvents.h"
#include "ui/quick/ArrangerPanel.h"
#include "ui/settings/UpdateNotificationDialog.h"

#include <cmath>

std::atomic<bool> OrvantisAudioProcessorEditor::hasCheckedThisSession { false };
std::atomic<int> OrvantisAudioProcessorEditor::updateCheckDelay { updateCheckDelayMs };

namespace
{
constexpr int statusHeight = 16;
constexpr int collapsedWidth = 24;
constexpr int minimumPanelWidth = 300;
constexpr int spaceKeptForResults = 404;
constexpr int separatorWidth = 4;
constexpr int resultsHintMs = 10000;

/** A number stored at "ui"/`key`, or `fallback` when it is missing or (logged) not a number. */
double readWindowNumber (const juce::var& root, const juce::String& key, double fallback)
{
    const auto* value = SettingsTree::find (root, { "ui", key });
    if (value == nullptr)
        return fallback;

    if (! (value->isInt() || value->isInt64() || value->isDouble()))
    {
        OVLogger::getInstance()->logInfo ("Editor: the setting ui/" + key + " is not a number (" + value->toString().substring (0, 40)
                                          + "); using " + juce::String (fallback));
        return fallback;
    }
    return (double) *value;
}

bool readBool (const juce::var& root, const juce::String& key, bool fallback)
{
    const auto* value = SettingsTree::find (root, { key });
    return value != nullptr && (value->isBool() || value->isInt() || value->isInt64()) ? (bool) *value : fallback;
}

int toPixels (double stored)
{
    return std::isfinite (stored) ? (int) juce::jlimit (-1.0e6, 1.0e6, stored) : 0;
}
} // namespace

//==============================================================================
OrvantisAudioProcessorEditor::OrvantisAudioProcessorEditor (OrvantisAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      orvantisProcessor (p)
{
    // The theme, separator, arrow and status bar are members; only the label needs its look.
    auto& label = statusBar.getLabel();
    label.setFont (juce::Font (11.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (OrvantisLookAndFeel::Palette::statusText));
    label.setJustificationType (juce::Justification::centredLeft);

    leftPanelWidth = 350;

    setLookAndFeel (&theme);
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);

    if (SettingsManager::getInstance()->getTooltipsEnabled (true))
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 1000);

    leftPanel = std::make_unique<LeftPanel> (orvantisProcessor);
    rightPanel = std::make_unique<RightPanel> (orvantisProcessor.getGenerationManager(), orvantisProcessor);
    addAndMakeVisible (*leftPanel);
    addAndMakeVisible (*rightPanel);

    installCallbacks();
    restoreWindowState();

    addAndMakeVisible (statusBar);
    updateStatusBar();
    startTimer (100);

    updateChecker = std::make_unique<UpdateChecker>();
    scheduleUpdateCheckOncePerProcess();

    setWantsKeyboardFocus (true);
    // The window and its large parts each fill their whole area: what lies under one (the host
    // wrapper's black, the window's own background) is left unpainted.
    setOpaque (true);
}

OrvantisAudioProcessorEditor::~OrvantisAudioProcessorEditor()
{
    if (updateChecker != nullptr)
        updateChecker->cancel();

    releaseUnstartedUpdateCheck();

    stopTimer();

    // Another open window may have installed its own theme since; that one stays.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &theme)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);

    saveWindowState();

    if (auto* dialog = updateDialog.getComponent())
        delete dialog;
}

//==============================================================================
void OrvantisAudioProcessorEditor::installCallbacks()
{
    auto& table = rightPanel->generationsTable;
    table.onRegenerate = [this] (const juce::String& algorithmId, const juce::String& generationId)
    { regenerate (algorithmId, generationId); };
    table.onSendToInput = [this] (const juce::MidiBuffer& midi, double sampleRate, double tempo, double lengthSeconds)
    { leftPanel->loadMidiFromGeneration (midi, sampleRate, tempo, lengthSeconds); };
    table.getPlayback().onPlaybackStarted = [this] { coordinatePlayback ([this] { startMasterWithGeneration(); }); };
    table.getPlayback().onPlaybackStopped = [this] { coordinatePlayback ([this] { stopMasterWithGenerations(); }); };
    leftPanel->setOnMasterPlayStopped ([this] { coordinatePlayback ([this] { stopGenerationsWithMaster(); }); });
    // The status line reads the record state: it follows the take as the panel shows it, not a tick later.
    leftPanel->setOnInputChanged ([this] { updateStatusBar(); });

    separator.onDrag = [this] (int delta)
    {
        leftPanelWidth += delta;
        resized();
    };

    addAndMakeVisible (separator);
    addAndMakeVisible (flowArrow);

    leftPanel->setOnCollapsedChanged ([this] (bool) { resized(); });
    // The arrow stays level with the shown tab's Generate through tab changes, scrolling and the
    // tab's own layout, not only when the window is laid out.
    leftPanel->setOnShownGenerateButtonMoved (
        [this]
        {
            if (! leftPanel->isCollapsed())
                placeFlowArrow();
        });
}

void OrvantisAudioProcessorEditor::restoreWindowState()
{
    auto* settings = SettingsManager::getInstance();
    int width = 650, height = 450;
    double ratio = 0.5;
    bool collapsed = false;
    {
        const juce::ScopedLock lock (settings->getLock());
        const auto& root = settings->getConfigData();
        width = toPixels (readWindowNumber (root, "windowWidth", 650.0));
        height = toPixels (readWindowNumber (root, "windowHeight", 450.0));
        ratio = readWindowNumber (root, "separatorRatio", 0.5);
        collapsed = readBool (root, "leftPanelCollapsed", false);
    }

    // A hand-edited share far outside the usable range would become a negative or huge width.
    const auto usableRatio = limitSeparatorRatio (ratio);
    if (! (ratio >= 0.2 && ratio <= 0.8))
        OVLogger::getInstance()->logInfo ("Editor: the setting ui/separatorRatio " + juce::String (ratio)
                                          + " lies outside 0.2 to 0.8; using " + juce::String (usableRatio, 2));
    leftPanelWidth = (int) (usableRatio * (float) width);
    leftPanel->setCollapsed (collapsed);

    setSize (juce::jlimit (minWidth, maxWidth, width), juce::jlimit (minHeight, maxHeight, height));
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    keepInsideScreen();

    OVLogger::getInstance()->logDebug ("Editor created: " + juce::String (width) + "x" + juce::String (height));
}

void OrvantisAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    hostScale = std::isfinite (newScale) && newScale > 0.0f ? newScale : 1.0f;

    // The plug-in wrapper puts the editor back to its previous size right after this call, so the
    // fit waits for the next message.
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<OrvantisAudioProcessorEditor> (this)]
        {
            if (editor != nullptr)
                editor->keepInsideScreen();
        });
}

void OrvantisAudioProcessorEditor::keepInsideScreen()
{
    // The host shows the window at its own scale: a size saved at 100 % must not open larger
    // than the screen at 200 %, where the window manager could no longer resize it. What the
    // host puts around the editor (its toolbar, the title bar) must fit on the screen too: a host
    // may take the size the editor has when it opens as the smallest its window can be (Ardour
    // does), so a window that opens too large can never be brought back inside.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        return;

    const auto physical = display->userArea.toDouble() * display->scale;
    const auto fitWidth = (int) std::floor (physical.getWidth() / hostScale) - hostFrameAllowance;
    const auto fitHeight = (int) std::floor (physical.getHeight() / hostScale) - hostFrameAllowance;
    const auto width = juce::jlimit (minWidth, maxWidth, juce::jmin (getWidth(), fitWidth));
    const auto height = juce::jlimit (minHeight, maxHeight, juce::jmin (getHeight(), fitHeight));

    if (width != getWidth() || height != getHeight())
    {
        OVLogger::getInstance()->logDebug ("Editor: " + juce::String (getWidth()) + "x" + juce::String (getHeight()) + " at scale "
                                           + juce::String (hostScale, 2) + " is larger than the screen; shown at " + juce::String (width)
                                           + "x" + juce::String (height));
        setSize (width, height);
    }
}

float OrvantisAudioProcessorEditor::limitSeparatorRatio (double storedRatio)
{
    if (! std::isfinite (storedRatio))
        return 0.5f;
    return (float) juce::jlimit (0.2, 0.8, storedRatio);
}

void OrvantisAudioProcessorEditor::saveWindowState()
{
    auto* settings = SettingsManager::getInstance();
    const auto width = getWidth();
    const auto height = getHeight();
    const auto ratio = width > 0 ? (float) leftPanelWidth / (float) width : 0.5f;
    {
        const juce::ScopedLock lock (settings->getLock());
        const auto& root = settings->getConfigData();
        if (auto* rootObject = root.getDynamicObject())
        {
            if (auto* ui = SettingsTree::getOrAddObject (root, "ui"))
            {
                ui->setProperty ("windowWidth", width);
                ui->setProperty ("windowHeight", height);
                ui->setProperty ("separatorRatio", (double) limitSeparatorRatio (ratio));
            }
            rootObject->setProperty ("leftPanelCollapsed", leftPanel->isCollapsed());
        }
    }

    settings->save();
    OVLogger::getInstance()->logDebug ("Window size saved: " + juce::String (width) + "x" + juce::String (height)
                                       + ", separator: " + juce::String (ratio, 2));
}

//==============================================================================
void OrvantisAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (OrvantisLookAndFeel::Palette::darkField));
}

void OrvantisAudioProcessorEditor::resized()
{
    if (leftPanel == nullptr || rightPanel == nullptr)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = juce::jmin (statusHeight, h);
    const auto c = h - s;
    statusBar.setBounds (0, c, w, s);

    const auto collapsed = leftPanel->isCollapsed();
    const auto A = juce::jmin (w, masterPanelWidth());
    leftPanel->setBounds (0, 0, juce::jmax (0, A), c);
    separator.setVisible (! collapsed);

    if (collapsed)
    {
        flowArrow.setVisible (false);
        rightPanel->setBounds (A, 0, juce::jmax (0, w - A), c);
        return;
    }

    const auto S = juce::jmin (separatorWidth, w - A);
    separator.setBounds (A, 0, juce::jmax (0, S), c);
    flowArrow.setVisible (true);
    placeFlowArrow();
    rightPanel->setBounds (A + S, 0, juce::jmax (0, w - A - S), c);
}

int OrvantisAudioProcessorEditor::masterPanelWidth() const
{
    if (leftPanel->isCollapsed())
        return collapsedWidth;
    return leftPanelWidth < minimumPanelWidth ? minimumPanelWidth : juce::jmin (leftPanelWidth, getWidth() - spaceKeptForResults);
}

void OrvantisAudioProcessorEditor::placeFlowArrow()
{
    // At the panel's width before the window's width limits it, so a squeezed panel keeps the
    // arrow where the layout always put it.
    const auto contentHeight = getHeight() - juce::jmin (statusHeight, getHeight());
    const auto y = flowArrowCentreY (contentHeight);
    flowArrow.setBounds (masterPanelWidth() - 36, y - 16, 32, 32);
}

int OrvantisAudioProcessorEditor::flowArrowCentreY (int contentHeight)
{
    auto* button = leftPanel->getShownGenerateButton();
    if (button == nullptr || button->getParentComponent() == nullptr)
        return contentHeight - 34;

    const juce::Point<int> centreLeft (button->getX(), button->getY() + button->getHeight() / 2);
    return leftPanel->getLocalPoint (button->getParentComponent(), centreLeft).y;
}

bool OrvantisAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto isZ = code == 'Z' || code == 'z';
    const auto modifiers = key.getModifiers();
    if (! isZ || ! modifiers.isCommandDown() || modifiers.isShiftDown())
        return false;

    auto& undoManager = orvantisProcessor.getGenerationManager().getUndoManager();
    if (! undoManager.canUndo())
        return false;

    return undoManager.undo();
}

void OrvantisAudioProcessorEditor::timerCallback()
{
    updateStatusBar();
    scheduleUpdateCheckOncePerProcess();

    if (updateCheckDueMs != 0 && juce::Time::getMillisecondCounter() >= updateCheckDueMs)
    {
        updateCheckDueMs = 0;
        startUpdateCheck();
    }

    // Last: what the served events do may close this window.
    QueuedWindowEvents::serve();
}

//==============================================================================
void OrvantisAudioProcessorEditor::setStatusText (const juce::String& text)
{
    auto& label = statusBar.getLabel();
    label.setColour (juce::Label::textColourId, juce::Colour (OrvantisLookAndFeel::Palette::statusText));
    label.setText (text, juce::dontSendNotification);
}

void OrvantisAudioProcessorEditor::updateStatusBar()
{
    const auto state = orvantisProcessor.getRecordState();
    const auto count = orvantisProcessor.getGenerationManager().getNumGenerations();

    if (state != RecordState::Recording && state != RecordState::Stopped)
    {
        setStatusText ("Record MIDI or drag a file to get started");
    }
    else if (count == 0)
    {
        setStatusText ("Choose an algorithm and click Generate");
    }
    else if (count > lastAnnouncedCount)
    {
        setStatusText ("Results appear in the right panel");
        resultsHintShownAtMs = juce::Time::currentTimeMillis();
        lastAnnouncedCount = count;
    }
    else if (resultsHintShownAtMs != 0 && juce::Time::currentTimeMillis() - resultsHintShownAtMs >= resultsHintMs)
    {
        statusBar.getLabel().setText ({}, juce::dontSendNotification);
        resultsHintShownAtMs = 0;
    }
}

//==============================================================================
void OrvantisAudioProcessorEditor::regenerate (const juce::String& algorithmId, const juce::String& generationId)
{
    if (algorithmId != "arranger")
    {
        if (auto* algorithmPanel = leftPanel->getAlgorithmPanel())
            algorithmPanel->regenerateWithAlgorithm (algorithmId, generationId);
        return;
    }

    if (auto* arrangerPanel = leftPanel->getArrangerPanel())
        arrangerPanel->regenerateTrack (generationId);
}

template <typename Action> void OrvantisAudioProcessorEditor::coordinatePlayback (Action&& action)
{
    if (! orvantisProcessor.isPlayBothEnabled() || coordinatingPlayback)
        return;

    coordinatingPlayback = true;
    action();
    coordinatingPlayback = false;
}

void OrvantisAudioProcessorEditor::startMasterWithGeneration()
{
    leftPanel->startMasterWithGeneration();
}

void OrvantisAudioProcessorEditor::stopMasterWithGenerations()
{
    leftPanel->stopMasterWithGenerations();
}

void OrvantisAudioProcessorEditor::stopGenerationsWithMaster()
{
    rightPanel->generationsTable.getPlayback().stopWithMaster();
}

//==============================================================================
void OrvantisAudioProcessorEditor::scheduleUpdateCheckOncePerProcess()
{
    if (updateCheckDueMs == 0 && ! hasCheckedThisSession.exchange (true))
        updateCheckDueMs = juce::jmax (1u, juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, updateCheckDelay.load()));
}

void OrvantisAudioProcessorEditor::releaseUnstartedUpdateCheck()
{
    // A host may build a window and destroy it again within milliseconds (Ardour builds two or
    // three as one opens). A window that closes before its check started hands the check on: the
    // next window built, or one already open at its next tick, takes it.
    if (updateCheckDueMs != 0)
    {
        updateCheckDueMs = 0;
        hasCheckedThisSession = false;
    }
}

void OrvantisAudioProcessorEditor::startUpdateCheck()
{
    if (updateChecker == nullptr)
        return;

    updateChecker->checkForUpdate (
        [editor = juce::Component::SafePointer<OrvantisAudioProcessorEditor> (this)] (UpdateChecker::Result result)
        {
            if (editor != nullptr)
                editor->handleUpdateCheckResult (result);
        });
}

void OrvantisAudioProcessorEditor::handleUpdateCheckResult (const UpdateChecker::Result& result)
{
    if (result.error.isNotEmpty() || ! result.updateAvailable)
        return;

    // The version text comes from the network: only a short dotted number is shown or stored.
    const auto& latestVersion = result.latestVersion;
    if (! UpdateChecker::isValidVersion (latestVersion))
        return;

    auto* settings = SettingsManager::getInstance();
    juce::String dismissed;
    {
        const juce::ScopedLock lock (settings->getLock());
        if (const auto* value = SettingsTree::find (settings->getConfigData(), { "dismissedUpdateVersion" }))
            dismissed = value->toString();
    }

    if (latestVersion == dismissed)
        return;

    updateDialog = UpdateNotificationDialog::show (
        this, latestVersion, UpdateChecker::currentVersion(),
        [] (const juce::String& version)
        {
            auto* store = SettingsManager::getInstance();
            {
                const juce::ScopedLock lock (store->getLock());
                if (auto* root = store->getConfigData().getDynamicObject())
                    root->setProperty ("dismissedUpdateVersion", version);
            }
            store->save();
        },
        nullptr);
}
