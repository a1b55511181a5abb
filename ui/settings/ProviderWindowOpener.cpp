/*
 * Opens nothing: both arguments are ignored and callers get null.
 */
#include "ui/settings/ProviderWindowOpener.h"

juce::DocumentWindow* openProviderWindow (juce::Component&, std::function<void()>)
{
    return nullptr;
}
