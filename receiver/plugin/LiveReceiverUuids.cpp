/*
 * Keeps one uuid per owner address in a table shared by the whole module, with one mutex around
 * every access. An owner has to call release before its address can be reused, or a later object
 * there would inherit the entry.
 */
#include "receiver/plugin/LiveReceiverUuids.h"

#include <map>
#include <mutex>

namespace LiveReceiverUuids
{
namespace
{
struct Table
{
    std::mutex mutex;
    std::map<const void*, juce::String> uuidByOwner;
};

Table& table()
{
    static auto* instance = new Table(); // outlives every receiver, even at module unload
    return *instance;
}
} // namespace

void hold (const void* owner, const juce::String& uuid)
{
    auto& t = table();
    const std::lock_guard<std::mutex> guard (t.mutex);
    t.uuidByOwner[owner] = uuid;
}

bool claim (const void* owner, const juce::String& uuid)
{
    auto& t = table();
    const std::lock_guard<std::mutex> guard (t.mutex);

    // Search and entry share one lock: with isHeldByAnother followed by hold, two instances could
    // both find the uuid free.
    for (const auto& [other, held] : t.uuidByOwner)
        if (other != owner && held == uuid)
            return false;

    t.uuidByOwner[owner] = uuid;
    return true;
}

void release (const void* owner)
{
    auto& t = table();
    const std::lock_guard<std::mutex> guard (t.mutex);
    t.uuidByOwner.erase (owner);
}

bool isHeldByAnother (const void* owner, const juce::String& uuid)
{
    auto& t = table();
    const std::lock_guard<std::mutex> guard (t.mutex);

    for (const auto& [other, held] : t.uuidByOwner)
        if (other != owner && held == uuid)
            return true;

    return false;
}
} // namespace LiveReceiverUuids
