#include "receiver/ReceiverNamePresets.h"

#include "platform/SafeFiles.h"
#include "platform/SafeJson.h"

namespace ReceiverNamePresets
{
namespace
{
/** The file's JSON value; nothing unless its text, after white space, starts with "{" or "[".
    Read as bytes: JUCE's text classes must never see invalid UTF-8. */
juce::var parseJson (const juce::MemoryBlock& bytes)
{
    size_t start = 0;
    while (start < bytes.getSize() && juce::CharacterFunctions::isWhitespace ((char) bytes[start]))
        ++start;

    if (start == bytes.getSize() || (bytes[start] != '{' && bytes[start] != '['))
        return {};

    juce::var value;
    return orvantis::parseJsonBytes (static_cast<const char*> (bytes.getData()) + start, bytes.getSize() - start, value).wasOk() ? value : juce::var();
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
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto value = parseJson (bytes);

        if (auto* list = value.getProperty ("presets", {}).getArray(); list != nullptr && value.isObject())
            for (int i = 0; i < list->size() && names.size() < maxPresets; ++i)
                if (const auto& entry = list->getReference (i); ! entry.isVoid()) // null, or a number too large to read
                    names.add (entry.toString());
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
