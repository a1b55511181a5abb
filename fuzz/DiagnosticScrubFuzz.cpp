// The diagnostic archive built from a planted home: a settings file, the plug-in's log and a
// host's log made of the fuzzer's bytes, and keys that the stores hold planted among them.
// Whatever they hold, no archived file keeps a planted key, and every member whose name holds
// "key", "token" or "secret" is empty in the archived settings.
//
// Input: one byte n (the number of keys, n % 8), then n keys each as a length byte and that many
// bytes; the rest is the settings file up to the first zero byte, the log after it.
#include "FuzzSupport.h"

#include "platform/SafeJson.h"
#include "platform/Utf8.h"
#include "ui/settings/DiagnosticArchive.h"
#include "ui/settings/SecretScrubbing.h"
#include "ui/settings/SecretStriker.h"

#include <cstring>
#include <string_view>

namespace
{
DiagnosticArchive::Places places;

/** A planted key as the stores hold it: valid UTF-8 text. Keys the scrub cannot tell from its own
    mark (a bracket, or inside "[redacted]") are left out: striking one key could make them. */
juce::String plantedKey (const juce::MemoryBlock& bytes)
{
    const auto key = orvantis::utf8WithInvalidBytesReplaced (bytes.getData(), bytes.getSize());
    if (key.containsAnyOf ("[]") || juce::String (SecretStriker::redactedText).contains (key))
        return {};
    return key;
}

bool holds (std::string_view bytes, const juce::String& key)
{
    return bytes.find (std::string_view (key.toRawUTF8(), key.getNumBytesAsUTF8())) != std::string_view::npos;
}

void checkSettings (const juce::var& value, const juce::StringArray& keys)
{
    if (auto* array = value.getArray())
    {
        for (const auto& element : *array)
            checkSettings (element, keys);
        return;
    }

    if (auto* object = value.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
        {
            const auto name = member.name.toString();
            if (SecretScrubbing::isSecretName (name) && ! (member.value.isString() && member.value.toString().isEmpty()))
                orvantis::fuzz::fail ("a credential member of the settings kept its value");
            for (const auto& key : keys)
                if (name.contains (key))
                    orvantis::fuzz::fail ("a planted key survived in a member name of the settings");
            checkSettings (member.value, keys);
        }
        return;
    }

    for (const auto& key : keys)
        if (value.toString().contains (key))
            orvantis::fuzz::fail ("a planted key survived in the settings");
}

void checkArchive (const juce::File& archive, const juce::StringArray& keys)
{
    juce::ZipFile zip (archive);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
        juce::MemoryBlock bytes;
        if (stream == nullptr)
            orvantis::fuzz::fail ("an archived file cannot be read back");
        stream->readIntoMemoryBlock (bytes);

        // The settings are looked at as JSON: their text escapes some characters of a key, and
        // its punctuation may spell a key without holding one.
        if (zip.getEntry (i)->filename == "config.json")
        {
            juce::var settings;
            if (orvantis::parseJsonBytes (bytes.getData(), bytes.getSize(), settings).failed())
                orvantis::fuzz::fail ("the archived settings are no JSON");
            checkSettings (settings, keys);
            continue;
        }

        const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        for (const auto& key : keys)
            if (holds (text, key))
                orvantis::fuzz::fail ("a planted key survived in an archived file");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = orvantis::fuzz::prepareHome();
    places = { home, home.getChildFile (".config"), home.getChildFile ("Downloads"), home.getChildFile ("tmp") };
    places.downloads.createDirectory();
    places.temporary.createDirectory();
    places.appData.getChildFile ("orvantis/logs").createDirectory();
    home.getChildFile (".BitwigStudio/log").createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::InputReader input (data, size);
    juce::StringArray keys;
    for (int n = input.byte() % 8; n > 0; --n)
        keys.add (plantedKey (input.block (input.byte())));

    const auto rest = input.rest();
    const auto* text = static_cast<const char*> (rest.getData());
    const auto* zero = rest.getSize() > 0 ? static_cast<const char*> (std::memchr (text, 0, rest.getSize())) : nullptr;
    const auto settingsSize = zero != nullptr ? (size_t) (zero - text) : rest.getSize();
    const auto logSize = zero != nullptr ? rest.getSize() - settingsSize - 1 : 0;

    const auto orvantisFolder = places.appData.getChildFile ("orvantis");
    orvantis::fuzz::writeFile (orvantisFolder.getChildFile ("config.json"), text, settingsSize);
    orvantis::fuzz::writeFile (orvantisFolder.getChildFile ("logs/Orvantis.log"), text + settingsSize + (zero != nullptr), logSize);
    orvantis::fuzz::writeFile (places.home.getChildFile (".BitwigStudio/log/engine.log"), text + settingsSize + (zero != nullptr), logSize);

    const auto outcome = DiagnosticArchive::build (places, {}, keys);
    if (! outcome.made)
        orvantis::fuzz::fail ("the archive was not made");

    keys.removeEmptyStrings();
    juce::StringArray checked;
    for (const auto& key : keys)
        if (key.getNumBytesAsUTF8() >= SecretStriker::shortestSecret)
            checked.add (key);

    checkArchive (outcome.archive, checked);
    outcome.archive.deleteFile();
    return 0;
}
