/*
 * Supplies the Generate button's captions and leaves a disabled button's text as it is.
 */
#include "ui/algorithms/GenerateButtonText.h"

#include "ui/widgets/PrimaryButton.h"

juce::String GenerateButtonText::running()
{
    return "Generating...";
}

juce::String GenerateButtonText::idle (int numSelectedCards)
{
    // Zero and one selected card share the plain caption; three give "Generate (3)".
    return numSelectedCards < 2 ? juce::String ("Generate") : "Generate (" + juce::String (numSelectedCards) + ")";
}

void GenerateButtonText::update (PrimaryButton& button, int numSelectedCards)
{
    // isEnabled() also answers for the parents.
    if (! button.isEnabled())
        return;

    button.setText (idle (numSelectedCards));
}
