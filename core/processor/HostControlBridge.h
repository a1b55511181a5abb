#pragma once

#include "core/processor/HostControl.h"

class OrvantisAudioProcessor;

/** The processor's answer to OrvantisHostControl: each call goes to the processor operation the
    editor's panels use for the same request. It lives as long as the processor. */
class HostControlBridge final : public OrvantisHostControl
{
public:
    explicit HostControlBridge (OrvantisAudioProcessor& processor);
    virtual ~HostControlBridge() = default;

    /** True when this process asked for the host control surface. */
    static bool isEnabledForThisProcess();

    std::int32_t queryInterface (const char* interfaceId, void** object) override;
    std::uint32_t addRef() override { return 1; }
    std::uint32_t release() override { return 1; }

    void requestHostAllNotesOff() override;
    void previewNote (int note, int velocity, int slot) override;

private:
    OrvantisAudioProcessor& owner;
};
