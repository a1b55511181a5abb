#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvantis::test
{
/** Sets (or, with no value, unsets) an environment variable of this process for its lifetime,
    and puts back what was there before. */
class ScopedVariable
{
public:
    ScopedVariable (const char* name, const std::optional<juce::String>& value);
    ~ScopedVariable();

private:
    static void set (const char* name, const std::optional<juce::String>& value);

    const char* name;
    std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedVariable)
};
} // namespace orvantis::test
