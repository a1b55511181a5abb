#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
#include <xmmintrin.h>
#endif

/** Flush-to-zero and denormals-are-zero for the scope of a block, the previous floating-point
    control state restored at its end: what juce::ScopedNoDenormals does, inline, and without a
    write to the control register when the host's audio thread already runs with both modes on,
    as most hosts' do. */
class ScopedDenormalsOff
{
public:
#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
    ScopedDenormalsOff() noexcept : previous (_mm_getcsr())
    {
        if ((previous & flushModes) != flushModes)
            _mm_setcsr (previous | flushModes);
    }

    ~ScopedDenormalsOff()
    {
        if ((previous & flushModes) != flushModes)
            _mm_setcsr (previous);
    }

private:
    static constexpr unsigned int flushModes = 0x8040; // flush-to-zero and denormals-are-zero
    const unsigned int previous;
#else
private:
    const juce::ScopedNoDenormals noDenormals;
#endif

    JUCE_DECLARE_NON_COPYABLE (ScopedDenormalsOff)
};
