/*
 * Builds the two text lines that describe the plug-in with its host and the machine it runs on.
 * The system line has a variant that takes its values as arguments and one that asks JUCE for
 * them. The host version is read from the Info.plist of the host's bundle; when that fails at any
 * step the result is an empty string, which pluginLine leaves out.
 */
#include "core/processor/StartupReport.h"

namespace
{
juce::String bundleShortVersion (const juce::File& infoPlist)
{
    const auto document = juce::parseXML (infoPlist);
    if (document == nullptr)
        return {};

    const auto* dict = document->getChildByName ("dict");
    if (dict == nullptr)
        return {};

    // A property list dict is a flat run of siblings, each key followed by its value, so the value
    // wanted is the element right after the matching key. Keys inside nested dicts are not looked
    // at.
    for (auto* child = dict->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->hasTagName ("key") && child->getAllSubText() == "CFBundleShortVersionString")
        {
            const auto* value = child->getNextElement();
            return (value != nullptr && value->hasTagName ("string")) ? value->getAllSubText() : juce::String();
        }
    }

    return {};
}
} // namespace

juce::String StartupReport::pluginLine (const juce::String& hostDescription, const juce::String& hostVersion,
                                        const juce::String& pluginFormatName)
{
    juce::String line;
    line << "Orvantis Master Instrument" << " v" << ORVANTIS_VERSION_STRING << " (" << buildDate() << ") | "
         << (hostDescription.isNotEmpty() ? hostDescription : juce::String ("Unknown"));

    // The space comes with the version, so a host without one leaves no double space before the
    // separator.
    if (hostVersion.isNotEmpty())
        line << " " << hostVersion;

    line << " | " << pluginFormatName << " | JUCE " << juce::SystemStats::getJUCEVersion();
    return line;
}

juce::String StartupReport::systemLine (const juce::String& operatingSystem, const juce::String& cpuModel,
                                        int logicalCores, int memoryMegabytes, const juce::String& architecture)
{
    juce::String line;
    line << "System: " << operatingSystem << " | " << cpuModel << " (" << logicalCores << " cores)"
         << " | " << memoryMegabytes << " MB RAM" << " | " << architecture;
    return line;
}

juce::String StartupReport::systemLineForThisMachine()
{
    return systemLine (juce::SystemStats::getOperatingSystemName(), juce::SystemStats::getCpuModel().trim(),
                       juce::SystemStats::getNumCpus(), juce::SystemStats::getMemorySizeInMegabytes(), architecture());
}

juce::String StartupReport::hostVersionFromPath (const juce::String& hostApplicationPath)
{
    const int bundleEnd = hostApplicationPath.indexOf (".app");
    if (bundleEnd < 0)
        return {};

    // Adding 4 keeps ".app" itself: in "/Applications/Host.app/Contents/MacOS/Host" it starts at
    // 18, so the first 22 characters give "/Applications/Host.app".
    const juce::File bundle (hostApplicationPath.substring (0, bundleEnd + 4));
    const auto infoPlist = bundle.getChildFile ("Contents").getChildFile ("Info.plist");
    return infoPlist.existsAsFile() ? bundleShortVersion (infoPlist) : juce::String();
}

juce::String StartupReport::buildDate()
{
    // Fixed when this source file is compiled; a build that does not recompile it keeps the
    // earlier date.
    return __DATE__;
}

// Chosen by the preprocessor. The 64-bit tests come first because JUCE_INTEL or JUCE_ARM alone
// holds for both widths.
juce::String StartupReport::architecture()
{
   #if JUCE_INTEL && JUCE_64BIT
    return "x86_64";
   #elif JUCE_INTEL
    return "x86";
   #elif JUCE_ARM && JUCE_64BIT
    return "arm64";
   #elif JUCE_ARM
    return "arm";
   #else
    return "unknown";
   #endif
}
