/*
 * Gives each of the two scenes an "Address" object whose ScreenAddress holds references to the
 * panels, buttons and lists that an address can concern. The references are looked up by path
 * under the scene's Canvas, and a path that leads nowhere gives an empty reference or is skipped,
 * so a part may be left out without breaking this step. Canvas itself must exist, since it is
 * dereferenced unchecked. The start scene also gets two hidden notices, and the story scene a
 * share button that calls back into the same component.
 */
#include "app/LanguageCode.h"
#include "catalogue/ScreenAddress.h"
#include "catalogue/StoriesList.h"
#include "platform/AddressBar.h"
#include "platform/Button.h"
#include "platform/Layers.h"
#include "platform/Preferences.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"
#include "scenes/LayoutTools.h"
#include "scenes/SceneParts.h"
#include "scenes/TextBackdrop.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

using namespace layout;

// The texts stand in one order, English, Portuguese, Spanish, French, Italian, in each UiText
// here. They carry no language tag, so a text out of place would be shown to the wrong readers.
const UiText kNotFound{{"This story is not in the app", "Esta história não está na aplicação",
                        "Esta historia no está en la aplicación",
                        "Cette histoire n'est pas dans l'application",
                        "Questa storia non è nell'app"}};
const UiText kOutOfReach{{"This story is out of reach: get closer to open it",
                          "Esta história está fora de alcance: aproxime-se para a abrir",
                          "Esta historia está fuera de alcance: acércate para abrirla",
                          "Cette histoire est hors de portée : approchez-vous pour l'ouvrir",
                          "Questa storia è fuori portata: avvicinati per aprirla"}};
const UiText kShare{{"Share", "Partilhar", "Compartir", "Partager", "Condividi"}};
const UiText kCopied{
    {"Link copied", "Ligação copiada", "Enlace copiado", "Lien copié", "Link copiato"}};

// Turns a failed lookup into an empty Ref, so the callers can fill their fields without a test of
// their own.
Ref<SceneObject> Optional(SceneObject& root, std::string_view path) {
    SceneObject* object = root.FindPath(path);
    return object != nullptr ? Ref<SceneObject>(*object) : Ref<SceneObject>();
}

// Empty in two cases: nothing at the path, or an object there without a Button.
Ref<Button> ButtonAt(SceneObject& root, std::string_view path) {
    SceneObject* object = root.FindPath(path);
    Button* button = object != nullptr ? object->GetComponent<Button>() : nullptr;
    return button != nullptr ? Ref<Button>(*button) : Ref<Button>();
}

// A notice over the top of the list, hidden until the address shows it.
SceneObject& AddNotice(SceneObject& parent, const std::string& name, const UiText& text,
                       const std::string& language) {
    TextLabel& label = text.AddLabel(parent, name, language);
    SceneObject& notice = label.Owner();
    UiRect& rect = Text(UiRect::Fill(notice), kSecondary, Align::Center);
    rect.background = {0.20f, 0.16f, 0.12f, 0.96f};
    rect.cornerRadius = 20.0f;
    label.color = {1.0f, 0.86f, 0.62f, 1.0f};
    // The notice is complete before it is hidden; showing it is left to whoever holds the
    // reference the caller stores.
    notice.Hide();
    return notice;
}

}  // namespace

void AddStartAddress(Engine& engine, SceneObject& root) {
    SceneObject& canvas = *root.FindChild("Canvas");
    const std::string language = CurrentLanguage(engine);
    auto& address = root.AddChild("Address").AddComponent<ScreenAddress>();
    address.panels.push_back(
        {"tutorial", Optional(canvas, "TutorialPanel"), ButtonAt(canvas, "TutorialPanel/Close")});
    // The tutorial is both a panel with a name of its own and a blocker, while the language panel
    // is a blocker only.
    address.blockers = {Optional(canvas, "LanguagePanel"), Optional(canvas, "TutorialPanel")};
    address.scroller = Optional(canvas, "Stories");
    // A list that is absent, or has no StoriesList, is left out rather than added as an empty
    // reference, so the size of `lists` may be 0, 1 or 2.
    for (const char* path : {"Stories/List", "Stories/Everywhere"}) {
        if (SceneObject* list = canvas.FindPath(path)) {
            if (auto* stories = list->GetComponent<StoriesList>()) {
                address.lists.emplace_back(*stories);
            }
        }
    }
    SceneObject& notices = canvas.AddChild("AddressNotice");
    notices.SetLayer(Layers::kUI);
    UiRect::Row(notices, 306, 72, kInset).sortOrder = 15;
    address.notFound = AddNotice(notices, "NotFound", kNotFound, language);
    address.outOfReach = AddNotice(notices, "OutOfReach", kOutOfReach, language);
}

void AddStoryAddress(Engine& engine, SceneObject& root) {
    SceneObject& canvas = *root.FindChild("Canvas");
    auto& address = root.AddChild("Address").AddComponent<ScreenAddress>();
    address.storyScene = true;
    address.back = ButtonAt(canvas, "Back");
    address.panels.push_back({"menu", Optional(canvas, "Menu"), ButtonAt(canvas, "Menu")});
    address.panels.push_back(
        {"about", Optional(canvas, "StoryCard/Description"), ButtonAt(canvas, "StoryCard/Toggle")});

    // The share control, beside "More about" in the card's description, where the host
    // can share an address (a desktop has none, and its card stays as it was).
    SceneObject* buttons = canvas.FindPath("StoryCard/Description/TalkButtons");
    // Tested before the row is touched: returning any later would leave "MoreAbout" narrowed with
    // a gap beside it.
    if (buttons == nullptr || engine.FindService<AddressBar>() == nullptr) {
        return;
    }
    if (SceneObject* more = buttons->FindChild("MoreAbout")) {
        if (auto* rect = more->GetComponent<UiRect>()) {
            rect->anchorMax.x = 0.62f;
        }
    }
    SceneObject& share = buttons->AddChild("Share");
    share.SetLayer(Layers::kUI);
    kShare.AddLabel(share, "Label", CurrentLanguage(engine));
    // The language is read when the button is pressed, not captured here, so the confirmation
    // follows the language current at that moment.
    share.AddComponent<Button>().onPress.Add(
        address, [](ScreenAddress* a) { a->Share(kCopied.In(CurrentLanguage(a->GetEngine()))); });
    // Share starts at the 0.62 where "MoreAbout" was made to end above, taking the remaining 0.38
    // of the width; change one number and the other must follow, or the two overlap or drift
    // apart.
    Surface(share,
            Text(UiRect::Place(share, {0.62f, 0.0f}, {1.0f, 1.0f}, {kGap, 0.0f}, {0.0f, 0.0f}),
                 kSecondary, Align::Center),
            kControl, 32.0f);
}

}  // namespace wf
