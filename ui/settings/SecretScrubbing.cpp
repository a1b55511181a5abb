/*
 * Takes credentials out of juce::var trees and plain text. Two functions blank by place:
 * blankSecretMembers goes by a member's name and blankEndpointQueries by a web address's query,
 * and both can gather what they removed in a list. A SecretStriker built from such a list then
 * lets strikeSecrets and redactKeys remove the same values wherever else they turn up. The
 * blanking therefore has to run before that striker is built, or the striker won't know those
 * values.
 */
#include "ui/settings/SecretScrubbing.h"

#include "platform/SafeJson.h"
#include "ui/settings/SecretStriker.h"

namespace SecretScrubbing
{
namespace
{
constexpr const char* redactedText = SecretStriker::redactedText;
constexpr size_t shortestKnownSecret = SecretStriker::shortestSecret;
constexpr size_t shortestAnonymousKey = 24;

// Plain ASCII tests, independent of locale. Bytes of multi-byte UTF-8 characters fail them, so
// such characters end a run and are copied through whole.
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
    // The eight-byte minimum counts the prefix: "sk-12345" is a key, while "sk-1234" falls through
    // to the length test below and stays.
    if ((run.rfind ("sk-", 0) == 0 || run.rfind ("AIza", 0) == 0) && run.size() >= shortestKnownSecret)
        return true;

    // The UUID test is needed because dashes are key characters: a UUID is one run of 36, and
    // would otherwise go whenever it mixes letters and digits.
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

bool isWebAddress (const juce::String& text)
{
    return text.startsWithIgnoreCase ("http://") || text.startsWithIgnoreCase ("https://");
}

/** A web address with the value of every parameter of its query emptied ("?key=abc&alt=sse"
    becomes "?key=&alt="); a parameter without "=" is a value and goes whole. The emptied
    values, and their decoded forms, go into `blanked`. */
juce::String withQueryValuesBlanked (const juce::String& text, juce::StringArray* blanked)
{
    if (! isWebAddress (text) || ! text.containsChar ('?'))
        return text;

    const auto address = text.upToFirstOccurrenceOf ("?", false, false);
    const auto rest = text.fromFirstOccurrenceOf ("?", false, false);
    const auto query = rest.upToFirstOccurrenceOf ("#", false, false);
    const auto fragment = rest.fromFirstOccurrenceOf ("#", true, false);

    juce::StringArray parameters;
    parameters.addTokens (query, "&", {});
    for (auto& parameter : parameters)
    {
        const auto hasName = parameter.containsChar ('=');
        const auto value = hasName ? parameter.fromFirstOccurrenceOf ("=", false, false) : parameter;
        if (blanked != nullptr && value.isNotEmpty())
        {
            // Both spellings are kept because another file may quote the value either way: "a%2Bb"
            // is added along with "a+b".
            blanked->add (value);
            blanked->add (juce::URL::removeEscapeChars (value));
        }
        parameter = hasName ? parameter.upToFirstOccurrenceOf ("=", true, false) : juce::String();
    }

    return address + "?" + parameters.joinIntoString ("&") + fragment;
}

// Lengths are in bytes, as the striker expects. Secrets consist of whole UTF-8 characters, so
// cutting them out leaves valid UTF-8 for the conversion back.
juce::String struckText (const juce::String& text, const SecretStriker& striker)
{
    const auto struck = striker.strike ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
    return juce::String::fromUTF8 (struck.data(), (int) struck.size());
}

/** Calls `onText` with every text at any depth, and `onMembers` with the members of every
    object once its members' values have been walked. */
template <typename OnText, typename OnMembers> void walk (juce::var& value, OnText&& onText, OnMembers&& onMembers)
{
    if (auto* array = value.getArray())
    {
        for (auto& element : *array)
            walk (element, onText, onMembers);
        return;
    }

    if (auto* object = value.getDynamicObject())
    {
        // A reference to the object's own set, so what the callbacks assign changes the tree in
        // place.
        auto& members = object->getProperties();
        for (int i = 0; i < members.size(); ++i)
            walk (*members.getVarPointerAt (i), onText, onMembers);
        onMembers (members);
        return;
    }

    if (value.isString())
        onText (value);
}

// Copies the text run by run, judging each maximal run as a whole. Continuing at the run's end
// means no byte is judged as part of two runs.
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

// A plain substring test that prefers blanking too much: "apiKey" matches, and so does
// "maxTokens".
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
        // A matching member is blanked whole and not descended into. Its texts must be collected
        // before the assignment, which discards them.
        if (isSecretName (members.getName (i).toString()))
        {
            // A legacy object of keys gives up each of its texts.
            if (blanked != nullptr)
                orvantis::collectTexts (*member, *blanked);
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
    // Builds a striker for this one call and picks the overload below. For several texts, build
    // the striker once and call that overload directly.
    return redactKeys (text, SecretStriker (knownSecrets));
}

// Known secrets go first, while the text is still intact: a secret with a dot in it spans several
// runs, and replacing one of those runs first would stop it from matching. The inserted
// "[redacted]" survives the second pass, as its brackets bound a run of just eight letters.
std::string redactKeys (std::string_view text, const SecretStriker& striker)
{
    return strikeKeyLikeRuns (striker.strike (text));
}

void blankEndpointQueries (juce::var& value, juce::StringArray* blanked)
{
    // Texts that aren't web addresses with a "?" come back unchanged, and member names are left
    // alone.
    walk (
        value, [blanked] (juce::var& text) { text = withQueryValuesBlanked (text.toString(), blanked); }, [] (juce::NamedValueSet&) {});
}

void strikeSecrets (juce::var& value, const SecretStriker& striker)
{
    walk (
        value, [&striker] (juce::var& text) { text = struckText (text.toString(), striker); },
        [&striker] (juce::NamedValueSet& members)
        {
            // A key may even sit in a member's name; the members keep their order.
            bool renamed = false;
            for (const auto& member : members)
                renamed = renamed || struckText (member.name.toString(), striker) != member.name.toString();

            if (! renamed)
                return;

            // Rebuilt in the old order under the struck names. The values were already struck,
            // because the walk handles an object's values before its names.
            juce::NamedValueSet struck;
            for (const auto& member : members)
                struck.set (struckText (member.name.toString(), striker), member.value);
            members = struck;
        });
}
} // namespace SecretScrubbing
