#pragma once

#include <juce_core/juce_core.h>

/** Receiver identities: version-4 uuids written as 32 lower-case hexadecimal digits. */
namespace ReceiverUuid
{
constexpr int length = 32;

/** A fresh random uuid from the system's entropy source. */
juce::String generate();

/** True for exactly 32 lower-case hexadecimal digits. */
bool isValid (const juce::String& text);
} // namespace ReceiverUuid
