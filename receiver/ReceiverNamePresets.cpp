#include "receiver/ReceiverNamePresets.h"

#include "platform/SafeFiles.h"

namespace ReceiverNamePresets
{
namespace
{
juce::var parseJson (const juce::String& text)
{
    const auto body = text.trimStart();

    if (! (body.startsWithChar ('{') || body.startsWithChar ('[')))
        return {};

    juce::var value;
    return juce::JSON::parse (body, value).wasOk() ? value : juce::var();
}
} // namespace

juce::File getPresetsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("orvantis")
        .getChildFile ("receiver_config.json");
}

juce::StringArray load()
{
    juce::StringArray names;
    const auto file = getPresetsFile();

    if (file.existsAsFile())
    {
        const auto value = parseJson (file.loadFileAsString());

        if (auto* list = value.getProperty ("presets", {}).getArray(); list != nullptr && value.isObject())
            for (int i = 0; i < juce::jmin (list->size(), maxPresets); ++i)
                names.add (list->getReference (i).toString());
    }

    return names.isEmpty() ? defaultNames() : names;
}

bool save (const juce::StringArray& names)
{
    const auto file = getPresetsFile();

    if (! orvantis::makeFolder (file.getParentDirectory()))
        return false;

    juce::Array<juce::var> list;
    for (const auto& name : names)
        list.add (name);

    auto* object = new juce::DynamicObject();
    object->setProperty ("presets", list);

    // Written to a temporary file beside the old one and renamed over it.
    return orvantis::replaceFileText (file, juce::JSON::toString (juce::var (object), false));
}

void promote (juce::StringArray& names, const juce::String& name)
{
    names.removeString (name, false);
    names.insert (0, name);

    while (names.size() > maxPresets)
        names.remove (names.size() - 1);
}
} // namespace ReceiverNamePresets
