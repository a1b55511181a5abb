#include "receiver/plugin/ReceiverNamePresets.h"

#include "platform/SafeFiles.h"
#include "platform/SafeJson.h"
#include "platform/UserFolders.h"

namespace ReceiverNamePresets
{
namespace
{
/** The file's JSON value; nothing unless its text, after white space, starts with "{" or "[".
    Read as bytes: JUCE's text classes must never see invalid UTF-8. */
juce::var parseJson (const char* bytes, size_t size)
{
    size_t start = 0;
    while (start < size && juce::CharacterFunctions::isWhitespace (bytes[start]))
        ++start;

    if (start == size || (bytes[start] != '{' && bytes[start] != '['))
        return {};

    juce::var value;
    return orvantis::parseJsonBytes (bytes + start, size - start, value).wasOk() ? value : juce::var();
}
} // namespace

juce::File getPresetsFile()
{
    return orvantis::platform::getConfigFolder().getChildFile ("orvantis").getChildFile ("receiver_config.json");
}

juce::StringArray load()
{
    const auto file = orvantis::platform::locateForReading (getPresetsFile());

    if (! file.existsAsFile())
        return defaultNames();

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return parse (bytes.getData(), bytes.getSize());
}

juce::StringArray parse (const void* data, size_t size)
{
    juce::StringArray names;
    const auto value = parseJson (static_cast<const char*> (data), size);

    if (auto* list = value.getProperty ("presets", {}).getArray(); list != nullptr && value.isObject())
        for (int i = 0; i < list->size() && names.size() < maxPresets; ++i)
            if (const auto& entry = list->getReference (i); ! entry.isVoid()) // null, or a number too large to read
                names.add (entry.toString());

    return names.isEmpty() ? defaultNames() : names;
}

bool save (const juce::StringArray& names)
{
    const auto file = getPresetsFile();

    if (! orvantis::makeFolder (file.getParentDirectory()))
        return false;

    // Written to a temporary file beside the old one and renamed over it.
    return orvantis::replaceFileText (file, toFileText (names));
}

juce::String toFileText (const juce::StringArray& names)
{
    juce::Array<juce::var> list;
    for (const auto& name : names)
        list.add (name);

    auto* object = new juce::DynamicObject();
    object->setProperty ("presets", list);
    return juce::JSON::toString (juce::var (object), false);
}

void promote (juce::StringArray& names, const juce::String& name)
{
    names.removeString (name, false);
    names.insert (0, name);

    while (names.size() > maxPresets)
        names.remove (names.size() - 1);
}
} // namespace ReceiverNamePresets
