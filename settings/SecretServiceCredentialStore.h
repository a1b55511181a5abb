#pragma once

#include "settings/CredentialStore.h"

/** The system's secret store: one item per provider id, under the product's fixed service name.
    This is the store SettingsManager uses unless it is given another one. */
class SecretServiceCredentialStore final : public CredentialStore
{
public:
    /** The service name every key is filed under. */
    static constexpr const char* serviceName = "Orvantis";

    Result getKey (const juce::String& providerId) override;
    Result setKey (const juce::String& providerId, const juce::String& key) override;
    Result removeKey (const juce::String& providerId) override;
};
