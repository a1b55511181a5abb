// The update server's reply, as the update check reads a body within its size cap: whatever the
// bytes, a result is an error or a short dotted version, never both, and nothing in between
// overflows or runs the thread out of stack.
#include "FuzzSupport.h"

#include "ai/JsonText.h"
#include "ui/settings/UpdateChecker.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > UpdateChecker::Limits().maximumReplyBytes)
        return -1;

    // The exchange hands the check its body decoded this way.
    const auto result = UpdateChecker::readReply (JsonText::decode (data, size));

    if (result.error.isEmpty() != UpdateChecker::isValidVersion (result.latestVersion))
        orvantis::fuzz::fail ("a reply gave a version and an error, or neither");
    if (result.updateAvailable && result.error.isNotEmpty())
        orvantis::fuzz::fail ("a failed check reported an update");
    return 0;
}
