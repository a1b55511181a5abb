#pragma once

#include "ui/widgets/PillToggle.h"

/** The pill switch for auto-recording when the host starts playing. */
class AutoRecordToggle : public PillToggle
{
public:
    AutoRecordToggle();
    ~AutoRecordToggle() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoRecordToggle)
};
