#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark theme of the main plug-in's window: a flat look with an orange accent.

    Every instance carries the whole colour set from construction, so a panel or window that builds
    its own instance (rather than relying on the editor's process-wide default) looks the same.
    The routines draw from fixed colours of the palette below rather than the colours a caller
    passes, so one instance looks the same on every component. */
class OrvantisLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The palette the draw routines and the shared controls use. */
    struct Palette
    {
        static constexpr juce::uint32 windowBackground = 0xff232323;
        static constexpr juce::uint32 darkField = 0xff1a1a1a;
        static constexpr juce::uint32 controlFace = 0xff2a2a2a;
        static constexpr juce::uint32 controlFaceHovered = 0xff353535;
        static constexpr juce::uint32 outline = 0xff444444;
        static constexpr juce::uint32 smallOutline = 0xff3a3a3a;
        static constexpr juce::uint32 text = 0xffe8e8e8;
        static constexpr juce::uint32 statusText = 0xffe0e0e0;
        static constexpr juce::uint32 disabledText = 0xff5a5a5a;
        static constexpr juce::uint32 accent = 0xffff8c00;
        static constexpr juce::uint32 neutralGrey = 0xff808080;
        static constexpr juce::uint32 selectedBlue = 0xff3d85c6;
        static constexpr juce::uint32 note = 0xff4a9eff;
    };

    OrvantisLookAndFeel();
    ~OrvantisLookAndFeel() override;

    /** Sets the theme's colour ids; the constructor already did. */
    void setupColors();

    /** The face the bundle prepared at load for a font of the default family (see WindowFonts),
        else the one JUCE makes; either draws its glyphs hinted for their size (HintedTypeface). */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    /** Text at the button's "fontSize" property (13 without it). */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    /** Tabs share their bar's width equally once the bar has a size. */
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width,
                                int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    /** The blue gradient main-action button (`PrimaryButton`, the AI tab's generate button).
        A disabled button ignores the hover and pressed flags. */
    static void drawPrimaryButton (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& text, bool isEnabled, bool isHovered,
                                   bool isPressed);

    /** Draws a control's text in `area` in the current font and colour, broken only between
        words and cut with an ellipsis when the area is too small (see FittedText); a control
        whose text is cut shows the whole text as its tooltip. */
    static void drawTextOf (juce::Graphics&, juce::Component& control, const juce::String& text, juce::Rectangle<int> area,
                            juce::Justification, int maximumLines, float minimumHorizontalScale = 0.0f);

    /** `bounds` reduced by half a pixel on every side, never below an empty size: the rectangle
        a 1-pixel outline is drawn on so it stays inside the bounds. */
    static juce::Rectangle<float> reducedByHalfPixel (juce::Rectangle<float> bounds);

protected:
    /** The colour drawButtonText writes a button's text in: the theme's text colour, grey while
        the button is disabled. */
    virtual juce::Colour getButtonTextColour (const juce::TextButton&) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantisLookAndFeel)
};
