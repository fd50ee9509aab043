/*
 * Keeps the windows in opening order and steps them once a frame. Open shows an existing window
 * again or appends a new one. Close only tells the window to close; Update later removes those
 * that no longer report HasOpen, so a lookup can still meet a closed one.
 */
#include "ui/windows/UIMgr.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace game {

UIMgr::UIMgr() = default;
UIMgr::~UIMgr() = default;

UIObject* UIMgr::Open(const std::string& name, const UIParam& parameter, engine::Transform* root) {
    if (auto found = Find(name); found && found->Obj()) {
        // Also applied when root is null, so showing a window again can change its parent.
        found->SetParent(root);
        UIObject* object = found->Obj();
        object->Show(true);
        return object;
    }
    auto window = std::make_shared<UIWindow>();
    window->Create(this, name, parameter, root);
    UIObject* object = window->Open();
    // Kept also when opening failed: the next update drops it.
    windows.push_back(window);
    return object;
}

void UIMgr::Close(const std::string& name) {
    if (auto w = Find(name)) w->Close();
}

void UIMgr::Close(const std::shared_ptr<UIWindow>& window) {
    if (window) window->Close();
}

void UIMgr::Close(UIWindow* window) {
    if (window) window->Close();
}

std::shared_ptr<UIWindow> UIMgr::Find(const std::string& name) const {
    for (const auto& w : windows)
        if (w->Name() == name) return w;
    return nullptr;
}

std::vector<std::shared_ptr<UIWindow>> UIMgr::Finds(const std::string& name) const {
    std::vector<std::shared_ptr<UIWindow>> out;
    for (const auto& w : windows)
        if (w->Name() == name) out.push_back(w);
    return out;
}

void UIMgr::BoradCast(UIEventType eventType, const UIParam& parameter) {
    // A handler may open or close windows; the copy keeps the round steady and its windows alive.
    // Delivery runs from newest to oldest.
    auto copy = windows;
    for (size_t i = copy.size(); i-- > 0;)
        if (copy[i]->Obj()) copy[i]->OnEvent(eventType, parameter);
}

void UIMgr::SetAllUIShow(bool show) {
    for (size_t i = windows.size(); i-- > 0;)
        if (UIObject* object = windows[i]->Obj()) object->gameObject()->SetActive(show);
}

void UIMgr::SetUIShow(const std::string& name, bool show) {
    if (auto w = Find(name))
        if (UIObject* object = w->Obj()) object->gameObject()->SetActive(show);
}

void UIMgr::Update() {
    // Indexes, not iterators: a window's update may open (append) or close others.
    for (size_t i = 0; i < windows.size();) {
        // Holds the window alive should its own update change the list.
        std::shared_ptr<UIWindow> w = windows[i];
        if (!w->HasOpen()) {
            windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
            // The index stays: after erasing B from A, B, C at 1, C is at 1.
            continue;
        }
        w->Update();
        ++i;
    }
    if (!backKeyEnabled || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // The earliest opened window that allows it, not the newest.
    for (size_t i = 0; i < windows.size(); ++i) {
        std::shared_ptr<UIWindow> w = windows[i];
        UIObject* object = w->Obj();
        if (object && object->isKeyClose) {
            object->KeyClose();
            // One key press closes one window at most.
            break;
        }
    }
}

}  // namespace game
