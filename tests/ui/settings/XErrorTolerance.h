#pragma once

namespace orvantis::test
{
/** Xvfb runs no window manager: the settings window's hints for one are refused, harmlessly. */
void tolerateRefusedWindowHints();
} // namespace orvantis::test
