/*
 * Funnels moves, resizes and visibility changes into one callback without arguments, so the owner
 * has to look up the new place itself.
 */
#include "ui/widgets/ComponentPlaceWatcher.h"

ComponentPlaceWatcher::ComponentPlaceWatcher (juce::Component& componentToWatch, std::function<void()> placeChanged)
    : juce::ComponentMovementWatcher (&componentToWatch),
      onPlaceChanged (std::move (placeChanged))
{
}

void ComponentPlaceWatcher::componentMovedOrResized (bool, bool)
{
    if (onPlaceChanged)
        onPlaceChanged();
}

// Pure virtual in the base class, so it needs a body.
void ComponentPlaceWatcher::componentPeerChanged() {}

void ComponentPlaceWatcher::componentVisibilityChanged()
{
    if (onPlaceChanged)
        onPlaceChanged();
}
