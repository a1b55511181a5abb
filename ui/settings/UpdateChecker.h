#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** The start-up check for a newer version. Until the check itself is built it never answers;
    cancelling already works as it will: a result still on its way is dropped. */
class UpdateChecker
{
public:
    struct Result
    {
        bool updateAvailable = false;
        juce::String latestVersion;
        juce::String error; ///< empty on success
    };

    UpdateChecker();
    ~UpdateChecker();

    /** Would run the check on a thread of its own and call back on the message thread unless
        cancelled; in this version it starts nothing. */
    void checkForUpdate (std::function<void (Result)> callback);

    /** Drops any result still on its way. */
    void cancel();

    bool isCancelled() const noexcept { return cancelFlag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> cancelFlag;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
