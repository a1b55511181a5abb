// Runs against a real Secret Service: the script beside this file starts a D-Bus session with its
// own unlocked keyring and a temporary home, then runs the two halves of the round trip as two
// processes, as two runs of a host would.
#include "platform/SecretService.h"
#include "settings/OVLogger.h"
#include "settings/SecretServiceCredentialStore.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
namespace secrets = orvantis::platform::SecretService;

const juce::String providerId ("integration-test-provider");

juce::String secretOfThisRun()
{
    return juce::SystemStats::getEnvironmentVariable ("ORVANTIS_TEST_SECRET", {});
}

juce::File configFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("orvantis");
}

void expectNoFileHolds (const juce::String& secret)
{
    OVLogger::getInstance()->flushQueuedLines();

    for (const auto& file : configFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (file.loadFileAsString().contains (secret)) << file.getFullPathName();

    EXPECT_TRUE (configFolder().getChildFile ("config.json").existsAsFile());
    EXPECT_TRUE (configFolder().getChildFile ("logs").getChildFile ("Orvantis.log").existsAsFile());
}
} // namespace

TEST (SecretServiceRoundTrip, StoreAKeyThroughTheSettings)
{
    const auto secret = secretOfThisRun();
    ASSERT_TRUE (secret.isNotEmpty());

    auto* settings = SettingsManager::getInstance();
    settings->addProvider (
        { providerId, "Integration", "openai-compatible", "https://example.invalid/v1/chat/completions", "m", secret, true });
    settings->save();

    const auto stored = secrets::lookup (SecretServiceCredentialStore::serviceName, providerId);
    ASSERT_EQ (stored.status, secrets::Status::ok) << stored.detail;
    EXPECT_TRUE (stored.secret == secret); // a failure must not print the key

    EXPECT_EQ (secrets::lookup (SecretServiceCredentialStore::serviceName, "nobody").status, secrets::Status::notFound);
    expectNoFileHolds (secret);
}

TEST (SecretServiceRoundTrip, ReadTheKeyBackInANewProcess)
{
    const auto secret = secretOfThisRun();
    ASSERT_TRUE (secret.isNotEmpty());

    auto* settings = SettingsManager::getInstance();
    EXPECT_TRUE (settings->getProvider (providerId).apiKey == secret);
    expectNoFileHolds (secret);

    settings->removeProvider (providerId);
    settings->save();

    EXPECT_EQ (secrets::lookup (SecretServiceCredentialStore::serviceName, providerId).status, secrets::Status::notFound);
    EXPECT_EQ (secrets::clear (SecretServiceCredentialStore::serviceName, providerId).status, secrets::Status::notFound);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
