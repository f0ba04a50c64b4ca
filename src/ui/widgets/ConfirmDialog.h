#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;

namespace ui2d {
class TextLabel;
}

// "Are you sure?": a small page with a question and two answers. The confirming action runs once the
// dialog has slid away; cancelling runs its own action, if any.
class ConfirmDialog : public Component {
public:
    CanvasPage* page = nullptr;
    ui2d::TextLabel* question = nullptr;
    ui2d::TextLabel* confirmLabel = nullptr;

    void Ask(const std::string& questionText, const std::string& confirmText, std::function<void()> onConfirm,
             std::function<void()> onCancel = nullptr);
    void Confirm();
    void Cancel();
    bool IsAsking() const;

private:
    FrameTask _RunAfterHide(std::function<void()> action);

    std::function<void()> onConfirm_;
    std::function<void()> onCancel_;
};

struct ConfirmDialogScreen {
    Entity* entity = nullptr;
    ConfirmDialog* dialog = nullptr;
    widgets::ButtonParts confirm;
    widgets::ButtonParts cancel;
};

// Built last on its layer, so it covers the page that asks.
ConfirmDialogScreen BuildConfirmDialog(Entity& layer, const std::string& name);

}  // namespace sixdice
