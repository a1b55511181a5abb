#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells its owner whenever a component's place in its window changes: the component or one of
    its parents moved or was resized (a viewport scrolling it, a page laid out again at another
    height), it was shown or hidden, or it was moved to another parent (a tab page swapped in).

    Message thread only. The watched component may go first; the watcher then stays silent. */
class ComponentPlaceWatcher : private juce::ComponentMovementWatcher
{
public:
    ComponentPlaceWatcher (juce::Component& componentToWatch, std::function<void()> placeChanged);

private:
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    std::function<void()> onPlaceChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentPlaceWatcher)
};
