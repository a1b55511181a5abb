#pragma once

#include <cstdint>

/** A narrow control surface of the main processor for what the test host of this project cannot
    do by clicking the window: the host all-notes-off request on its own, and a preview note.
    Arming, playing and the sync switches are driven through the window.

    A host reaches it through the VST3 component's queryInterface with `iid`; the processor
    answers only in a process started with the environment variable ORVANTIS_HOST_CONTROL=1, so
    a user's host never sees it. Its first three functions have the layout of the VST3 SDK's
    FUnknown, and it uses plain C types only, because host and plug-in each carry their own copy
    of the framework. Call it on the host's message thread.
*/
class OrvantisHostControl
{
public:
    static constexpr char iid[16] = { 'O', 'r', 'v', 'a', 'n', 't', 'i', 's', 'H', 'o', 's', 't', 'C', 't', 'r', 'l' };
    static constexpr const char* environmentVariable = "ORVANTIS_HOST_CONTROL";

    virtual std::int32_t queryInterface (const char* interfaceId, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

    /** The next block sends control changes 120, 123 and 64 on all 16 channels. */
    virtual void requestHostAllNotesOff() = 0;

    /** Auditions a note for 0.2 seconds. */
    virtual void previewNote (int note, int velocity, int slot) = 0;

protected:
    ~OrvantisHostControl() = default;
};
