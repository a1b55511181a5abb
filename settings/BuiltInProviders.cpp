/*
 * Builds the default provider entries and converts entries to and from the dynamic objects they
 * are stored as. The standard set comes from a constant table joined with the caller's keys, while
 * the hosted entry is put together from the configured service address. Both conversions use the
 * same property names, so a renamed property must change in the writer and the reader together.
 */
#include "settings/BuiltInProviders.h"

namespace
{
struct StandardProvider
{
    const char* name;
    const char* type;
    const char* endpoint;
    const char* model;
};

// `makeStandardSet` pairs row i with element i of its key array, so a row added or moved here
// needs the same change there.
constexpr StandardProvider standardProviders[] = {
    { "Gemini", "gemini", "https://generativelanguage.googleapis.com/v1/models", "gemini-2.5-flash-lite" },
    { "OpenAI", "openai-compatible", "https://api.openai.com/v1/chat/completions", "gpt-4" },
    { "Llama (Groq)", "openai-compatible", "https://api.groq.com/openai/v1/chat/completions", "llama-3.3-70b-versatile" },
};
} // namespace

juce::Array<LLMProviderConfig> BuiltInProviders::makeStandardSet (const juce::String& geminiKey, const juce::String& openAiKey,
                                                                  const juce::String& llamaKey)
{
    const juce::String keys[] = { geminiKey, openAiKey, llamaKey };
    juce::Array<LLMProviderConfig> set;

    for (size_t i = 0; i < std::size (standardProviders); ++i)
    {
        const auto& provider = standardProviders[i];
        // Ids are made anew on each call, so two sets never share them; an entry is enabled even
        // when its key is empty.
        set.add ({ makeId(), provider.name, provider.type, provider.endpoint, provider.model, keys[i], true });
    }

    return set;
}

// Unlike the standard entries, this one has a fixed id, so it can be recognised again among stored
// entries.
LLMProviderConfig BuiltInProviders::makeHostedEntry()
{
    return {
        hostedId, "Orvantis AI", "openai-compatible", juce::String (ORVANTIS_SERVICE_BASE_URL) + "/v1/chat/completions", "orvantis-default",
        {},       true
    };
}

juce::String BuiltInProviders::makeId()
{
    return juce::Uuid().toString().toLowerCase();
}

juce::var BuiltInProviders::toVar (const LLMProviderConfig& config)
{
    // The returned var holds a reference to this reference-counted object, which is deleted with
    // its last reference.
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", config.id);
    writeFieldsExceptId (*object, config);
    return juce::var (object);
}

// Setting a property that exists replaces its value in place, and a missing one is appended;
// properties not named here stay untouched.
void BuiltInProviders::writeFieldsExceptId (juce::DynamicObject& entry, const LLMProviderConfig& config)
{
    entry.setProperty ("name", config.name);
    entry.setProperty ("type", config.type);
    entry.setProperty ("endpoint", config.endpoint);
    entry.setProperty ("model", config.model);
    entry.setProperty ("apiKey", config.apiKey);
    entry.setProperty ("enabled", config.enabled);
}

LLMProviderConfig BuiltInProviders::fromVar (const juce::var& entry)
{
    auto* object = entry.getDynamicObject();
    // Anything but an object, such as a number or an empty var, gives a default-constructed
    // config.
    if (object == nullptr)
        return {};

    // A value that is present but not text is converted, so a stored number 5 reads as "5".
    auto text = [object] (const char* key)
    {
        const auto* value = object->getProperties().getVarPointer (key);
        return value != nullptr ? value->toString() : juce::String();
    };

    const auto* enabled = object->getProperties().getVarPointer ("enabled");
    return {
        text ("id"), text ("name"), text ("type"), text ("endpoint"), text ("model"), text ("apiKey"), enabled != nullptr && (bool) *enabled
    };
}
