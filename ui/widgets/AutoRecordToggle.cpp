/*
 * Gives the pill switch its tooltip; everything else is inherited.
 */
#include "ui/widgets/AutoRecordToggle.h"

AutoRecordToggle::AutoRecordToggle()
{
    setTooltip ("Auto-start recording when DAW plays");
}

AutoRecordToggle::~AutoRecordToggle() = default;
