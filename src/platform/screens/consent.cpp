/*
 * Runs consent dialogs from settings file to result, and stores the advertising answer separately.
 * Show builds objects from templates and ties their buttons to Flip, Complete and Dismiss; these
 * change the dialog's data or finish it, while ConsentDialogView copies the data onto the widgets.
 * Finishing takes the result, hides the view and then raises the event. Dialogs add themselves to
 * one shared list, which tells whether one is showing.
 */
#include "platform/screens/consent.h"

#include <algorithm>
#include <set>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/loader.h"
#include "platform/services/url_opener.h"
#include "platform/storage/settings.h"
#include "platform/ui/ui.h"

namespace engine {
namespace {

constexpr const char* kDialogTemplate = "ConsentDialog";
constexpr const char* kRowTemplate = "ConsentToggleRow";
constexpr const char* kButtonTemplate = "ConsentDialogButton";

// Built inside the first dialog's constructor, so the list outlives a static dialog, whose
// destructor still erases itself from it.
std::vector<ConsentDialog*>& Dialogs() {
  static std::vector<ConsentDialog*> dialogs;
  return dialogs;
}

// Walks the path one child name at a time, taking the first match at each level: "Switch/On" finds
// Switch under root, then On under Switch. The root itself is not matched. The result is never
// null, because a missing step throws.
Object* Part(Object* root, std::string_view path, const char* templateName) {
  Object* o = root;
  std::size_t start = 0;
  while (o && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string_view name =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    Object* next = nullptr;
    for (Transform* child : o->transform.Children())
      if (child->object().Name() == name) {
        next = &child->object();
        break;
      }
    o = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (!o)
    throw DataError(
        Format("template {0} has no object '{1}' for the consent dialog", templateName, path));
  return o;
}

template <class T>
T* PartWith(Object* root, std::string_view path, const char* templateName) {
  Object* o = Part(root, path, templateName);
  T* c = o->GetComponent<T>();
  if (!c)
    throw DataError(Format("template {0}: '{1}' needs a {2} for the consent dialog", templateName,
                           path, Reflection::TypeOf(typeid(T))->name));
  return c;
}

void SetTextIfChanged(Text* t, const std::string& value) {
  if (t && t->text != value) t->text = value;
}

void OpenLinksOf(Text* t) {
  t->linkClicked.Add(t, [](const std::string& url) { UrlOpener::Open(url); });
}

// Keeps the dialog's objects in step with its data, every frame.
class ConsentDialogView : public Component {
 public:
  // Keeps the toggle's id rather than a pointer, which would dangle if the toggles vector grew.
  struct Row {
    std::string id;
    Ref<Text> title;
    Ref<Text> description;
    Ref<Button> button;
    Ref<Object> on, off;
  };
  // Not owned; the dialog hides its view before it goes away.
  ConsentDialog* dialog = nullptr;
  Ref<Text> title, body;
  std::vector<Row> rows;

  // Data flows one way, from dialog to widgets. Rows are made in Show, so a toggle added later has
  // no row until the next showing, and the row of a removed toggle keeps its last look.
  void Sync() {
    if (!dialog) return;
    SetTextIfChanged(title.get(), dialog->title);
    SetTextIfChanged(body.get(), dialog->text);
    for (Row& row : rows) {
      const ConsentToggle* t = dialog->FindToggle(row.id);
      if (!t) continue;
      SetTextIfChanged(row.title.get(), t->title);
      // The condition groups as (not switching, or on): a toggle that is off with
      // switchDescription false still shows descriptionOn.
      SetTextIfChanged(row.description.get(),
                       !t->switchDescription || t->isOn ? t->descriptionOn : t->descriptionOff);
      if (Button* b = row.button.get()) b->interactable = t->interactable;
      if (Object* o = row.on.get(); o && o->ActiveSelf() != t->isOn) o->SetActive(t->isOn);
      if (Object* o = row.off.get(); o && o->ActiveSelf() == t->isOn) o->SetActive(!t->isOn);
    }
  }

 protected:
  void LateUpdate() override { Sync(); }
};

// The file is read before the old content is cleared, so an unreadable file leaves the dialog as
// it was. A failure after that can leave it partly filled. Listeners and a showing view are not
// touched.
void LoadSettings(ConsentDialog& dialog) {
  std::string file = Assets::Find("services", "consent_dialog", ".json");
  if (file.empty())
    throw DataError("No consent dialog settings: services/consent_dialog.json is missing");
  Json j;
  try {
    j = ReadJsonFile(file);
  } catch (const std::runtime_error& e) {
    throw DataError(e.what());
  }
  LoadContext ctx;
  ctx.file = file;
  dialog.title.clear();
  dialog.text.clear();
  dialog.toggles.clear();
  dialog.buttons.clear();
  LoadRecordFields(*Reflection::FindRecord(typeid(ConsentDialog)), &dialog, j, ctx);
  ctx.RunDeferred();
  // Ids must be unique because FindToggle stops at the first match; a second toggle with the same
  // id could never be flipped.
  std::set<std::string, std::less<>> ids;
  for (std::size_t i = 0; i < dialog.toggles.size(); ++i) {
    ctx.field = Format("toggles[{0}].id", i);
    const std::string& id = dialog.toggles[i].id;
    if (id.empty()) ctx.Fail("a toggle needs an id");
    if (!ids.insert(id).second) ctx.Fail("the toggle id " + id + " is used twice");
  }
  ctx.field = "buttons";
  // Without a button, a dialog that is not dismissible would give the player no way out.
  if (dialog.buttons.empty()) ctx.Fail("the dialog needs a button to finish it");
  for (const ConsentButton& b : dialog.buttons)
    if (b.id.empty()) ctx.Fail("a button needs an id");
}

}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Granted:
      return "Granted";
    case ConsentStatus::Revoked:
      return "Revoked";
    case ConsentStatus::Unknown:
      break;
  }
  return "Unknown";
}

// ---------------------------------------------------------------- the dialog

ConsentDialog::ConsentDialog() {
  Dialogs().push_back(this);
}

// Hides first because the view and its button listeners hold this dialog's address. Nothing is
// raised to listeners of completed.
ConsentDialog::~ConsentDialog() {
  Hide();
  std::erase(Dialogs(), this);
}

ConsentToggle* ConsentDialog::FindToggle(std::string_view id) {
  for (ConsentToggle& t : toggles)
    if (t.id == id) return &t;
  return nullptr;
}

// The handle can still yield an object already marked destroyed, so both are checked; such a view
// counts as gone and Show may build a new one.
bool ConsentDialog::IsShowing() const {
  const Object* o = view_.get();
  return o && !o->IsDestroyed();
}

Object* ConsentDialog::View() const {
  return IsShowing() ? view_.get() : nullptr;
}

// Either the whole view is built or none stays: a failure on the way hides what exists and passes
// the exception on. A call while showing is ignored, including its dismissible value.
void ConsentDialog::Show(bool dismissible) {
  if (IsShowing()) return;
  World* world = World::Current();
  if (!world) throw std::logic_error("The consent dialog needs a running world");
  Object* root = Instantiate(Templates::Get(kDialogTemplate));
  // Stored before the parts are built, so that Hide in the catch block can find a half-built view.
  view_ = Ref<Object>(root);
  world->DontDestroyOnLoad(root);
  try {
    auto* view = root->AddComponent<ConsentDialogView>();
    view->dialog = this;
    view->title = Ref<Text>(PartWith<Text>(root, "Panel/Title", kDialogTemplate));
    view->body = Ref<Text>(PartWith<Text>(root, "Panel/Body", kDialogTemplate));
    OpenLinksOf(view->body.get());

    Object* list = Part(root, "Panel/Toggles", kDialogTemplate);
    const Template& rowTemplate = Templates::Get(kRowTemplate);
    for (std::size_t i = 0; i < toggles.size(); ++i) {
      Object* rowObject = Instantiate(rowTemplate, std::nullopt, std::nullopt, &list->transform);
      rowObject->SetName(toggles[i].id);
      // Stacks rows downwards from the template's own place: with a height of 80, the third row (i
      // = 2) sits 160 lower.
      if (auto* rect = rowObject->GetComponent<UIRect>())
        rect->anchoredPosition.y -= static_cast<float>(i) * rect->sizeDelta.y;
      ConsentDialogView::Row row;
      row.id = toggles[i].id;
      row.title = Ref<Text>(PartWith<Text>(rowObject, "Title", kRowTemplate));
      row.description = Ref<Text>(PartWith<Text>(rowObject, "Description", kRowTemplate));
      Button* button = PartWith<Button>(rowObject, "Switch", kRowTemplate);
      row.button = Ref<Button>(button);
      row.on = Ref<Object>(Part(rowObject, "Switch/On", kRowTemplate));
      row.off = Ref<Object>(Part(rowObject, "Switch/Off", kRowTemplate));
      OpenLinksOf(row.description.get());
      // The listener gets its own copy of the id, since the toggles may change while the dialog
      // shows.
      std::string id = toggles[i].id;
      button->clicked.Add(button, [this, id] { Flip(id); });
      view->rows.push_back(std::move(row));
    }

    Object* bar = Part(root, "Panel/Buttons", kDialogTemplate);
    const Template& buttonTemplate = Templates::Get(kButtonTemplate);
    const float n = static_cast<float>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      Object* o = Instantiate(buttonTemplate, std::nullopt, std::nullopt, &bar->transform);
      o->SetName(buttons[i].id);
      if (auto* rect = o->GetComponent<UIRect>()) {
        // Buttons share the bar's width equally: of three, the second spans 1/3 to 2/3.
        rect->anchorMin = {static_cast<float>(i) / n, 0};
        rect->anchorMax = {static_cast<float>(i + 1) / n, 1};
      }
      PartWith<Text>(o, "Label", kButtonTemplate)->text = buttons[i].label;
      // The Button sits on the template's root, which PartWith cannot reach because it searches
      // children.
      Button* button = o->GetComponent<Button>();
      if (!button)
        throw DataError(
            Format("template {0} needs a Button for the consent dialog", kButtonTemplate));
      std::string id = buttons[i].id;
      button->clicked.Add(button, [this, id] { Complete(id); });
    }

    // The template needs this part even when the dialog is not dismissible; it is then just made
    // inactive.
    Object* close = Part(root, "Panel/Close", kDialogTemplate);
    close->SetActive(dismissible);
    if (Button* b = close->GetComponent<Button>()) b->clicked.Add(b, [this] { Dismiss(); });
    // Fills the widgets at once instead of leaving the templates' own texts until the first
    // LateUpdate.
    view->Sync();
  } catch (...) {
    // Otherwise IsShowing would stay true and later calls to Show would do nothing.
    Hide();
    throw;
  }
}

// Can be called repeatedly. Clearing the handle makes IsShowing false immediately, whenever the
// world removes the object.
void ConsentDialog::Hide() {
  if (Object* o = view_.get(); o && !o->IsDestroyed())
    if (World* w = o->GetWorld()) w->Destroy(o);
  view_ = nullptr;
}

// Does nothing unless showing, so a second press in the same frame cannot raise a second result.
void ConsentDialog::Finish(std::string_view buttonId, bool withToggles) {
  if (!IsShowing()) return;
  ConsentResult result;
  result.buttonId = std::string(buttonId);
  if (withToggles) {
    // Creates the list even for a dialog without toggles, so an empty list means completed and an
    // absent one means dismissed.
    result.toggles.emplace();
    for (const ConsentToggle& t : toggles) result.toggles->emplace_back(t.id, t.isOn);
  }
  // Hidden before raising so that a listener can call Show again; in the other order that Show
  // would be ignored and the dialog then hidden.
  Hide();
  completed.Raise(*this, result);
}

// The id is not checked against the buttons; code may finish with one that no button has.
void ConsentDialog::Complete(std::string_view buttonId) {
  Finish(buttonId, true);
}

// Also works from code on a dialog shown as not dismissible.
void ConsentDialog::Dismiss() {
  Finish("close", false);
}

// Changes the data alone, showing or not; Sync brings it to the screen. Unknown ids are ignored.
void ConsentDialog::Flip(std::string_view toggleId) {
  if (ConsentToggle* t = FindToggle(toggleId); t && t->interactable) t->isOn = !t->isOn;
}

WB_REGISTER_RECORD(ConsentToggle, "ConsentToggle") {
  t.WB_FIELD(id)
      .WB_FIELD(title)
      .WB_FIELD(descriptionOn)
      .WB_FIELD(descriptionOff)
      .WB_FIELD(isOn)
      .WB_FIELD(interactable)
      .WB_FIELD(switchDescription);
}

WB_REGISTER_RECORD(ConsentButton, "ConsentButton") {
  t.WB_FIELD(id).WB_FIELD(label);
}

// Lists what the settings file can fill; a new field must be added here to be loaded.
WB_REGISTER_RECORD(ConsentDialog, "ConsentDialog") {
  t.WB_FIELD(title).WB_FIELD(text).WB_FIELD(toggles).WB_FIELD(buttons);
}

// ---------------------------------------------------------------- the service

ConsentDialog& ConsentService::DefaultDialog() {
  static ConsentDialog dialog;
  static bool loaded = false;
  // Set after loading succeeds, so a call that threw is followed by a fresh attempt on the same
  // dialog object.
  if (!loaded) {
    LoadSettings(dialog);
    loaded = true;
  }
  return dialog;
}

void ConsentService::ReloadDefaultDialog() {
  ConsentDialog& dialog = DefaultDialog();
  // Listeners go first, so the Dismiss below reaches none of them.
  dialog.completed.Clear();
  dialog.Dismiss();
  LoadSettings(dialog);
}

bool ConsentService::IsAnyDialogShowing() {
  return std::any_of(Dialogs().begin(), Dialogs().end(),
                     [](const ConsentDialog* d) { return d->IsShowing(); });
}

ConsentStatus ConsentService::AdvertisingConsent() {
  // Absence is tested separately because a stored 0 already means revoked.
  if (!Settings::HasKey(kAdvertisingConsentKey)) return ConsentStatus::Unknown;
  const int value = Settings::GetInt(kAdvertisingConsentKey);
  if (value == 1) return ConsentStatus::Granted;
  if (value == 0) return ConsentStatus::Revoked;
  // One warning per process: a stored 7 is reported once, then quietly read as Unknown.
  static bool warned = false;
  if (!warned) {
    warned = true;
    Log::Warning(Format("Stored advertising consent {0} is neither 1 nor 0; asking again", value));
  }
  return ConsentStatus::Unknown;
}

void ConsentService::GrantAdvertisingConsent() {
  Settings::SetInt(kAdvertisingConsentKey, 1);
}

void ConsentService::RevokeAdvertisingConsent() {
  Settings::SetInt(kAdvertisingConsentKey, 0);
}

// Removes the key, since any third number would count as damaged and log the warning.
void ConsentService::DeleteAdvertisingConsent() {
  Settings::DeleteKey(kAdvertisingConsentKey);
}

}  // namespace engine
