#include "ui/widgets/WindowFonts.h"

#include <array>
#include <atomic>

namespace
{
struct WarmedStyle
{
    int style;
    std::array<float, 3> heights;
    size_t numHeights;
};

constexpr std::array<WarmedStyle, 3> warmedStyles { {
    { juce::Font::plain, { 11.0f, 13.0f, 14.0f }, 3 },
    { juce::Font::bold, { 11.0f, 13.0f, 14.0f }, 3 },
    { juce::Font::italic, { 13.0f, 14.0f, 0.0f }, 2 },
} };

// Each style is warmed a few characters per message (loading one glyph means comparing it with
// every character of the typeface for kerning), so that a window waits for little of it.
constexpr int charactersPerStep = 24;
constexpr size_t stepsPerStyle = 4; // the 95 printable ASCII characters

// The warming that may go on; one of a bundle loaded before (the host may load and drop it to
// read its description) or one a window has stopped is no longer current.
std::atomic<unsigned> currentWarming { 0 };

juce::String printableAscii()
{
    juce::String text;
    for (juce::juce_wchar c = 32; c < 127; ++c)
        text << juce::String::charToString (c);
    return text;
}

void warm (const WarmedStyle& warmed, size_t part)
{
    const auto start = (int) part * charactersPerStep;
    const auto text = printableAscii().substring (start, start + charactersPerStep);

    // Measuring loads every outline and its kerning; drawing fills the glyph cache size by size.
    juce::ignoreUnused (juce::Font (14.0f, warmed.style).getStringWidthFloat (text));

    juce::Image scratch (juce::Image::ARGB, 1200, 24, true);
    juce::Graphics g (scratch);
    g.setColour (juce::Colours::white);

    for (size_t i = 0; i < warmed.numHeights; ++i)
    {
        g.setFont (juce::Font (warmed.heights[i], warmed.style));
        g.drawSingleLineText (text, 0, 18);
    }
}
} // namespace

WindowFonts::WindowFonts()
{
    // Until a host's frame takes it over, the bundle's message thread is one of its own that is
    // idle while the plug-in loads; the editor is made under the message manager's lock, so a
    // window asked for early waits for the step being warmed rather than racing it.
    const auto warming = ++currentWarming;
    juce::MessageManager::callAsync ([warming] { warmFrom (warming, 0); });
}

void WindowFonts::warmFrom (unsigned warming, size_t step)
{
    if (warming != currentWarming || step >= warmedStyles.size() * stepsPerStyle)
        return;

    warm (warmedStyles[step / stepsPerStyle], step % stepsPerStyle);
    juce::MessageManager::callAsync ([warming, step] { warmFrom (warming, step + 1); });
}

void WindowFonts::windowRequested() noexcept
{
    ++currentWarming;
}
