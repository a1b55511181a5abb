/*
 * On Linux, replaces Xlib's process-wide error handler, whose default ends the process, with one
 * that ignores errors.
 */
#include "XErrorTolerance.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace orvantis::test
{
void tolerateRefusedWindowHints()
{
#if JUCE_LINUX
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
}
} // namespace orvantis::test
