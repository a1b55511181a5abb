// "receiver_config.json" as a user may have edited it: the receivers' name presets load, and a
// list saved from them loads back the same.
#include "FuzzSupport.h"

#include "receiver/ReceiverNamePresets.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    ReceiverNamePresets::getPresetsFile().getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();
    orvantis::fuzz::writeFile (ReceiverNamePresets::getPresetsFile(), data, size);

    auto names = ReceiverNamePresets::load();
    if (names.isEmpty() || names.size() > ReceiverNamePresets::maxPresets)
        orvantis::fuzz::fail ("the presets are empty or too many");

    const auto newest = names[names.size() - 1]; // a copy: promote() takes a name, not an entry
    ReceiverNamePresets::promote (names, newest);
    if (! ReceiverNamePresets::save (names))
        return 0;

    if (ReceiverNamePresets::load() != names)
        orvantis::fuzz::fail ("saved presets do not load back the same");

    return 0;
}
