/*
 * Shows the provider entries in a list beside a form that edits one of them. Selecting a row loads
 * that entry from SettingsManager into the form; edits stay in the form until Save builds a record
 * from it, hands it to the settings and reloads the list. currentProviderId names the entry the
 * form stands for, and formSerial counts each load or clearing, so a connection test that ends
 * late can be matched to the form it was started from. The hosted entry gets a reduced layout
 * without editable fields and cannot be removed.
 */
#include "ui/ai/LLMConfigContent.h"

#include "ai/ServiceAddresses.h"
#include "ai/UrlOrigin.h"
#include "settings/BuiltInProviders.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/ai/ProviderWindowAlerts.h"

namespace
{
// The type strings as stored in an entry. When an entry is listed or loaded, any type other than
// this one is treated as OpenAI-compatible.
constexpr const char* geminiType = "gemini";
constexpr const char* openAiType = "openai-compatible";
constexpr const char* openAiDefaultEndpoint = "https://api.openai.com/v1/chat/completions";
constexpr const char* notTested = "Not tested";

void logInfo (const juce::String& line)
{
    OVLogger::getInstance()->logInfo (line);
}

bool isHostedId (const juce::String& id)
{
    return id == BuiltInProviders::hostedId;
}

juce::String geminiDefaultEndpoint()
{
    return ServiceAddresses::geminiApiBase() + "/v1/models";
}

juce::String hostedInfoText()
{
    return "Orvantis AI needs no key. Or add your own API key (Gemini, OpenAI, Groq) for no limit.";
}

// A key that no keyring holds is gone when the host quits: the user is told so, never "saved".
constexpr const char* keptForSessionTitle = "Key Kept Until the Host Quits";
constexpr const char* keptForSessionMessage =
    "The provider was saved, but no keyring is available, so its API key is kept only until the host quits. "
    "After a restart the key must be entered again.";
constexpr const char* keptForSessionNotice = "No keyring is available: API keys are kept only until the host quits.";

juce::URL websiteAddress()
{
    return juce::URL (ORVANTIS_WEBSITE_URL);
}

constexpr int formRowHeight = 30;
constexpr int formRowGap = 8;
constexpr int formLabelWidth = 100;
// Used for the buttons under the list and for those under the form, so both rows line up at the
// bottom.
constexpr int bottomRowHeight = 40;
} // namespace

//==============================================================================
LLMConfigWindow::ConfigContent::ConfigContent (LLMConfigWindow* ownerWindow, BackgroundJobs::Owner& jobOwner)
    : owner (ownerWindow),
      // Given at construction: JUCE's URL assignment copies an empty post body from a null pointer.
      websiteLink ("Orvantis website", websiteAddress()),
      jobs (jobOwner)
{
    addControls();
    wireControls();
    setLookAndFeel (&lookAndFeel);
    setSize (LLMConfigWindow::defaultWidth, LLMConfigWindow::defaultHeight);
}

LLMConfigWindow::ConfigContent::~ConfigContent()
{
    // The look and feel is a member, so it has to be detached before the members are destroyed.
    setLookAndFeel (nullptr);
}

void LLMConfigWindow::ConfigContent::addControls()
{
    for (auto* editor : { &nameEditor, &endpointEditor, &modelEditor })
        editor->setMultiLine (false);

    typeCombo.addItem ("OpenAI-Compatible", openAiTypeId);
    typeCombo.addItem ("Gemini", geminiTypeId);
    // The notification is asynchronous: it arrives after wireControls has set onChange, and so
    // fills in the first endpoint address.
    typeCombo.setSelectedId (openAiTypeId, juce::sendNotificationAsync);

    providerList.setRowHeight (30);
    providerList.updateContent();

    testStatusLabel.setJustificationType (juce::Justification::centredLeft);
    hostedInfoLabel.setJustificationType (juce::Justification::topLeft);
    hostedInfoLabel.setText (hostedInfoText(), juce::dontSendNotification);
    websiteLink.setJustificationType (juce::Justification::centredLeft);
    keyringNotice.setText (keptForSessionNotice, juce::dontSendNotification);
    keyringNotice.setJustificationType (juce::Justification::centredLeft);
    keyringNotice.setColour (juce::Label::textColourId, juce::Colours::orange);
    showNotTested();

    for (auto* control : std::initializer_list<juce::Component*> {
             &providerList,    &addButton,       &removeButton, &nameLabel,   &nameEditor,   &typeLabel,    &typeCombo,
             &endpointLabel,   &endpointEditor,  &modelLabel,   &modelEditor, &apiKeyLabel,  &apiKeyEditor, &testButton,
             &testStatusLabel, &hostedInfoLabel, &websiteLink,  &saveButton,  &cancelButton, &helpButton,   &keyringNotice })
        addAndMakeVisible (control);

    // The loop above made these visible as well; showLayoutFor turns them on when the loaded entry
    // calls for them.
    keyringNotice.setVisible (false);
    hostedInfoLabel.setVisible (false);
    websiteLink.setVisible (false);
}

void LLMConfigWindow::ConfigContent::wireControls()
{
    addButton.onClick = [this] { onAddClicked(); };
    removeButton.onClick = [this] { onRemoveClicked(); };
    // The key field is left out on purpose: ApiKeyField uses its own onTextChange to set the
    // edited flag, and replacing that callback would make typed keys count as untouched.
    for (auto* editor : { &nameEditor, &endpointEditor, &modelEditor })
        editor->onTextChange = [this] { updateValidation(); };
    typeCombo.onChange = [this]
    {
        updateEndpointPlaceholder();
        updateValidation();
    };
    testButton.onClick = [this] { onTestClicked(); };
    saveButton.onClick = [this] { onSaveClicked(); };
    cancelButton.onClick = [this]
    {
        // The content can exist without a window, in which case Cancel does nothing.
        if (owner != nullptr)
            owner->closeButtonPressed();
    };
    helpButton.onClick = [this] { onHelpClicked(); };
}

//==============================================================================
void LLMConfigWindow::ConfigContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff232323));
}

void LLMConfigWindow::ConfigContent::resized()
{
    auto work = getLocalBounds().reduced (16);

    auto list = work.removeFromLeft (work.getWidth() / 3);
    auto listButtons = list.removeFromBottom (bottomRowHeight);
    // The 8 pixel gap is taken off before halving: a row 200 wide gives two buttons of 96.
    addButton.setBounds (listButtons.removeFromLeft ((listButtons.getWidth() - 8) / 2));
    listButtons.removeFromLeft (8);
    removeButton.setBounds (listButtons);
    list.removeFromBottom (8);
    providerList.setBounds (list);

    work.removeFromLeft (16);
    auto form = work;

    // Both layouts take their rows from the top of the same rectangle by reference, and the bottom
    // row is then cut from what they leave.
    if (hostedLayout)
        layOutHostedForm (form);
    else
        layOutOrdinaryForm (form);

    auto bottom = form.removeFromBottom (bottomRowHeight);
    helpButton.setBounds (bottom.removeFromRight (70));
    bottom.removeFromRight (8);
    // Help has already taken its 70 pixels and a gap, so Save and Cancel share the remaining width
    // equally.
    saveButton.setBounds (bottom.removeFromLeft ((bottom.getWidth() - 8) / 2));
    bottom.removeFromLeft (8);
    cancelButton.setBounds (bottom);
}

void LLMConfigWindow::ConfigContent::layOutOrdinaryForm (juce::Rectangle<int>& form)
{
    // Rows are listed from top to bottom. Each uses 30 pixels plus a gap of 8, so the five of them
    // take 190 before the test row.
    const std::pair<juce::Label*, juce::Component*> rows[] = {
        { &nameLabel, &nameEditor },   { &typeLabel, &typeCombo },      { &endpointLabel, &endpointEditor },
        { &modelLabel, &modelEditor }, { &apiKeyLabel, &apiKeyEditor },
    };

    for (const auto& [label, field] : rows)
    {
        auto row = form.removeFromTop (formRowHeight);
        label->setBounds (row.removeFromLeft (formLabelWidth));
        field->setBounds (row);
        form.removeFromTop (formRowGap);
    }

    auto testRow = form.removeFromTop (formRowHeight);
    testButton.setBounds (testRow.removeFromLeft (150));
    testRow.removeFromLeft (8);
    testStatusLabel.setBounds (testRow);
    // The space is set aside even while the notice is hidden, so showing it moves nothing else.
    keyringNotice.setBounds (form.removeFromTop (24));
}

void LLMConfigWindow::ConfigContent::layOutHostedForm (juce::Rectangle<int>& form)
{
    // The name label serves as the heading here; showLayoutFor gives it the matching text and
    // font.
    nameLabel.setBounds (form.removeFromTop (40));
    form.removeFromTop (16);

    auto testRow = form.removeFromTop (formRowHeight);
    testButton.setBounds (testRow.removeFromLeft (130));
    testRow.removeFromLeft (8);
    testStatusLabel.setBounds (testRow);
    form.removeFromTop (16);

    hostedInfoLabel.setBounds (form.removeFromTop (55));
    // The link is 150 pixels wide at most, and narrower when the form itself is.
    websiteLink.setBounds (form.removeFromTop (25).withWidth (juce::jmin (150, form.getWidth())));
}

//==============================================================================
int LLMConfigWindow::ConfigContent::getNumRows()
{
    return providers.size();
}

void LLMConfigWindow::ConfigContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list box can ask for a row past the end, for example when the array has shrunk before
    // updateContent ran.
    if (! juce::isPositiveAndBelow (row, providers.size()))
        return;

    const auto& entry = providers.getReference (row);
    g.fillAll (juce::Colour (rowIsSelected ? 0xff3d3d3d : 0xff2a2a2a));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));

    auto text = juce::String (entry.type == geminiType ? "[G]" : "[O]") + " " + entry.name;
    if (entry.id == defaultProviderId)
        text << " [DEFAULT]";

    g.drawText (text, 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void LLMConfigWindow::ConfigContent::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection arrives here as -1 and leaves the form as it was.
    if (juce::isPositiveAndBelow (lastRowSelected, providers.size()))
        loadProviderIntoForm (providers.getReference (lastRowSelected).id);
}

// Gives -1 for an id that is not in the list, which onSaveClicked uses to tell a new entry from an
// existing one.
int LLMConfigWindow::ConfigContent::rowOf (const juce::String& id) const
{
    for (int i = 0; i < providers.size(); ++i)
        if (providers.getReference (i).id == id)
            return i;
    return -1;
}

void LLMConfigWindow::ConfigContent::selectRowOf (const juce::String& id)
{
    // An id that is not listed leaves the selection unchanged.
    if (const auto row = rowOf (id); row >= 0)
        providerList.selectRow (row, true, true);
}

//==============================================================================
void LLMConfigWindow::ConfigContent::loadProviders()
{
    auto* settings = SettingsManager::getInstance();
    providers = settings->getProviderSummaries();
    defaultProviderId = settings->getDefaultProviderId();
    providerList.updateContent();
    providerList.repaint();

    if (providers.isEmpty())
        return;

    const auto hostedRow = rowOf (BuiltInProviders::hostedId);
    // Selecting a row that was not selected before calls selectedRowsChanged, and that loads the
    // form. If the row is already selected, the form is not loaded again.
    providerList.selectRow (hostedRow >= 0 ? hostedRow : 0, true, true);
}

void LLMConfigWindow::ConfigContent::loadProviderIntoForm (const juce::String& id)
{
    // Counted up even when the same id is loaded again, because the id alone could not tell the
    // old contents from the new.
    ++formSerial;
    currentProviderId = id;
    // The entry is fetched by id at this moment, so the form shows what the settings hold now and
    // not what the list was loaded with.
    const auto entry = SettingsManager::getInstance()->getProvider (id);

    nameEditor.setText (entry.name, true);
    endpointEditor.setText (entry.endpoint, true);
    modelEditor.setText (entry.model, true);

    // Kept beside the field, because an untouched field stands for this key in both Test and Save.
    storedApiKey = entry.apiKey;
    apiKeyEditor.showStoredKey (storedApiKey);

    // The change is reported after this method returns. The endpoint is filled in by then, so
    // updateEndpointPlaceholder puts in a default only where the entry has none.
    typeCombo.setSelectedId (entry.type == geminiType ? geminiTypeId : openAiTypeId, juce::sendNotificationAsync);
    showNotTested();
    showLayoutFor (isHostedId (id));
}

void LLMConfigWindow::ConfigContent::showLayoutFor (bool hosted)
{
    // Set first, since resized and updateValidation below both read it.
    hostedLayout = hosted;

    // The name label is not in this list because the hosted layout uses it as a heading. The test
    // button and its status stay visible in both layouts.
    for (auto* control : std::initializer_list<juce::Component*> { &nameEditor, &typeLabel, &typeCombo, &endpointLabel, &endpointEditor,
                                                                   &modelLabel, &modelEditor, &apiKeyLabel, &apiKeyEditor })
        control->setVisible (! hosted);

    hostedInfoLabel.setVisible (hosted);
    websiteLink.setVisible (hosted);

    if (hosted)
    {
        nameLabel.setText ("Orvantis AI", juce::dontSendNotification);
        nameLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    }
    else
    {
        nameLabel.setText ("Name:", juce::dontSendNotification);
        nameLabel.setFont (juce::Font (14.0f));
    }

    removeButton.setEnabled (! hosted);
    keyringNotice.setVisible (! hosted && SettingsManager::getInstance()->keepsApiKeysOnlyInMemory());
    // Called directly, because switching layouts does not change the component's size and JUCE
    // would not call it.
    resized();
    repaint();
    // Save depends on the layout as well as on the texts, so it is worked out again even if no
    // text changed.
    updateValidation();
}

bool LLMConfigWindow::ConfigContent::isAcceptableEndpoint (const juce::String& endpoint)
{
    // The key travels to this address: in clear only to this machine. The text is taken as
    // typed, so a stray blank makes it invalid rather than being trimmed away.
    return ! endpoint.containsAnyOf (" \t\r\n") && UrlOrigin::parse (endpoint).mayCarryCredentials();
}

void LLMConfigWindow::ConfigContent::updateValidation()
{
    // The hosted entry has nothing to fill in and can be saved as it is. Other entries need a
    // name, an acceptable endpoint and a model; an empty key does not block saving.
    const auto valid = hostedLayout
        || (nameEditor.getText().isNotEmpty() && isAcceptableEndpoint (endpointEditor.getText()) && modelEditor.getText().isNotEmpty());
    saveButton.setEnabled (valid);
}

void LLMConfigWindow::ConfigContent::updateEndpointPlaceholder()
{
    const auto address = typeCombo.getSelectedId() == geminiTypeId ? geminiDefaultEndpoint() : juce::String (openAiDefaultEndpoint);
    endpointEditor.setTextToShowWhenEmpty (address, juce::Colours::grey);

    // Only an empty field is filled, so an address already entered survives a change of type.
    if (endpointEditor.isEmpty())
        endpointEditor.setText (address, true);

    endpointEditor.repaint();
}

void LLMConfigWindow::ConfigContent::clearForm()
{
    // Makes the result of a test started from the previous contents count as outdated.
    ++formSerial;
    currentProviderId.clear();
    storedApiKey.clear();

    for (auto* editor : { &nameEditor, &endpointEditor, &modelEditor })
        editor->clear(); // also drops its undo history
    // An empty key goes in as the stored one, so the field starts unedited and no key of the
    // previous entry is left behind.
    apiKeyEditor.showStoredKey ({});

    typeCombo.setSelectedId (openAiTypeId, juce::sendNotificationAsync);
    showNotTested();
}

void LLMConfigWindow::ConfigContent::onAddClicked()
{
    clearForm();
    // The id is made now but is in no list until the entry is saved, so onSaveClicked will add it
    // and not update it.
    currentProviderId = BuiltInProviders::makeId();
    nameEditor.setText ("New Provider", true);
    showLayoutFor (false);
    // Called directly because setSelectedId in clearForm reports no change if the type was
    // OpenAI-compatible already. The endpoint was cleared just before, so it receives the default
    // address.
    updateEndpointPlaceholder();
    updateValidation();
}

void LLMConfigWindow::ConfigContent::onHelpClicked()
{
    const auto text = juce::String ("Own API Keys\n\nProviders (Gemini, Groq, OpenAI, Local LLMs):\n"
                                    "Please refer to the Orvantis manual for configuration instructions.");
    helpOverlay.showFor (*this, &helpButton, text, 180, { { "Orvantis website", websiteAddress() } }, juce::Colour (0xff00b4d8));
}

//==============================================================================
juce::String LLMConfigWindow::ConfigContent::selectedType() const
{
    return typeCombo.getSelectedId() == geminiTypeId ? geminiType : openAiType;
}

// Picks the key for Test and Save alike: the typed text once the field was edited, else
// storedApiKey. The log line tells which of the two was used and does not contain the key.
juce::String LLMConfigWindow::ConfigContent::formKey (const char* logPrefix, const char* originalKeyNote, bool atDebugLevel) const
{
    const auto edited = apiKeyEditor.isEdited();
    const auto line = juce::String (logPrefix)
        + (edited ? " - Using edited API key" : " - Using original API key (" + juce::String (originalKeyNote) + ")");

    if (atDebugLevel)
        OVLogger::getInstance()->logDebug (line);
    else
        logInfo (line);

    return apiKeyEditor.keyFor (storedApiKey);
}

void LLMConfigWindow::ConfigContent::alert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    // A presenter that has been set takes the place of the window's own message box.
    if (alertPresenter)
        alertPresenter (icon, title, message);
    else
        ProviderWindowAlerts::show (icon, title, message);
}

//==============================================================================
void LLMConfigWindow::ConfigContent::setTestStatus (const juce::String& text, juce::Colour colour)
{
    testStatusLabel.setText (text, juce::dontSendNotification);
    testStatusLabel.setColour (juce::Label::textColourId, colour);
}

void LLMConfigWindow::ConfigContent::showNotTested()
{
    setTestStatus (notTested, juce::Colours::grey);
}

void LLMConfigWindow::ConfigContent::onTestClicked()
{
    // One test runs at a time; the flag stays set until applyTestOutcome clears it.
    if (testRunning)
        return;

    testRunning = true;
    testButton.setEnabled (false);
    setTestStatus ("Testing...", juce::Colours::yellow);

    // The form's values are copied into the target, so later edits do not change what is being
    // tested.
    ProviderConnectionTest::Target target;
    target.providerId = currentProviderId;
    // The serial travels with the request and is compared again when the outcome comes back.
    target.formSerial = formSerial;
    target.type = selectedType();
    target.endpoint = endpointEditor.getText();
    target.model = modelEditor.getText();
    target.key = formKey ("LLMConfigWindow::onTestClicked", "masked in UI", false);
    target.storedKey = storedApiKey;

    // The content may be destroyed before the test ends, so the callback holds a weak reference
    // and does nothing once it is gone. It changes components, so it has to run on the message
    // thread.
    ProviderConnectionTest::start (jobs, target,
                                   [safe = juce::WeakReference<ConfigContent> (this)] (const ProviderConnectionTest::Outcome& outcome)
                                   {
                                       if (auto* content = safe.get())
                                           content->applyTestOutcome (outcome);
                                   });
}

void LLMConfigWindow::ConfigContent::applyTestOutcome (const ProviderConnectionTest::Outcome& outcome)
{
    // The button is released before the check below. Otherwise a dropped result would leave
    // testing disabled for as long as the window's content lives.
    testRunning = false;
    testButton.setEnabled (true);

    // The form moved on to another entry (or reloaded this one) while the test ran.
    if (outcome.providerId != currentProviderId || outcome.formSerial != formSerial)
    {
        logInfo ("LLMConfigWindow::onTestClicked - Result for another form dropped");
        return;
    }

    setTestStatus (outcome.status, outcome.statusColour);

    if (outcome.alertMessage.isNotEmpty())
        alert (juce::MessageBoxIconType::WarningIcon, "Connection Failed", outcome.alertMessage);
}

//==============================================================================
void LLMConfigWindow::ConfigContent::onSaveClicked()
{
    auto* settings = SettingsManager::getInstance();
    const auto id = currentProviderId;
    // Judged by the list as last loaded, not by the settings. If the entry has since been removed
    // there, updateProvider refuses it and the branch below reports that.
    const bool listed = rowOf (id) >= 0;
    const auto stored = listed ? settings->getProvider (id) : LLMProviderConfig {};

    LLMProviderConfig record;
    record.id = id;
    record.name = nameEditor.getText();
    record.type = selectedType();
    record.endpoint = endpointEditor.getText();
    record.model = modelEditor.getText();
    record.apiKey = formKey ("LLMConfigWindow::onSaveClicked", "not modified", true);
    // The switch belongs to the settings window; a new entry starts on.
    record.enabled = stored.id.isNotEmpty() ? stored.enabled : true;

    const bool taken = listed ? settings->updateProvider (record) : settings->addProvider (record);

    if (! taken)
    {
        logInfo ("LLMConfigWindow::onSaveClicked - The settings no longer hold this provider; nothing saved");
        alert (juce::MessageBoxIconType::WarningIcon, "Save Failed",
               "This provider is no longer in the settings, so it could not be saved. Please add it again.");
        // The form is left as typed, so the user's input is not lost.
        return;
    }

    const bool written = settings->save();

    // Reloaded whether or not the write succeeded, since the settings have accepted the record by
    // now. loadProviders selects the hosted entry or the first row, so the saved entry has to be
    // selected again afterwards.
    loadProviders();
    selectRowOf (id);

    // The keyring warning is for entries that have a key; one saved without a key gets the plain
    // success message.
    if (written && settings->keepsApiKeysOnlyInMemory() && settings->getProvider (id).apiKey.isNotEmpty())
        alert (juce::MessageBoxIconType::WarningIcon, keptForSessionTitle, keptForSessionMessage);
    else if (written)
        alert (juce::MessageBoxIconType::InfoIcon, "Success", "Provider saved successfully!");
    else
        alert (juce::MessageBoxIconType::WarningIcon, "Save Failed",
               "The provider could not be written to the settings file or the key store. Please try again.");
}

// Returns true when the removal must stop, and tells the user why if the entry is the default. It
// runs before the question is asked and again after it is confirmed.
bool LLMConfigWindow::ConfigContent::guardsAgainstRemoving (const juce::String& id)
{
    if (isHostedId (id))
    {
        logInfo ("LLMConfigWindow::onRemoveClicked - Cannot remove Orvantis AI");
        return true;
    }

    // The default may have changed in the settings window since the list was loaded.
    defaultProviderId = SettingsManager::getInstance()->getDefaultProviderId();
    // Moves the [DEFAULT] mark in case the default has just changed.
    providerList.repaint();

    if (id != defaultProviderId)
        return false;

    logInfo ("LLMConfigWindow::onRemoveClicked - Cannot remove default provider");
    alert (juce::MessageBoxIconType::WarningIcon, "Cannot Remove Default Provider",
           "This is the default provider. Please set another provider as default before removing this one.");
    return true;
}

void LLMConfigWindow::ConfigContent::onRemoveClicked()
{
    const auto row = providerList.getSelectedRow();
    logInfo ("LLMConfigWindow::onRemoveClicked - Selected row: " + juce::String (row));
    logInfo ("LLMConfigWindow::onRemoveClicked - Providers array size: " + juce::String (providers.size()));

    if (! juce::isPositiveAndBelow (row, providers.size()))
    {
        logInfo ("LLMConfigWindow::onRemoveClicked - Invalid selection, returning");
        return;
    }

    // A copy, because the array can be reloaded while the question is open; the callback likewise
    // takes the id and name by value.
    const auto entry = providers.getReference (row);
    logInfo ("LLMConfigWindow::onRemoveClicked - Provider to remove: " + entry.name + " (ID: " + entry.id + ")");

    if (guardsAgainstRemoving (entry.id))
        return;

    logInfo ("LLMConfigWindow::onRemoveClicked - Showing confirmation dialog");

    // The id decides what is removed. The row only serves to choose the next selection.
    auto onResult = [safe = juce::WeakReference<ConfigContent> (this), row, id = entry.id, name = entry.name] (bool confirmed)
    {
        auto* content = safe.get();
        if (content == nullptr)
            return;

        logInfo ("LLMConfigWindow::onRemoveClicked - Confirmation result: " + juce::String (confirmed ? "OK" : "Cancel"));

        if (! confirmed)
        {
            logInfo ("LLMConfigWindow::onRemoveClicked - User cancelled deletion");
            return;
        }

        // The settings window may have made this entry the default while the question was open.
        if (! content->guardsAgainstRemoving (id))
            content->removeConfirmed (row, id, name);
    };

    const auto title = juce::String ("Confirm Deletion");
    const auto message = "Are you sure you want to delete '" + entry.name + "'?";

    // The answer may come later in either case, so nothing is removed here; the work continues in
    // onResult.
    if (confirmPresenter)
        confirmPresenter (title, message, std::move (onResult));
    else
        ProviderWindowAlerts::confirm (title, message, this, std::move (onResult));
}

void LLMConfigWindow::ConfigContent::removeConfirmed (int row, const juce::String& id, const juce::String& name)
{
    auto* settings = SettingsManager::getInstance();

    logInfo ("LLMConfigWindow::onRemoveClicked - User confirmed, removing provider: " + name);
    settings->removeProvider (id);
    // Done before save, so the removal and a new default are written together.
    repairDanglingDefault();
    const bool written = settings->save();
    logInfo ("LLMConfigWindow::onRemoveClicked - Provider removed and saved, refreshing UI");

    // The next selection often has the same row number as the removed entry. Without clearing it
    // first, the list box would see no change and the form would keep showing the removed entry.
    providerList.deselectAllRows();
    providers = settings->getProviderSummaries();
    defaultProviderId = settings->getDefaultProviderId();
    logInfo ("LLMConfigWindow::onRemoveClicked - Reloaded providers, new size: " + juce::String (providers.size()));
    providerList.updateContent();
    providerList.repaint();
    logInfo ("LLMConfigWindow::onRemoveClicked - UI refreshed");

    if (providers.isEmpty())
    {
        logInfo ("LLMConfigWindow::onRemoveClicked - No providers left, clearing form");
        clearForm();
    }
    else
    {
        // The following entry has moved up into the removed row. After removing row 2 of three
        // entries, two are left and min(1, 2) selects row 1, the new last one.
        const auto next = juce::jmin (providers.size() - 1, row);
        logInfo ("LLMConfigWindow::onRemoveClicked - Selecting row: " + juce::String (next));
        providerList.selectRow (next, true, true);
    }

    // Reported last, when the list and form already show the state without the entry.
    if (! written)
        alert (juce::MessageBoxIconType::WarningIcon, "Remove Failed",
               "The settings file could not be written, so the provider will be back next time. Please try again.");
}

// The default entry itself is refused by guardsAgainstRemoving, so this acts when the stored
// default id names no remaining entry for some other reason.
void LLMConfigWindow::ConfigContent::repairDanglingDefault()
{
    auto* settings = SettingsManager::getInstance();
    const auto current = settings->getDefaultProviderId();
    const auto remaining = settings->getProviderSummaries();

    auto holds = [&remaining] (const juce::String& id)
    {
        for (const auto& entry : remaining)
            if (entry.id == id)
                return true;
        return false;
    };

    // An empty id means that no default is set, and it is left that way.
    if (current.isEmpty() || holds (current))
        return;

    // The hosted entry comes first, then the first remaining one, then no default. With only A and
    // B left and neither of them hosted, A becomes the default.
    const auto replacement = holds (BuiltInProviders::hostedId) ? juce::String (BuiltInProviders::hostedId)
        : remaining.isEmpty()                                   ? juce::String()
                                                                : remaining.getReference (0).id;
    settings->setDefaultProviderId (replacement);
    logInfo ("LLMConfigWindow::onRemoveClicked - Default provider no longer exists; default is now: "
             + (replacement.isEmpty() ? juce::String ("none") : replacement));
}
