/*
 * Adapts the platform's secret service to the CredentialStore interface. Each call passes on the
 * fixed service name and the provider id and runs the answer through toResult, so callers see no
 * platform type.
 */
#include "settings/SecretServiceCredentialStore.h"

#include "platform/SecretService.h"

namespace
{
namespace secrets = orvantis::platform::SecretService;

CredentialStore::Result toResult (const secrets::Result& result)
{
    CredentialStore::Result converted;
    converted.key = result.secret;
    converted.detail = result.detail;

    // No default case, so the compiler can warn when the platform gains a status that has no
    // counterpart here.
    switch (result.status)
    {
    case secrets::Status::ok:
        converted.status = CredentialStore::Status::ok;
        break;
    case secrets::Status::notFound:
        converted.status = CredentialStore::Status::notFound;
        break;
    case secrets::Status::unavailable:
        converted.status = CredentialStore::Status::unavailable;
        break;
    case secrets::Status::failed:
        converted.status = CredentialStore::Status::failed;
        break;
    }

    return converted;
}
} // namespace

CredentialStore::Result SecretServiceCredentialStore::getKey (const juce::String& providerId)
{
    return toResult (secrets::lookup (serviceName, providerId));
}

CredentialStore::Result SecretServiceCredentialStore::setKey (const juce::String& providerId, const juce::String& key)
{
    // The third argument is a label containing the provider id; the key itself travels only in the
    // last one.
    return toResult (secrets::store (serviceName, providerId, "Orvantis API key (" + providerId + ")", key));
}

CredentialStore::Result SecretServiceCredentialStore::removeKey (const juce::String& providerId)
{
    return toResult (secrets::clear (serviceName, providerId));
}
