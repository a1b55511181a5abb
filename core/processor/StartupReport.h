#pragma once

#include <juce_core/juce_core.h>

/** The two lines the main processor writes when it starts: what it is and where it runs. */
struct StartupReport
{
    /** "Orvantis Master Instrument v<version> (<build date>) | <host>[ <host version>] | <format> | JUCE <JUCE version text>". */
    static juce::String pluginLine (const juce::String& hostDescription, const juce::String& hostVersion,
                                    const juce::String& pluginFormatName);

    /** "System: <os> | <cpu> (<n> cores) | <memory> MB RAM | <architecture>". */
    static juce::String systemLine (const juce::String& operatingSystem, const juce::String& cpuModel,
                                    int logicalCores, int memoryMegabytes, const juce::String& architecture);

    /** systemLine for the machine this runs on. */
    static juce::String systemLineForThisMachine();

    /** The host application's short version from the bundle its path lies in (the path cut after
        its first ".app"); empty when the path holds no bundle or the bundle tells no version. */
    static juce::String hostVersionFromPath (const juce::String& hostApplicationPath);

    /** The compiler's date text of this build, such as "Mar  7 2026". */
    static juce::String buildDate();

    /** The processor architecture this build was made for. */
    static juce::String architecture();
};
