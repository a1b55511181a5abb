#include "ui/settings/SecretScrubbing.h"

#include <cstring>

namespace SecretScrubbing
{
namespace
{
constexpr const char* redactedText = "[redacted]";
constexpr size_t shortestKnownSecret = 8;
constexpr size_t shortestAnonymousKey = 24;

bool isKeyCharacter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isHexDigit (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/** 8-4-4-4-12 hexadecimal digits. */
bool isUuid (std::string_view run) noexcept
{
    if (run.size() != 36)
        return false;

    for (size_t i = 0; i < run.size(); ++i)
    {
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPlace ? run[i] != '-' : ! isHexDigit (run[i]))
            return false;
    }
    return true;
}

bool looksLikeKey (std::string_view run) noexcept
{
    if ((run.rfind ("sk-", 0) == 0 || run.rfind ("AIza", 0) == 0) && run.size() >= shortestKnownSecret)
        return true;

    if (run.size() < shortestAnonymousKey || isUuid (run))
        return false;

    bool letter = false, digit = false;
    for (const auto c : run)
    {
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        digit = digit || (c >= '0' && c <= '9');
    }
    return letter && digit;
}

void strikeKnown (std::string& text, const juce::StringArray& knownSecrets)
{
    for (const auto& secret : knownSecrets)
    {
        const std::string needle (secret.toRawUTF8());
        if (needle.size() < shortestKnownSecret)
            continue;

        for (auto at = text.find (needle); at != std::string::npos; at = text.find (needle, at + std::strlen (redactedText)))
            text.replace (at, needle.size(), redactedText);
    }
}

void collectTexts (const juce::var& value, juce::StringArray& texts)
{
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            collectTexts (element, texts);
    else if (auto* object = value.getDynamicObject())
        for (const auto& member : object->getProperties())
            collectTexts (member.value, texts);
    else if (! value.isVoid())
        texts.add (value.toString());
}

std::string strikeKeyLikeRuns (const std::string& text)
{
    std::string out;
    out.reserve (text.size());

    for (size_t i = 0; i < text.size();)
    {
        if (! isKeyCharacter (text[i]))
        {
            out += text[i++];
            continue;
        }

        auto end = i;
        while (end < text.size() && isKeyCharacter (text[end]))
            ++end;

        const std::string_view run (text.data() + i, end - i);
        if (looksLikeKey (run))
            out += redactedText;
        else
            out.append (run.data(), run.size());
        i = end;
    }

    return out;
}
} // namespace

bool isSecretName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    return lower.contains ("key") || lower.contains ("token") || lower.contains ("secret");
}

void blankSecretMembers (juce::var& value, juce::StringArray* blanked)
{
    if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            blankSecretMembers (element, blanked);
        return;
    }

    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;

    auto& members = object->getProperties();
    for (int i = 0; i < members.size(); ++i)
    {
        auto* member = members.getVarPointerAt (i);
        if (isSecretName (members.getName (i).toString()))
        {
            // A legacy object of keys gives up each of its texts.
            if (blanked != nullptr)
                collectTexts (*member, *blanked);
            *member = juce::String();
        }
        else
        {
            blankSecretMembers (*member, blanked);
        }
    }
}

std::string redactKeys (std::string text, const juce::StringArray& knownSecrets)
{
    strikeKnown (text, knownSecrets);
    return strikeKeyLikeRuns (text);
}
} // namespace SecretScrubbing
