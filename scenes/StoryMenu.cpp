#include "scenes/StoryMenu.h"

#include "platform/Button.h"
#include "platform/Layers.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "scenes/UiText.h"

namespace wf {

SceneObject& StoryMenu::Of(SceneObject& canvas) {
    if (SceneObject* menu = canvas.FindChild("Menu")) {
        return *menu;
    }
    // The menu covers the screen, so that a press beside its items closes it.
    SceneObject& menu = canvas.AddChild("Menu");
    menu.SetLayer(Layers::kUI);
    auto& around = menu.AddComponent<Button>();
    around.color.a = 0.0f;
    const Ref<SceneObject> menuRef(menu);
    around.onPress.Add([menuRef] { menuRef->Hide(); });
    menu.Hide();

    SceneObject& open = canvas.AddChild("MenuButton");
    open.SetLayer(Layers::kUI);
    open.AddChild("Label").AddComponent<TextLabel>("\xE2\x98\xB0");  // ☰
    open.AddComponent<Button>().onPress.Add(
        [menuRef] { menuRef->SetShown(!menuRef->ShownSelf()); });
    return menu;
}

Button& StoryMenu::AddItem(SceneObject& canvas, const std::string& name, const UiText& caption,
                           std::string_view language) {
    SceneObject& menu = Of(canvas);
    SceneObject& item = menu.AddChild(name);
    item.SetLayer(Layers::kUI);
    caption.AddLabel(item, "Label", language);
    auto& button = item.AddComponent<Button>();
    // The item draws as its rect's fill; the button itself is invisible.
    button.color.a = 0.0f;
    const Ref<SceneObject> menuRef(menu);
    button.onPress.Add([menuRef] { menuRef->Hide(); });
    return button;
}

}  // namespace wf
