#include "ui/widgets/WindowIcons.h"

#include <BinaryData.h>

WindowIcons::WindowIcons() : decoder ([this] { decodeAll(); })
{
}

WindowIcons::~WindowIcons()
{
    decoder.join();
}

void WindowIcons::decodeAll()
{
    // The image cache hands out an entry that someone else holds for as long as it is held: its
    // own purge only drops images nobody else refers to.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* name = BinaryData::namedResourceList[i];

        if (! juce::String (BinaryData::getNamedResourceOriginalFilename (name)).endsWithIgnoreCase (".png"))
            continue;

        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (name, size))
            icons.add (juce::ImageCache::getFromMemory (data, size));
    }
}
