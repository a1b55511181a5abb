/*
 * Drives a left panel with its AI tab open over a real processor, and supplies the canned answers
 * and provider entries that let requests run against a loopback server. The rig's constructor
 * points the hosted service at a closed port and sets the tempo before it builds the panel, then
 * collects alerts as text. Tests add a provider, load a phrase, type, click Generate and wait for
 * the run to end.
 */
#include "AITabTestSupport.h"

#include "AiTestSupport.h"
#include "settings/SettingsManager.h"
#include "tests/helpers/ClosedPort.h"
#include "tests/helpers/MidiFixtures.h"
#include "tests/helpers/TestHome.h"
#include "tests/ui/UiTestSupport.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace orvantis::test
{
const juce::String chatPath ("/v1/chat/completions");

// Xlib's default handler ends the process on a protocol error. This one ignores such errors, for
// the whole process and from then on, since the old handler is not put back.
void tolerateWindowManagerHints()
{
#if JUCE_LINUX
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
}

// Wraps the content where a chat completion carries it, at choices[0].message.content. A delay
// holds the reply back, so a test can look at a run in progress.
LoopbackHttpServer::Reply chatReply (const juce::String& content, int delayMs)
{
    auto* message = new juce::DynamicObject();
    message->setProperty ("role", "assistant");
    message->setProperty ("content", content);
    auto* choice = new juce::DynamicObject();
    choice->setProperty ("index", 0);
    choice->setProperty ("message", juce::var (message));
    auto* body = new juce::DynamicObject();
    body->setProperty ("choices", juce::Array<juce::var> { juce::var (choice) });

    auto reply = LoopbackHttpServer::json (juce::JSON::toString (juce::var (body)));
    reply.delayMs = delayMs;
    return reply;
}

juce::String noteList (int count)
{
    juce::StringArray notes;
    // Starts are 120 apart and lengths are 120, so notes follow one another without overlap; two
    // notes give [[60,0,120,100],[61,120,120,100]].
    for (int i = 0; i < count; ++i)
        notes.add ("[" + juce::String (60 + i % 12) + "," + juce::String (i * 120) + ",120,100]");
    return "[" + notes.joinIntoString (",") + "]";
}

LLMProviderConfig loopbackProvider (const LoopbackHttpServer& server, const juce::String& name, const juce::String& key, bool enabled)
{
    // A fresh id for each call keeps entries apart even when they share a name.
    return { juce::Uuid().toString(), name, "openai-compatible", server.baseUrl() + chatPath, "test-model", key, enabled };
}

void addProvider (const LLMProviderConfig& entry, bool makeDefault)
{
    auto& settings = *SettingsManager::getInstance();
    settings.addProvider (entry);
    if (makeDefault)
        settings.setDefaultProviderId (entry.id);
}

AITabRig::Theme::Theme()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
}

AITabRig::Theme::~Theme()
{
    // The default must be cleared here, because the look is a member and is destroyed right after
    // this body.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

AITabRig::AITabRig()
{
    // Until a test points it at its server, the hosted service is a port where nothing listens.
    useLoopbackServices ("http://127.0.0.1:" + juce::String (closedLoopbackPort()), {});
    driver.playHead().setTempo (120.0);
    driver.processBlock();

    panel = std::make_unique<LeftPanel> (processor);
    panel->setSize (450, 800);
    panel->setAlertPresenter ([this] (const juce::String& title, const juce::String& message, juce::MessageBoxIconType)
                              { alerts.add (title + ": " + message); });
    panel->getTabs().setCurrentTabIndex (LeftPanel::aiTabIndex);
    runPendingMessages();
}

AITabRig::~AITabRig()
{
    // The panel refers to the processor and its alert callback to this rig, so it goes before any
    // other member.
    panel.reset();
}

void AITabRig::loadPhrase()
{
    // Four beats at 120 BPM last 2 seconds, so the loop is exactly one bar.
    panel->loadMidiFromGeneration (makeBuffer ({ { 60, 0.0, 1.0 }, { 64, 1.0, 1.0 }, { 67, 2.0, 1.0 }, { 72, 3.0, 1.0 } }), 44100.0, 120.0,
                                   2.0);
    processor.handleUpdateNowIfNeeded();
    panel->updateAI2InputInfo();
}

void AITabRig::type (const juce::String& text)
{
    auto& editor = tab().getPromptEditor();
    editor.setCaretPosition (editor.getTotalNumChars());
    editor.insertTextAtCaret (text);
}

void AITabRig::chooseCount (int count)
{
    auto& chip = tab().getVariationSelector().getChip (count - 1);
    chip.mouseDown (mouseAt (chip, { 5, 5 }));
}

void AITabRig::clickGenerate()
{
    auto& b = button();
    clickAt (b, b.getLocalBounds().getCentre());
}

bool AITabRig::waitForRunEnd()
{
    return runMessageLoopUntil ([this] { return ! panel->isAI2Running(); });
}
} // namespace orvantis::test
