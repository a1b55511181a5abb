/*
 * Saves a variable's value, replaces it, and restores it on destruction; an unset variable is
 * unset again.
 */
#include "helpers/ScopedVariable.h"

#include <cstdlib>

namespace orvantis::test
{
ScopedVariable::ScopedVariable (const char* variableName, const std::optional<juce::String>& value) : name (variableName)
{
    // Copied, since changing the environment may invalidate getenv()'s pointer.
    if (const auto* current = std::getenv (name))
        previous = juce::String::fromUTF8 (current);

    set (name, value);
}

ScopedVariable::~ScopedVariable()
{
    set (name, previous);
}

void ScopedVariable::set (const char* variable, const std::optional<juce::String>& value)
{
#if JUCE_WINDOWS
    // On Windows an empty value removes the variable.
    _putenv_s (variable, value.has_value() ? value->toRawUTF8() : "");
#else
    if (value.has_value())
        ::setenv (variable, value->toRawUTF8(), 1);
    else
        ::unsetenv (variable);
#endif
}
} // namespace orvantis::test
