#include "ui/widgets/WindowFonts.h"

namespace
{
juce::String printableAscii()
{
    juce::String text;
    for (juce::juce_wchar c = 32; c < 127; ++c)
        text << juce::String::charToString (c);
    return text;
}
} // namespace

WindowFonts::WindowFonts()
{
    // Until a host's frame takes it over, the bundle's message thread is one of its own that is
    // idle while the plug-in loads; the editor is made under the message manager's lock, so a
    // window asked for early waits for this to end rather than racing it.
    juce::MessageManager::callAsync (&WindowFonts::warm);
}

void WindowFonts::warm()
{
    const auto text = printableAscii();
    const int styles[] = { juce::Font::plain, juce::Font::bold }; // italic text is rare and drawn late
    const float heights[] = { 11.0f, 13.0f, 14.0f };

    // Measuring loads every outline and its kerning; drawing fills the glyph cache size by size.
    juce::Image scratch (juce::Image::ARGB, 1200, 24, true);
    juce::Graphics g (scratch);
    g.setColour (juce::Colours::white);

    for (const auto style : styles)
    {
        juce::ignoreUnused (juce::Font (14.0f, style).getStringWidthFloat (text));

        for (const auto height : heights)
        {
            g.setFont (juce::Font (height, style));
            g.drawSingleLineText (text, 0, 18);
        }
    }
}
