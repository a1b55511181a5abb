// The AI tab's side of the master panel: the Generate run, the hosted service's allowance, the
// input line, the prompt viewer and the post-processing test. Kept apart from the panel's input
// and layout code in LeftPanel.cpp.

#include "ui/master/LeftPanel.h"

#include "ai/GenerationConfig.h"
#include "ai/LLMProvider.h"
#include "ai/LLMRequestSupport.h"
#include "ai/MidiProcessor.h"
#include "ai/MusicAnalyzer.h"
#include "ai/PromptGenerator.h"
#include "core/processor/PluginProcessor.h"
#include "settings/BuiltInProviders.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/ai/AIAnswerReader.h"
#include "ui/ai/AIPromptAids.h"
#include "ui/ai/AIPromptTab.h"
#include "ui/ai/AIProviderChoice.h"
#include "ui/ai/AIResultNaming.h"
#include "ui/ai/PromptViewerWindow.h"

namespace
{
OVLogger& logger()
{
    return *OVLogger::getInstance();
}

SettingsManager& settings()
{
    return *SettingsManager::getInstance();
}

const juce::String noInputText ("Input: -- (record or load MIDI)");
// The count is spelled out in words here, so it has to change together with
// maximumUnusableAnswers.
const juce::String noUsableNotesText ("The AI model returned no usable notes, three times in a row.");

juce::String succeededSuffix (int completed)
{
    return "\n\n" + juce::String (completed) + " variation(s) generated successfully.";
}

juce::String progressText (int completed, int requested)
{
    if (requested < 2)
        return "Generating...";
    return "Generating " + juce::String (completed + 1) + "/" + juce::String (requested) + "...";
}

juce::String shortRequest (const juce::String& request)
{
    return request.length() > 25 ? request.substring (0, 25) + "..." : request;
}

/** The take's own tempo when it has one, else the host's. */
double takeOrHostTempo (const OrvantisAudioProcessor& processor)
{
    const double recorded = processor.getRecordingTempo();
    return recorded > 0.0 ? recorded : processor.getUsableHostTempo();
}

/** A loop of `seconds` at the take's tempo, measured at the host's. */
double loopEndAtHostTempo (const OrvantisAudioProcessor& processor, double seconds)
{
    // Keeps the loop's length in beats: 8 seconds recorded at 90 BPM are 12 beats, which take 8 *
    // 90 / 120 = 6 seconds at a host tempo of 120. If the length or either tempo is not above
    // zero, the seconds come back unscaled.
    const double recorded = processor.getRecordingTempo(), host = processor.getHostTempo();
    return seconds > 0.0 && recorded > 0.0 && host > 0.0 ? seconds * recorded / host : seconds;
}
} // namespace

//==============================================================================
// Wiring and messages.

void LeftPanel::wireAITab (AIPromptTab& tab)
{
    tab.onGenerate = [this] { onAI2GenerateClicked(); };
    tab.onShowPrompt = [this] (bool shiftHeld) { onAI2ShowPromptClicked (shiftHeld); };
    tab.onPassthrough = [this] { onPassthroughClicked(); };
    tab.onAllowanceTick = [this] { checkAI2QuotaRefetch(); };
    tab.showAlert = [this] (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
    {
        if (alertPresenter)
            alertPresenter (title, message, icon);
        else
            juce::AlertWindow::showMessageBoxAsync (icon, title, message, "OK", this);
    };
}

// Message windows and the viewer are held through pointers that turn null once a window has been
// deleted, so one that the user has already closed is passed over here.
void LeftPanel::closeAIWindows()
{
    for (auto& message : openAIMessages)
        if (auto* window = message.getComponent())
        {
            window->setLookAndFeel (nullptr); // the panel's look goes with the panel
            delete window;
        }
    openAIMessages.clear();

    // A viewer without its panel is of no use, and would outlive the plug-in's code.
    if (auto* viewer = promptViewerWindow.getComponent())
        delete viewer;
}

PromptViewerWindow* LeftPanel::getPromptViewerWindow() const noexcept
{
    return promptViewerWindow.getComponent();
}

// Unlike warnAI, this opens a window of its own in the panel's look and keeps track of it, so that
// closeAIWindows can remove it while it is still open. With alertPresenter set, no window is made.
void LeftPanel::showAIMessage (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
{
    if (alertPresenter)
    {
        alertPresenter (title, message, icon);
        return;
    }

    auto* window = new juce::AlertWindow (title, message, icon);
    window->setLookAndFeel (&panelLookAndFeel);
    window->setAlwaysOnTop (true);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    openAIMessages.removeIf ([] (const auto& open) { return open == nullptr; });
    openAIMessages.add (window);

    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    // The last argument makes the window delete itself once dismissed, after the callback has run.
    // The callback takes the panel's look off first and holds only a weak pointer to the window,
    // so it touches neither the panel nor a window that closeAIWindows has already deleted.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe] (int)
                                 {
                                     if (auto* dismissed = safe.getComponent())
                                         dismissed->setLookAndFeel (nullptr);
                                 }),
                             true);
}

void LeftPanel::warnAI (const juce::String& title, const juce::String& message)
{
    if (alertPresenter)
        alertPresenter (title, message, juce::MessageBoxIconType::WarningIcon);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

//==============================================================================
// The input line.

void LeftPanel::updateAI2InputInfo()
{
    auto& tab = getAITab();
    if (processor.getRecordState() != RecordState::Stopped)
    {
        tab.setInputInfo (noInputText);
        return;
    }

    const auto take = processor.copyMasterTake();
    const double tempo = processor.getRecordingTempo();
    const auto metadata = MusicAnalyzer::extractMetadata (take, processor.getUsableSampleRate(), tempo);
    // Beats per second times seconds gives beats, and a quarter of that gives bars of four beats:
    // 120 / 60 * 8 * 0.25 = 4.0 bars for an 8 second loop at 120 BPM.
    const double bars = tempo / 60.0 * loopSeconds() * 0.25;

    tab.setInputInfo ("Input: " + metadata.key + " - " + juce::String ((int) tempo) + " BPM - " + juce::String (bars, 1) + " bars - "
                      + juce::String (AIAnswerReader::countNotes (take)) + " notes\n"
                      + "Range: " + juce::MidiMessage::getMidiNoteName (metadata.lowestNote, true, true, 4) + "-"
                      + juce::MidiMessage::getMidiNoteName (metadata.highestNote, true, true, 4));
}

//==============================================================================
// The run.

std::unique_ptr<LLMProvider> LeftPanel::getDefaultProvider (const juce::String& id)
{
    // An id passed in wins over the user's current choice; an empty one means the current choice.
    // Returns null, with a log line giving the reason, when nothing is chosen or the provider is
    // unknown or disabled. The new client is checked for null as well, so callers have to check
    // the result.
    auto& store = settings();
    const auto useId = id.isNotEmpty() ? id : AIProviderChoice::currentProviderId (store);
    if (useId.isEmpty())
    {
        logger().logInfo ("No provider selected or set as default");
        return {};
    }

    const auto entry = store.getProvider (useId);
    if (entry.id.isEmpty())
    {
        logger().logInfo ("Selected provider not found: " + useId);
        return {};
    }
    if (! entry.enabled)
    {
        logger().logInfo ("Selected provider is disabled: " + useId);
        return {};
    }

    logger().logDebug ("getDefaultProvider - Using provider: " + entry.name + " (ID: " + entry.id + ")");
    auto client = createProviderInstance (entry);
    if (client != nullptr)
        client->setJobOwner (aiJobs);
    return client;
}

// Gathers what a run needs in one go: the tab's settings, the tempo and both prompt texts. A run
// sends these same prompts for each variation, so editing the tab or the loop during a run does
// not change what is asked.
LeftPanel::AI2RunParams LeftPanel::makeAI2RunParams (const juce::String& request, const juce::String& providerId) const
{
    auto& tab = getAITab();
    AI2RunParams params;
    params.userText = request;
    params.providerId = providerId;
    params.genre = tab.getSelectedGenre();
    params.boldness = tab.getBoldness();
    // Maps boldness linearly to temperature: 0 gives 0.3, 50 gives 0.75 and 100 gives 1.2.
    params.temperature = params.boldness / 100.0f * 0.9f + 0.3f;
    params.hostTempo = processor.getUsableHostTempo();
    params.tempo = takeOrHostTempo (processor);
    params.loopSeconds = pianoRoll.getModel().getLoopLength();

    GenerationConfig config;
    config.genre = params.genre == "None" ? juce::String ("Natural") : params.genre;
    config.fromRole = "Auto";
    config.toRole = "Auto";
    config.mode = "Natural Language";
    config.boldness = params.boldness;

    // The loop in ticks at 480 to the beat: 8 seconds at 120 BPM are 16 beats, or 7680 ticks. It
    // uses the take's tempo, when there is one, because the loop's seconds were measured at it.
    const int durationTicks = (int) (params.loopSeconds * params.tempo / 60.0 * 480.0);
    params.systemPrompt = PromptGenerator::generateSystemPromptLLMFriendly (config.genre);
    params.userPrompt = PromptGenerator::generateUserPromptLLMFriendly (
        config, pianoRoll.getLoopRegionMidiData(), processor.getUsableSampleRate(), params.tempo, request, durationTicks);
    return params;
}

// The checks come before the run's state is touched, so a refused click leaves nothing to undo. At
// the daily limit or during a run the click is ignored without a message; the other refusals
// explain themselves in a warning.
void LeftPanel::onAI2GenerateClicked()
{
    auto& tab = getAITab();
    if (tab.getGenerateButton().showsDailyLimit() || ai2Running)
        return;

    updateAI2InputInfo();
    if (processor.getRecordState() != RecordState::Stopped)
    {
        warnAI ("No Recording", "Please record or load some MIDI first.");
        return;
    }

    const auto request = tab.getPromptText().trim();
    if (request.isEmpty())
    {
        warnAI ("Empty Prompt", "Please enter what you want the AI to create.");
        return;
    }

    AIPromptAids::rememberPrompt (settings(), request);

    // The provider in use is decided at every click, so a default chosen in the settings window
    // counts at once; the client made here only proves that one can be made.
    const auto providerId = AIProviderChoice::currentProviderId (settings());
    if (providerId.isEmpty() || getDefaultProvider (providerId) == nullptr)
    {
        warnAI ("No Provider", "No default LLM provider configured. Please set one up in Configuration.");
        return;
    }

    ai2RunParams = makeAI2RunParams (request, providerId);
    ai2RequestedCount = tab.getVariationCount();
    ai2CompletedCount = 0;
    ai2UnusableInARow = 0;
    // Must be set before the first request goes out: a client can call back inside sendRequest,
    // and ai2AnswerArrived and ai2RequestFailed ignore whatever comes while this is false, which
    // would leave the button disabled.
    ai2Running = true;
    tab.getGenerateButton().setEnabled (false);
    sendNextAI2Generation();
}

// One turn of the run's loop. Requests go out one at a time: an answer leads through
// ai2AnswerArrived and scheduleNextAI2Request back to here, until the requested count is reached
// or an error ends the run through finishAI2Generation.
void LeftPanel::sendNextAI2Generation()
{
    if (ai2CompletedCount >= ai2RequestedCount)
    {
        finishAI2Generation (true, {}, {});
        return;
    }

    auto& button = getAITab().getGenerateButton();
    button.statusText = progressText (ai2CompletedCount, ai2RequestedCount);
    button.repaint();

    // The provider is looked up afresh for each request, by the id fixed at the start of the run.
    // Choosing another default during a run therefore does not move it, while disabling or
    // removing its provider ends it here.
    std::shared_ptr<LLMProvider> client = getDefaultProvider (ai2RunParams.providerId);
    if (client == nullptr)
    {
        finishAI2Generation (false, "Provider became unavailable.", {});
        return;
    }

    // Both callbacks share the client with this call; whichever runs lets go of it first. A
    // callback that runs inside sendRequest (no key) leaves it alive until sendRequest returns.
    auto share = std::make_shared<std::shared_ptr<LLMProvider>> (client);
    juce::Component::SafePointer<LeftPanel> safe (this);
    client->sendRequest (
        ai2RunParams.userPrompt, ai2RunParams.systemPrompt, ai2RunParams.temperature,
        [safe, share] (const juce::String& answer)
        {
            share->reset();
            if (auto* panel = safe.getComponent())
                panel->ai2AnswerArrived (answer);
        },
        [safe, share] (const juce::String& error)
        {
            share->reset();
            if (auto* panel = safe.getComponent())
                panel->ai2RequestFailed (error);
        });
}

// Turns an answer into a generation, then decides whether to go on. An unusable answer leaves
// ai2CompletedCount as it is, so the same variation is asked for again.
void LeftPanel::ai2AnswerArrived (const juce::String& answer)
{
    if (! ai2Running)
        return;

    bool usable = false;
    try
    {
        // A recording may have begun while the model was working. The take is then not read, and
        // the answer is processed with an empty key and haveTake false. Tempo and sample rate are
        // also read now rather than taken from ai2RunParams, so a change of host tempo during the
        // run counts.
        const bool haveTake = processor.getRecordState() == RecordState::Stopped;
        const double rate = processor.getUsableSampleRate();
        const double tempo = takeOrHostTempo (processor);
        const double hostTempo = processor.getUsableHostTempo();
        const auto takeKey = haveTake ? MusicAnalyzer::extractMetadata (processor.copyMasterTake(), rate, tempo).key : juce::String();
        const auto config = AIAnswerReader::answerConfig (settings().getPostProcessToggles(), haveTake, takeKey, tempo, loopSeconds());

        const auto outcome = AIAnswerReader::read (answer, rate, hostTempo, config);
        if (outcome.usable)
        {
            // Comes before usable is set, so an exception while adding counts the answer as
            // unusable, the same as one thrown while reading it.
            addAI2Generation (outcome.midi);
            usable = true;
        }
        else
        {
            logger().logInfo (outcome.logLine);
        }
    }
    catch (...)
    {
        logger().logInfo ("Failed to parse AI response");
    }

    if (usable)
    {
        ai2UnusableInARow = 0;
    }
    else if (++ai2UnusableInARow >= maximumUnusableAnswers)
    {
        // A model that keeps answering with no notes would otherwise be asked forever.
        finishAI2Generation (false, noUsableNotesText + (ai2CompletedCount > 0 ? succeededSuffix (ai2CompletedCount) : juce::String()), {});
        return;
    }

    scheduleNextAI2Request();
}

void LeftPanel::addAI2Generation (const juce::MidiBuffer& midi)
{
    const auto& held = processor.getGenerationManager().getGenerations();
    const auto providerName = AIProviderChoice::displayName (settings(), ai2RunParams.providerId);

    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = AIResultNaming::nextFilename ("generation_", held);
    generation.midi = midi;
    generation.transformationType = providerName + ": " + shortRequest (ai2RunParams.userText);

    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("boldness", (double) ai2RunParams.boldness);
    parameters->setProperty ("prompt", ai2RunParams.userText);
    parameters->setProperty ("provider", providerName);
    generation.parameters = juce::var (parameters);

    generation.timestamp = juce::Time::currentTimeMillis();
    // The answer was converted at the host's tempo and the processor's usable rate, so both are
    // stored with it, and the loop end below is measured at the host's tempo too.
    generation.generationTempo = processor.getUsableHostTempo();
    generation.sampleRateHz = processor.getUsableSampleRate();
    generation.targetReceiverUuid = held.isEmpty() ? juce::String() : held.getLast().targetReceiverUuid;
    generation.loopStartTime = 0.0;
    generation.loopEndTime = loopEndAtHostTempo (processor, loopSeconds());

    // The run's first result is armed for the next bar, as every tab's first result is.
    if (ai2CompletedCount == 0)
        processor.addAndArmGenerations ({ generation });
    else
        processor.addGeneration (generation);
    // Raised only after the add, since the test above needs zero for the first result, and an
    // exception on the way must not count as a finished variation.
    ++ai2CompletedCount;
}

void LeftPanel::scheduleNextAI2Request()
{
    if (ai2CompletedCount >= ai2RequestedCount)
    {
        finishAI2Generation (true, {}, {});
        return;
    }

    juce::Component::SafePointer<LeftPanel> safe (this);
    // The delayed call cannot be taken back, so it checks on arrival that the panel still exists
    // and that a run is still on.
    juce::Timer::callAfterDelay (ai2RequestSpacingMs,
                                 [safe]
                                 {
                                     if (auto* panel = safe.getComponent(); panel != nullptr && panel->ai2Running)
                                         panel->sendNextAI2Generation();
                                 });
}

// An error ends the run at once, with no second try; variations already added stay.
void LeftPanel::ai2RequestFailed (const juce::String& error)
{
    if (! ai2Running)
        return;

    // The client keeps keys out of its texts; this is only a second guard for what a service
    // may have echoed.
    const auto key = settings().getProvider (ai2RunParams.providerId).apiKey;
    const auto text = key.isNotEmpty() ? LLMRequestSupport::withoutSecret (error, key) : error;
    logger().logInfo ("AI 2 sequential generation error: " + text);

    juce::String code, message (text);
    // An error may carry a code in front of its text: "ovcode:daily_limit|Limit reached" gives the
    // code "daily_limit" and the message "Limit reached". The 7 is the length of "ovcode:".
    // Without the prefix or the bar, the whole text is the message and the code stays empty.
    if (text.startsWith ("ovcode:") && text.containsChar ('|'))
    {
        code = text.substring (7).upToFirstOccurrenceOf ("|", false, false);
        message = text.fromFirstOccurrenceOf ("|", false, false);
    }

    if (ai2CompletedCount >= 1)
        message << succeededSuffix (ai2CompletedCount);

    finishAI2Generation (false, message, code);
}

// Success and failure both end here. The counts are copied before the reset because the message
// still needs them, and clearing ai2Running makes late answers and delayed calls drop out. A
// success shows no message.
void LeftPanel::finishAI2Generation (bool success, const juce::String& error, const juce::String& code)
{
    const int requested = ai2RequestedCount, completed = ai2CompletedCount;
    ai2Running = false;
    ai2RequestedCount = 0;
    ai2CompletedCount = 0;
    ai2UnusableInARow = 0;

    auto& button = getAITab().getGenerateButton();
    button.setEnabled (true);
    button.statusText = {};
    button.repaint();

    // Reaching the daily limit after some results is reported as information, such as "2 of 4
    // generated - daily limit reached". Reaching it before the first result falls through to the
    // ordinary error.
    if (! success && code == "daily_limit" && completed >= 1)
        showAIMessage ("AI Generation", juce::String (completed) + " of " + juce::String (requested) + " generated - daily limit reached",
                       juce::MessageBoxIconType::InfoIcon);
    else if (! success && error.isNotEmpty())
        showAIMessage ("Generation Error", "Failed to generate: " + error, juce::MessageBoxIconType::WarningIcon);

    refreshAI2Quota();
}

//==============================================================================
// The hosted service's allowance.

void LeftPanel::showAI2Quota (bool shown)
{
    auto& button = getAITab().getGenerateButton();
    ai2HasQuota = shown;
    button.hasQuota = shown;
    if (shown)
        button.quota = ai2Quota;
    button.updateTooltip();
    button.repaint();
    // Asked last, once the button holds the new figures; only a button at its daily limit needs
    // watching for the reset.
    getAITab().watchAllowance (button.showsDailyLimit());
}

// Only one fetch runs at a time. Calls made during a fetch are folded into one pending request,
// which ai2QuotaArrived carries out, so the last caller still gets fresh figures. With any
// provider other than the hosted one, the allowance is hidden instead.
void LeftPanel::refreshAI2Quota()
{
    const auto providerId = AIProviderChoice::currentProviderId (settings());
    if (providerId != BuiltInProviders::hostedId)
    {
        showAI2Quota (false);
        return;
    }

    if (ai2QuotaFetchInProgress)
    {
        ai2QuotaRefreshPending = true;
        return;
    }

    ai2QuotaFetchInProgress = true;
    // Taken at the start of the fetch, so a failed one also holds back the next automatic try.
    ai2LastQuotaFetchMs = juce::Time::getMillisecondCounter();

    juce::Component::SafePointer<LeftPanel> safe (this);
    OrvantisAI::fetchQuotaAsync (
        settings().getProvider (providerId).apiKey,
        [safe] (const OrvantisAI::Quota& quota)
        {
            if (auto* panel = safe.getComponent())
                panel->ai2QuotaArrived (quota);
        },
        &aiJobs);
}

void LeftPanel::ai2QuotaArrived (const OrvantisAI::Quota& quota)
{
    ai2QuotaFetchInProgress = false;

    // The user may have chosen another provider while the fetch was running. A fetch that failed
    // changes nothing, so the last known figures stay up.
    if (AIProviderChoice::currentProviderId (settings()) != BuiltInProviders::hostedId)
    {
        showAI2Quota (false);
    }
    else if (quota.ok)
    {
        ai2Quota = quota;
        showAI2Quota (true);
    }

    if (ai2QuotaRefreshPending)
    {
        // Cleared before the call; left set, it would make the next arrival start another fetch,
        // and so on without end.
        ai2QuotaRefreshPending = false;
        refreshAI2Quota();
    }
}

void LeftPanel::checkAI2QuotaRefetch()
{
    checkAI2QuotaRefetchAt (juce::Time::getMillisecondCounter(), juce::Time::currentTimeMillis());
}

void LeftPanel::checkAI2QuotaRefetchAt (juce::uint32 counterMs, juce::int64 nowMs)
{
    // Fetches again once a daily allowance has passed its reset time. A run in progress is left
    // alone because finishAI2Generation refreshes the allowance itself.
    if (! ai2HasQuota || ai2QuotaFetchInProgress || ai2Running || ai2Quota.mode != OrvantisAI::dailyMode)
        return;
    if (nowMs < ai2Quota.resetsAt)
        return;
    // If the service still gives an old reset time, nowMs stays past it and each tick would fetch
    // again; the interval limits that.
    if (quotaQueryIntervalPassed (counterMs, ai2LastQuotaFetchMs))
        refreshAI2Quota();
}

//==============================================================================
// The test buttons.

void LeftPanel::onAI2ShowPromptClicked (bool shiftHeld)
{
    if (! shiftHeld)
        return;

    logger().logDebug ("LeftPanel::onAI2ShowPromptClicked - Showing full prompt");
    if (auto* open = promptViewerWindow.getComponent())
    {
        open->toFront (true); // it keeps the prompts it was opened with
        return;
    }

    const auto params = makeAI2RunParams (getAITab().getPromptText().trim(), {});
    promptViewerWindow = new PromptViewerWindow (params.systemPrompt, params.userPrompt, this);
}

// Turns the loop region into JSON and back through post-processing, with no model involved, so the
// result shows what post-processing alone does to the notes.
void LeftPanel::onPassthroughClicked()
{
    logger().logDebug ("LeftPanel::onPassthroughClicked - Testing post-processing without LLM");
    if (processor.getRecordState() != RecordState::Stopped)
    {
        warnAI ("No Recording", "Please record or load some MIDI first.");
        return;
    }

    const double rate = processor.getUsableSampleRate();
    const double tempo = takeOrHostTempo (processor);
    const double hostTempo = processor.getUsableHostTempo();
    const double loop = loopSeconds();
    const auto midi = pianoRoll.getLoopRegionMidiData();
    // The JSON is written at the take's tempo but read back at the host's, which is why
    // loopEndAtHostTempo rescales the loop end below.
    const auto json = MidiProcessor::midiToJson (midi, rate, tempo, 0);
    logger().logDebug ("Passthrough input JSON: " + json.substring (0, 200) + "...");

    const auto config = AIAnswerReader::passthroughConfig (settings().getPostProcessToggles(),
                                                           MusicAnalyzer::extractMetadata (midi, rate, tempo).key, tempo, loop);
    logger().logDebug ("Passthrough config: key=" + config.key + ", pitch=" + juce::String (config.minPitch) + "-"
                       + juce::String (config.maxPitch) + ", maxTicks=" + juce::String (config.targetLengthTicks));

    const auto result = MidiProcessor::jsonToMidiWithPostProcess (json, rate, hostTempo, &config);
    if (result.isEmpty())
    {
        warnAI ("Processing Error", "Post-processing produced no output.");
        return;
    }

    logger().logInfo ("Passthrough result: " + juce::String (AIAnswerReader::countNotes (result)) + " notes after post-processing");

    Generation generation;
    generation.id = Generation::makeId();
    generation.filename = AIResultNaming::nextFilename ("passthrough_", processor.getGenerationManager().getGenerations());
    generation.midi = result;
    generation.transformationType = "Passthrough (Post-Process Test)";
    generation.timestamp = juce::Time::currentTimeMillis();
    generation.generationTempo = hostTempo;
    generation.sampleRateHz = rate;
    generation.loopStartTime = 0.0;
    generation.loopEndTime = loopEndAtHostTempo (processor, loop);
    processor.addGeneration (generation);
}
