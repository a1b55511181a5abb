// A hand-edited "midiHistory" of the settings with its history file, followed by a click on the
// first card of the MIDI history: the entry's tempo, rate and loop and the file's events reach
// the input's roll and the take. Nothing may overflow, and the clip stays within the longest
// phrase. The input is the entry's JSON text, a NUL, then the bytes of history_0.mid.
#include "FuzzSupport.h"

#include "core/processor/PluginProcessor.h"
#include "platform/SafeJson.h"
#include "settings/SettingsManager.h"
#include "ui/master/LeftPanel.h"
#include "ui/views/ClipLengthLimit.h"
#include "ui/views/MidiHistoryOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI framework;
    OrvantisAudioProcessor processor;
    LeftPanel panel { processor };

    Rig() { panel.setSize (450, 800); }
};

Rig* rig = nullptr;

juce::MouseEvent clickAt (juce::Component& component, juce::Point<int> position)
{
    const auto point = position.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), point, {}, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
                             juce::Time::getCurrentTime(), point, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    rig = new Rig(); // lives until the process ends, as the window of a host does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();

    const auto* nul = static_cast<const uint8_t*> (std::memchr (data, 0, size));
    const auto textSize = nul != nullptr ? (size_t) (nul - data) : size;
    // Read as the settings file is read, so a hand-edited history reaches the window as it would.
    juce::var entries;
    if (orvantis::parseJsonBytes (data, textSize, entries).failed())
        return 0;

    auto* settings = SettingsManager::getInstance();
    auto* config = settings->getConfigData().getDynamicObject();
    if (config == nullptr)
        return 0;
    config->setProperty ("midiHistory", entries.isArray() ? entries : juce::var (juce::Array<juce::var> { entries }));

    const auto historyFile = settings->getHistoryCacheDir().getChildFile ("history_0.mid");
    const auto fileSize = nul != nullptr ? size - textSize - 1 : 0;
    orvantis::fuzz::writeFile (historyFile, nul != nullptr ? nul + 1 : data, fileSize);

    rig->panel.showMidiHistoryOverlay(); // no editor around it: built, not shown
    auto* overlay = rig->panel.getHistoryOverlay();
    if (overlay == nullptr)
        return 0;

    overlay->setSize (900, 600);
    if (! overlay->entryBounds.isEmpty())
        overlay->mouseDown (clickAt (*overlay, overlay->entryBounds.getFirst().getCentre()));

    const auto& model = rig->panel.getPianoRoll().getModel();
    if (ClipLengthLimit::exceeds (model.getLengthSeconds(), model.getTempo()))
        orvantis::fuzz::fail ("a history entry gave a clip longer than the longest phrase");

    auto image = rig->panel.getPianoRoll().createComponentSnapshot (rig->panel.getPianoRoll().getLocalBounds(), true, 1.0f);
    juce::ignoreUnused (image);
    return 0;
}
