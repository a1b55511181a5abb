// "receiver_config.json" as a user may have edited it: the receivers' name presets load, and a
// list saved from them loads back the same. The bytes go straight to the reader the file goes
// through (load() only adds reading the file, save() only writing the text), so no input waits
// on the disk.
#include "FuzzSupport.h"

#include "receiver/plugin/ReceiverNamePresets.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    orvantis::fuzz::prepareHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    orvantis::fuzz::keepLogSmall();

    auto names = ReceiverNamePresets::parse (data, size);
    if (names.isEmpty() || names.size() > ReceiverNamePresets::maxPresets)
        orvantis::fuzz::fail ("the presets are empty or too many");

    const auto newest = names[names.size() - 1]; // a copy: promote() takes a name, not an entry
    ReceiverNamePresets::promote (names, newest);

    const auto text = ReceiverNamePresets::toFileText (names);
    if (ReceiverNamePresets::parse (text.toRawUTF8(), text.getNumBytesAsUTF8()) != names)
        orvantis::fuzz::fail ("saved presets do not load back the same");

    return 0;
}
