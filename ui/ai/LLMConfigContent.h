#pragma once

#include "core/engines/BackgroundJobs.h"
#include "settings/LLMProviderSummary.h"
#include "ui/ai/ApiKeyField.h"
#include "ui/ai/LLMConfigWindow.h"
#include "ui/ai/ProviderConnectionTest.h"
#include "ui/widgets/OrvantisHelpOverlay.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The provider window's content: the entries on the left, the form of one on the right.

    The form has an ordinary layout (name, type, endpoint, model, key, the test row, and a notice
    while no keyring keeps the keys) and one for
    the built-in hosted entry (a title, the test row and a short text with a link). The key field
    masks every character and keeps the stored key only while the user leaves it alone.

    Alerts and the removal question go through presenters that a test may replace; by default
    they are the window's own alert windows and the platform's OK/Cancel box, none of which
    blocks. Message thread only. */
class LLMConfigWindow::ConfigContent : public juce::Component, public juce::ListBoxModel
{
public:
    ConfigContent (LLMConfigWindow* owner, BackgroundJobs::Owner& jobs);
    ~ConfigContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** Reloads the list and the default id from the store and selects the hosted entry's row
        (or row 0), which shows it in the form. */
    void loadProviders();

    /** Shows the stored entry with this id in the form (an empty form when there is none). */
    void loadProviderIntoForm (const juce::String& id);

    void updateValidation();
    void updateEndpointPlaceholder();
    void clearForm();

    void onAddClicked();
    void onHelpClicked();
    void onSaveClicked();
    void onRemoveClicked();
    void onTestClicked();

    /** An endpoint the form accepts: https, or plain http to a loopback address. */
    static bool isAcceptableEndpoint (const juce::String& endpoint);

    using AlertPresenter = std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& message)>;
    using ConfirmPresenter =
        std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool)> onResult)>;

    void setAlertPresenter (AlertPresenter presenter) { alertPresenter = std::move (presenter); }
    void setConfirmPresenter (ConfirmPresenter presenter) { confirmPresenter = std::move (presenter); }

    bool isHostedLayout() const noexcept { return hostedLayout; }
    const juce::String& getCurrentProviderId() const noexcept { return currentProviderId; }
    const juce::String& getDefaultProviderId() const noexcept { return defaultProviderId; }
    const juce::Array<LLMProviderSummary>& getProviders() const noexcept { return providers; }

    // Fields in their order of construction.
    LLMConfigWindow* owner = nullptr;
    juce::Array<LLMProviderSummary> providers;
    juce::String currentProviderId, defaultProviderId, storedApiKey;

    juce::ListBox providerList { "Providers", this };
    juce::TextButton addButton { "+" }, removeButton { "-" };
    juce::Label nameLabel { {}, "Name:" };
    juce::TextEditor nameEditor;
    juce::Label typeLabel { {}, "Type:" };
    juce::ComboBox typeCombo;
    juce::Label endpointLabel { {}, "Endpoint:" };
    juce::TextEditor endpointEditor;
    juce::Label modelLabel { {}, "Model:" };
    juce::TextEditor modelEditor;
    juce::Label apiKeyLabel { {}, "API Key:" };
    ApiKeyField apiKeyEditor;
    juce::TextButton testButton { "Test Connection" };
    juce::Label testStatusLabel;
    juce::Label hostedInfoLabel;
    juce::HyperlinkButton websiteLink;
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" }, helpButton { "Help" };
    juce::Label keyringNotice; ///< shown while no keyring keeps the keys
    OrvantisLookAndFeel lookAndFeel;
    OrvantisHelpOverlay helpOverlay;

    static constexpr int openAiTypeId = 1;
    static constexpr int geminiTypeId = 2;

private:
    void addControls();
    void wireControls();
    void showLayoutFor (bool hosted);
    void layOutOrdinaryForm (juce::Rectangle<int>& form);
    void layOutHostedForm (juce::Rectangle<int>& form);
    void setTestStatus (const juce::String& text, juce::Colour colour);
    void showNotTested();
    void applyTestOutcome (const ProviderConnectionTest::Outcome& outcome);
    juce::String selectedType() const;
    juce::String formKey (const char* logPrefix, const char* originalKeyNote, bool atDebugLevel) const;
    int rowOf (const juce::String& id) const;
    void selectRowOf (const juce::String& id);
    void removeConfirmed (int row, const juce::String& id, const juce::String& name);
    bool guardsAgainstRemoving (const juce::String& id);
    void repairDanglingDefault();
    void alert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    BackgroundJobs::Owner& jobs;
    AlertPresenter alertPresenter;
    ConfirmPresenter confirmPresenter;
    bool hostedLayout = false;
    bool testRunning = false;
    int formSerial = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConfigContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfigContent)
};
