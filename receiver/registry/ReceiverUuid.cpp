#include "receiver/registry/ReceiverUuid.h"

#include <array>
#include <random>

namespace ReceiverUuid
{
juce::String generate()
{
    // Two receivers started at the same moment in two processes must not meet: each uuid takes
    // all of its 122 random bits from the system's entropy source.
    std::random_device entropy;
    std::array<juce::uint8, 16> bytes {};

    for (size_t i = 0; i < bytes.size(); i += 4)
    {
        const auto word = (juce::uint32) entropy();
        for (size_t b = 0; b < 4; ++b)
            bytes[i + b] = (juce::uint8) (word >> (8 * b));
    }

    bytes[6] = (juce::uint8) ((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = (juce::uint8) ((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant

    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
}

bool isValid (const juce::String& text)
{
    if (text.length() != length)
        return false;

    for (auto c : text)
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;

    return true;
}
} // namespace ReceiverUuid
