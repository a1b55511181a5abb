#include "ui/widgets/WindowIcons.h"

#include <BinaryData.h>

#include <mutex>
#include <utility>
#include <vector>

namespace
{
/** The icons decoded by an earlier plug-in of the bundle, each with the resource it came from;
    empty until a decoding has finished. */
struct KeptIcons
{
    std::mutex lock;
    std::vector<std::pair<const void*, juce::Image>> images;
};

KeptIcons& kept()
{
    static KeptIcons instance;
    return instance;
}

/** The key JUCE's image cache files an image from memory under (see ImageCache::getFromMemory). */
juce::int64 cacheKey (const void* data)
{
    return (juce::int64) (juce::pointer_sized_int) data;
}
} // namespace

WindowIcons::WindowIcons()
{
    if (! restoreKept())
        decoder = std::thread ([this] { decodeAll(); });
}

WindowIcons::~WindowIcons()
{
    if (decoder.joinable())
        decoder.join();
}

bool WindowIcons::restoreKept()
{
    auto& store = kept();
    const std::lock_guard<std::mutex> lock (store.lock);
    if (store.images.empty())
        return false;

    for (const auto& [data, image] : store.images)
    {
        // A plug-in of the bundle that is still loaded may have filed it again already.
        if (juce::ImageCache::getFromHashCode (cacheKey (data)).isNull())
            juce::ImageCache::addImageToCache (image, cacheKey (data));
        icons.add (image);
    }
    return true;
}

void WindowIcons::decodeAll()
{
    // The image cache hands out an entry that someone else holds for as long as it is held: its
    // own purge only drops images nobody else refers to.
    std::vector<std::pair<const void*, juce::Image>> decoded;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* name = BinaryData::namedResourceList[i];

        if (! juce::String (BinaryData::getNamedResourceOriginalFilename (name)).endsWithIgnoreCase (".png"))
            continue;

        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (name, size))
        {
            auto image = juce::ImageCache::getFromMemory (data, size);
            icons.add (image);
            if (image.isValid())
                decoded.emplace_back (data, image);
        }
    }

    auto& store = kept();
    const std::lock_guard<std::mutex> lock (store.lock);
    store.images = std::move (decoded);
}
