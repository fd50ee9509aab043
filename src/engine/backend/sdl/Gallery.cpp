/*
 * Shows UI templates one at a time, with a built-in sample of toolkit parts at index 0, so the
 * template at position i of the list has index i + 1. Start fills the list, builds the camera,
 * canvas and caption, and shows the sample. Show replaces the entry on screen, and Update decides
 * when to move on, from keys, touches or a timer. With a screenshot path set, Update instead steps
 * through the entries up to the last, requests a picture of each and quits. A stage registered for
 * a template's path builds that entry in place of plain instantiation.
 */
#include "engine/backend/sdl/Gallery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRef.h"
#include "engine/render/Text.h"
#include "engine/render/VerticalLayoutGroup.h"
#include "engine/system/Paths.h"

namespace engine {
namespace {
// Serves as both caption and picture name; in a file name PictureName turns the space into an
// underscore.
const char* SAMPLE_NAME = "toolkit sample";

std::map<std::string, Gallery::Stage>& Stages() {
    // Created on first use, so a stage can be registered even while other files' static objects
    // are still being initialised.
    static std::map<std::string, Gallery::Stage> stages;
    return stages;
}

GameObject* Panel(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, Color c) {
    GameObject* go = GameObject::CreateUI(name, parent);
    RectTransform* rt = go->rectTransform();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    go->AddComponent<Image>()->SetColor(c);
    return go;
}

Text* Label(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, const std::string& text, int fontSize,
            TextAnchor align = TextAnchor::MiddleCenter) {
    GameObject* go = GameObject::CreateUI(name, parent);
    go->rectTransform()->anchoredPosition = pos;
    go->rectTransform()->sizeDelta = size;
    Text* t = go->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = fontSize;
    t->alignment = align;
    return t;
}

// A 32×32 frame: an 8-pixel dark rim around a light centre, for nine-slicing.
std::shared_ptr<Texture> FrameTexture() {
    auto tex = Texture::Create("sample-frame", 32, 32, 0xF0F0F0FF);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 8 || y < 8 || x >= 24 || y >= 24) {
                // Four bytes per pixel, row after row: the pixel at x = 1, y = 2 starts at byte (2
                // × 32 + 1) × 4 = 260.
                size_t i = (static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4;
                tex->pixels[i] = 0x30;
                tex->pixels[i + 1] = 0x60;
                tex->pixels[i + 2] = 0xC0;
                tex->pixels[i + 3] = 0xFF;
            }
    return tex;
}
}  // namespace

// Every part hangs under the returned root, directly or through another part, so Show can remove
// the whole sample by destroying that one object.
GameObject* BuildToolkitSample(Transform* canvas) {
    GameObject* root = GameObject::CreateUI("ToolkitSample", canvas);
    root->rectTransform()->Stretch();
    Panel("Background", &root->transform(), {0, 0}, {720, 1280}, {0.10f, 0.12f, 0.18f, 1});
    Label("Title", &root->transform(), {0, 560}, {680, 80}, "Tiles toolkit", 56);

    // Four lane-coloured quads, one turned.
    const Color lanes[4] = {{0.90f, 0.25f, 0.25f, 1}, {0.25f, 0.80f, 0.30f, 1}, {0.25f, 0.45f, 0.95f, 1}, {0.95f, 0.80f, 0.20f, 1}};
    for (int i = 0; i < 4; ++i) {
        // The centres lie at -270, -90, 90 and 270, which leaves gaps of 40 between quads 140
        // wide.
        GameObject* q = Panel("Lane" + std::to_string(i), &root->transform(), {-270.0f + 180.0f * static_cast<float>(i), 400}, {140, 140}, lanes[i]);
        if (i == 3) q->transform().SetLocalEulerAngles({0, 0, 20});
    }

    // Sliced frames of two sizes from the same 32×32 texture.
    auto frame = SpriteOfTexture(FrameTexture());
    // Has to match the 8-pixel rim that FrameTexture paints; another width would put the slice
    // lines inside the rim or the centre.
    for (float& b : frame->border) b = 8;
    for (int i = 0; i < 2; ++i) {
        GameObject* f = Panel("Sliced" + std::to_string(i), &root->transform(), {-180.0f + 360.0f * static_cast<float>(i), 180},
                              {i == 0 ? 300.0f : 200.0f, i == 0 ? 160.0f : 240.0f}, Color::white());
        Image* img = f->GetComponent<Image>();
        img->sprite = frame;
        img->type = Image::Type::Sliced;
    }

    // Filled bars: horizontal at 70 %, vertical at 40 %, radial at 65 %.
    Panel("BarBack", &root->transform(), {0, -20}, {600, 40}, {0.25f, 0.25f, 0.30f, 1});
    // Same place and size as BarBack, so the unfilled 30 % lets the dark back show. The fill
    // method stays at its default.
    Image* bar = Panel("Bar", &root->transform(), {0, -20}, {600, 40}, {0.20f, 0.85f, 0.55f, 1})->GetComponent<Image>();
    bar->type = Image::Type::Filled;
    bar->SetFillAmount(0.7f);
    Image* column = Panel("Column", &root->transform(), {-250, -200}, {60, 240}, {0.95f, 0.55f, 0.15f, 1})->GetComponent<Image>();
    column->type = Image::Type::Filled;
    column->fillMethod = Image::FillMethod::Vertical;
    column->SetFillAmount(0.4f);
    Image* dial = Panel("Dial", &root->transform(), {0, -200}, {220, 220}, {0.75f, 0.35f, 0.95f, 1})->GetComponent<Image>();
    dial->type = Image::Type::Filled;
    dial->fillMethod = Image::FillMethod::Radial360;
    dial->fillOrigin = 2;
    dial->SetFillAmount(0.65f);
    Image* faded = Panel("HalfAlpha", &root->transform(), {250, -200}, {120, 240}, {1, 1, 1, 0.5f})->GetComponent<Image>();
    (void)faded;

    // A vertical list of buttons with labels.
    GameObject* list = GameObject::CreateUI("List", &root->transform());
    list->rectTransform()->anchoredPosition = {0, -460};
    list->rectTransform()->sizeDelta = {400, 260};
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->spacing = 20;
    layout->childAlignment = TextAnchor::UpperCenter;
    for (int i = 0; i < 3; ++i) {
        GameObject* b = Panel("Button" + std::to_string(i), &list->transform(), {0, 0}, {360, 70}, {0.30f, 0.35f, 0.50f, 1});
        // The last of the three is not interactable, so the sample shows the disabled look beside
        // the normal one.
        b->AddComponent<Button>()->SetInteractable(i != 2);
        Text* t = Label("Label", &b->transform(), {0, 0}, {360, 70}, i == 2 ? "Disabled" : "Button " + std::to_string(i + 1), 32);
        t->rectTransform()->Stretch();
    }
    // Called once all buttons exist, as each was created at {0, 0} and gets its place from the
    // layout. Three heights of 70 and two gaps of 20 make 250, which fits the list's 260.
    layout->SetLayout();

    GameObject* burst = GameObject::CreateUI("Burst", &root->transform());
    burst->rectTransform()->anchoredPosition = {250, -500};
    auto* ps = burst->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->rateOverTime = 40;
    ps->startSpeed = 80;
    ps->startSpeedMax = 160;
    ps->startSize = 10;
    ps->startSizeMax = 18;
    ps->startColor = {1.0f, 0.85f, 0.3f, 1};
    ps->gravity = 60;
    ps->randomSeed = 7;
    ps->Play();
    return root;
}

// The key must be spelled as in the template list: relative to the resources folder, with forward
// slashes and no extension. A second stage for the same path replaces the first.
void Gallery::SetStage(const std::string& templatePath, Stage stage) { Stages()[templatePath] = std::move(stage); }

void Gallery::ClearStages() { Stages().clear(); }

// Returns names such as "ui/menu" for ui/menu.json under the resources folder. The extension alone
// does not tell a template from other JSON, so each candidate is loaded and its type checked.
std::vector<std::string> Gallery::FindTemplates() {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    fs::path base = Paths::resourcesPath();
    std::error_code ec;
    // A missing folder gives an empty list, which leaves the gallery with just the sample.
    if (!fs::is_directory(base, ec)) return out;
    // Opening and stepping report errors through ec, so a failure there ends the walk and keeps
    // the names found so far.
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::string rel = fs::relative(it->path(), base, ec).replace_extension().generic_string();
        auto asset = Resources::Load(rel);
        if (asset && asset->Is<Template>()) out.push_back(rel);
    }
    // Directory order is unspecified; sorting gives each template the same index, and so the same
    // picture number, for the same set of files.
    std::sort(out.begin(), out.end());
    return out;
}

// Puts the number and the cleaned name before the extension: "out/shot.png", 3 and "menu item"
// give "out/shot-03-menu_item.png".
std::string Gallery::PictureName(const std::string& shot, int index, const std::string& name) {
    std::string stem = shot, ext = ".png";
    auto dot = shot.find_last_of('.');
    auto slash = shot.find_last_of('/');
    // A dot counts as the start of an extension only after the last slash, so "run.1/shot" stays
    // whole and gets ".png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = shot.substr(0, dot);
        ext = shot.substr(dot);
    }
    std::string clean;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // may hold for non-ASCII bytes.
    for (char c : name) clean += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
    char num[8];
    std::snprintf(num, sizeof num, "%02d", index);
    return stem + "-" + num + "-" + clean + ext;
}

void Gallery::Start() {
    // A list filled in before Start is kept as it is, which limits the gallery to those templates.
    if (templates.empty()) templates = FindTemplates();
    Log::Info("Gallery: " + std::to_string(templates.size()) + " templates under " + Paths::resourcesPath());
    GameObject* cam = GameObject::Create("GalleryCamera");
    cam->AddComponent<Camera>()->backgroundColor = {0.05f, 0.05f, 0.07f, 1};
    GameObject* canvas = GameObject::CreateUI("GalleryCanvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<EventSystem>();
    canvas_ = canvas;
    // The caption sits in its own canvas above everything shown.
    GameObject* top = GameObject::CreateUI("GalleryCaption");
    top->AddComponent<Canvas>()->sortingOrder = 1000;
    GameObject* strip = Panel("Strip", &top->transform(), {0, 0}, {720, 56}, {0, 0, 0, 0.6f});
    // Anchored to the middle of the top edge; with a centred pivot, 28 down is half the strip's
    // height, so its upper side meets the edge.
    strip->rectTransform()->anchorMin = strip->rectTransform()->anchorMax = {0.5f, 1};
    strip->rectTransform()->anchoredPosition = {0, -28};
    // Update ignores touches that land on UI, so the strip is taken out of hit testing to avoid
    // blocking a tap.
    strip->GetComponent<Image>()->raycastTarget = false;
    caption_ = Label("Caption", &strip->transform(), {0, 0}, {700, 56}, "", 26);
    // Comes last, because Show needs both canvas_ and caption_.
    Show(0);
}

void Gallery::Show(int index) {
    // Destroyed at once, so the old entry is gone before the new one is built on the same canvas.
    if (GameObject* old = current_.get()) Object::DestroyImmediate(old);
    // Wraps both ways. In C++ the remainder keeps the sign, so with 5 entries -1 % 5 is -1, and
    // adding 5 gives 4, the last entry; 5 gives 0.
    index_ = (index % count() + count()) % count();
    shownFor_ = 0;
    framesShown_ = 0;
    std::string name;
    if (index_ == 0) {
        name = SAMPLE_NAME;
        current_ = BuildToolkitSample(&canvas_->transform());
    } else {
        name = templates[static_cast<size_t>(index_ - 1)];
        GameObject* go = nullptr;
        auto stage = Stages().find(name);
        // The template is loaded only when no stage is registered, since a stage builds the object
        // itself.
        auto templ = stage == Stages().end() ? Resources::Load<Template>(name) : nullptr;
        if (stage != Stages().end()) go = stage->second(&canvas_->transform());
        else if (templ) go = templ->root.rect ? templ->Instantiate(&canvas_->transform()) : templ->Instantiate();
        // A failed entry is left empty but still gets its caption and its turn, so one bad
        // template does not stop the run.
        if (!go) Log::Warning("Gallery: " + name + " could not be shown");
        current_ = go;
    }
    if (Text* t = caption_.get()) t->SetText(std::to_string(index_ + 1) + "/" + std::to_string(count()) + "  " + name);
}

void Gallery::Update() {
    ++framesShown_;
    // Unscaled time keeps the timer running when something shown changes the time scale.
    shownFor_ += Time::unscaledDeltaTime();
    if (!screenshotPath.empty()) {
        // A few frames let Start, layouts and first animation steps settle before the picture.
        if (framesShown_ == 5 && backend) {
            std::string name = index_ == 0 ? SAMPLE_NAME : templates[static_cast<size_t>(index_ - 1)];
            // Only the part after the last slash is used: "ui/menu" gives "menu". Without a slash
            // find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole name.
            backend->RequestScreenshot(PictureName(screenshotPath, index_, name.substr(name.find_last_of('/') + 1)));
        } else if (framesShown_ > 6) {
            // The request goes out on frame 5 and the entry stays through frame 6, so it is still
            // on screen while the picture is taken.
            if (index_ + 1 >= count()) Application::Quit();
            else Show(index_ + 1);
        }
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape)) {
        Application::Quit();
        return;
    }
    bool next = Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::RightArrow) || shownFor_ >= interval;
    // Only a new press away from UI moves on, so a button in the shown entry can be tried without
    // leaving it.
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began && !EventSystem::current()->IsPointerOverGameObject(t.fingerId)) next = true;
    // The left arrow wins when a reason to go forward arrives in the same frame.
    if (Input::GetKeyDown(KeyCode::LeftArrow)) Show(index_ - 1);
    else if (next) Show(index_ + 1);
}

}  // namespace engine
