#pragma once

#include "settings/InMemoryCredentialStore.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace orvantis::test
{
/** Gives the settings store of this test process an in-memory credential store (before its
    first use) and returns it, so the test can look at the keys. */
std::shared_ptr<InMemoryCredentialStore> useInMemoryCredentials();

/** "orvantis" under the application-data folder of the test home. */
juce::File settingsFolder();

/** The settings file the store uses when its folder can be made. */
juce::File settingsFile();

/** Writes the settings file before the store's first use. */
void writeSettingsFile (const juce::String& text);

/** The settings file as JSON (void when it is missing or unparsable). */
juce::var readSettingsFile();

/** The settings document of the store, as JSON text on one line (taken under its lock). */
juce::String documentText();

/** How many log messages contain `text`. */
int countLogMessages (const juce::String& text);

/** A provider entry in stored form, as JSON text. */
juce::String providerJson (const juce::String& id, const juce::String& name, const juce::String& apiKey);
} // namespace orvantis::test
