// A plug-in process in miniature for the log tests: writes numbered lines to the shared log
// through the logger, as fast as it can, while other such processes do the same.
#include "settings/OVLogger.h"

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    const juce::String name (argv[1]);
    const auto lines = juce::String (argv[2]).getIntValue();
    const auto padding = juce::String::repeatedString ("-", 300);

    for (int i = 0; i < lines; ++i)
        OVLogger::getInstance()->logInfo (name + " " + juce::String (i) + " " + padding + "|end");

    return 0;
}
