// The two battle looks drawn offscreen by the SDL backend and measured as a colour-blind player would
// see them: tile bodies against the night sky (WCAG contrast), the tile kinds and judgement badges
// after simulated protanopia, deuteranopia and tritanopia, and the hatching of the wrong-touch lane.
// TILES_KEEP_PICTURES=1 keeps the pictures in the temp folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "battle/BattleMainController.h"
#include "battle/BattleStandIns.h"
#include "battle_view/BattleEffectManager.h"
#include "battle_view/BattleScene.h"
#include "engine/assets/Texture.h"
#include "engine/backend/sdl/SdlApp.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/FindObject.h"
#include "engine/core/Transform.h"
#include "engine/system/Preferences.h"
#include "song_fixture.h"
#include "support/SdlFlow.h"
#include "tables/TableMgr.h"
#include "view_fixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<double, 3>;  // linear RGB, 0..1

double ToLinear(int c8) {
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
Rgb LinearOf(uint32_t rgba) {
    return {ToLinear(static_cast<int>(rgba >> 24)), ToLinear(static_cast<int>((rgba >> 16) & 0xFF)),
            ToLinear(static_cast<int>((rgba >> 8) & 0xFF))};
}
// WCAG 2 relative luminance and contrast ratio.
double Luminance(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Colour vision deficiency simulation: Machado, Oliveira and Fernandes, "A Physiologically-based Model
// for Simulation of Color Vision Deficiency" (IEEE TVCG 15(6), 2009), the matrices for severity 1.0,
// applied to linear RGB.
using Matrix = std::array<std::array<double, 3>, 3>;
struct Vision {
    const char* name;
    Matrix m;
};
const Vision VISIONS[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};
Rgb Simulate(const Matrix& m, const Rgb& c) {
    Rgb out{};
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
    return out;
}
// CIE L*a*b* (D65 white).
Rgb Lab(const Rgb& c) {
    const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double DeltaE(const Rgb& a, const Rgb& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

using sdlflow::SimulatedClock;

struct Box {
    double x0, y0, x1, y1;  // picture pixels, rows from the top
};
// The screen box of a drawing, in picture rows (the draw list counts from the bottom).
Box BoxOf(const engine::DrawCommand& cmd, int height) {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const auto& c : cmd.corners) {
        x0 = std::min<double>(x0, c.x), x1 = std::max<double>(x1, c.x);
        y0 = std::min<double>(y0, c.y), y1 = std::max<double>(y1, c.y);
    }
    return {x0, height - y1, x1, height - y0};
}
struct Shot {
    std::shared_ptr<engine::Texture> picture;
    std::vector<engine::DrawCommand> drawn;
};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether a frame shows every tile kind where it can be measured: a tap tile and a double with their
// tops above the hit band, and a hold whose rail below the head is on screen.
bool EveryKindOnTheField(const std::vector<engine::DrawCommand>& drawn) {
    bool single = false, twin = false, hold = false;
    for (const auto& cmd : drawn) {
        const Box b = BoxOf(cmd, 1280);
        const bool topOnField = b.y0 > 100 && b.y0 < 660;
        if (EndsWith(cmd.objectPath, "/SingleBG") && cmd.objectPath.find("Single_") != std::string::npos)
            single = single || topOnField;
        else if (EndsWith(cmd.objectPath, "/DoubleBG")) twin = twin || topOnField;
        else if (EndsWith(cmd.objectPath, "LongBG/Rail")) hold = hold || (b.y1 > 250 && b.y1 < 650);
    }
    return single && twin && hold;
}

// A battle on auto play in the look the preference names, on fixed 1/60 s steps, pictured at the
// first frame that shows every tile kind. Two frames before, a wrong touch is shown beside the lowest
// tile on the field, as the battle shows one (lit in the first half of each blink).
Shot PlayAndPicture(bool safeLook) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string name = safeLook ? "battle-safe" : "battle-usual";
    const fs::path dir = fs::temp_directory_path() / ("tiles-colour-look-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::Paths::SetPersistentDataPath(dir.string());
    engine::Paths::SetContentPath(std::string(TILES_SOURCE_DIR) + "/content");
    engine::Preferences::Reload();
    engine::Preferences::SetInt("ColourBlindSafe", safeLook ? 1 : 0);
    engine::Resources::ClearCache();
    engine::RegisterEngineComponents();
    engine::RegisterRenderComponents();
    RegisterUiComponents();
    RegisterBattleResComponents();
    Shot shot;
    {
        const std::string picture = (dir / (name + ".png")).string();
        engine::SdlOptions opt;
        opt.offscreen = true;
        opt.windowWidth = 720;
        opt.windowHeight = 1280;
        // No sound device: the mixer then follows the simulated clock, so the field moves by the
        // same steps on any machine.
        opt.audio = false;
        auto backend = engine::CreateSdlBackend(opt);
        EXPECT_TRUE(backend);
        if (!backend) return shot;
        auto* sdl = static_cast<engine::SdlBackend*>(backend.get());
        sdl->SetClock(std::make_unique<SimulatedClock>());
        engine::Engine eng(std::move(backend));
        ResLoadMgr resLoad;
        ResourceMgr resources;
        TableMgr tables(fs::path(TILES_SOURCE_DIR) / "content");
        EXPECT_TRUE(tables.LoadTables(tables.CollectTables()));
        BResources::resLoader = std::make_shared<viewtest::GeneratedSongs>(4);
        BattleStandInWindows windows;
        BuildBattleScene(*engine::Scene::Active(), &windows, "");
        auto* battle = engine::FindObjectOfType<BattleMainController>();
        EXPECT_TRUE(battle);
        if (!battle) return shot;
        battle->isAuto = true;
        int pressed = 0, toPicture = -1;
        for (int i = 0; i < 900 && toPicture != 0 && eng.Frame(); ++i) {
            if (battle->state == BattleState::Prepare && pressed < 2) {
                BattleCmdManager& queue = *battle->CMDManager();
                const TouchType phase = pressed == 0 ? TouchType::Down : TouchType::Up;
                queue.AddCmd(queue.Factory().CreateTouchCmd(BattleTouchArgs{7, phase, {0.375f, 0.3f}, std::nullopt}, 0.0f,
                                                            BattleCmdLevel::Normal));
                ++pressed;
            }
            if (toPicture > 0 && --toPicture == 1) sdl->RequestScreenshot(picture);
            if (toPicture >= 0 || battle->state != BattleState::Run || !EveryKindOnTheField(eng.lastDrawList().commands)) continue;
            toPicture = 3;
            auto* effects = dynamic_cast<BattleEffectManager*>(battle->EffectManager());
            EXPECT_TRUE(effects);
            if (!effects) break;
            // The first tile still on the field takes the marker.
            for (int32_t id = 0; id < effects->EffectCount(); ++id) {
                BattleEffectBase* e = effects->GetEffect(id);
                engine::GameObject* root = e ? e->GoRoot() : nullptr;
                if (!root || !root->activeInHierarchy() || !root->rectTransform() ||
                    root->rectTransform()->anchoredPosition.y > 1000.0f || root->rectTransform()->anchoredPosition.y < 300.0f)
                    continue;
                // In a lane beside the tile's, so the marker covers no tile that is measured.
                const int32_t lane = e->NodeData.blocks.empty() ? 0 : e->NodeData.blocks[0].trackId;
                effects->SetErrorEffectTrans(id, (lane + 2) % 4, 0.0f);
                effects->OpenErrorEffect(2.0f);
                break;
            }
        }
        EXPECT_EQ(toPicture, 0) << "every tile kind came on the field";
        shot.drawn = eng.lastDrawList().commands;
        BResources::Reset();
        shot.picture = engine::Texture::LoadPngFile(picture);
    }
    engine::PoolManager::DestroyAll();
    engine::Resources::ClearCache();
    engine::Preferences::DeleteAll();
    if (!std::getenv("TILES_KEEP_PICTURES")) fs::remove_all(dir);
    engine::Paths::Reset();
    engine::Preferences::Reload();
    return shot;
}


// The median colour (by lightness) of a region given as fractions of a box, inside the picture.
std::optional<Rgb> MedianColour(const engine::Texture& tex, const Box& b, double fx0, double fx1, double fy0, double fy1) {
    std::vector<Rgb> px;
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    for (int y = static_cast<int>(b.y0 + fy0 * h); y < static_cast<int>(b.y0 + fy1 * h); y += 2)
        for (int x = static_cast<int>(b.x0 + fx0 * w); x < static_cast<int>(b.x0 + fx1 * w); x += 2)
            if (x >= 0 && y >= 60 && x < tex.width && y < tex.height) px.push_back(LinearOf(tex.GetPixel(x, y)));
    if (px.size() < 20) return std::nullopt;
    std::nth_element(px.begin(), px.begin() + static_cast<long>(px.size() / 2), px.end(),
                     [](const Rgb& a, const Rgb& c) { return Luminance(a) < Luminance(c); });
    return px[px.size() / 2];
}

enum class Kind { Single, Double, Long };
const char* KindName(Kind k) { return k == Kind::Single ? "single" : k == Kind::Double ? "double" : "hold"; }

// The body colour of every tile kind on the picture: the median over each drawn body, then the
// median over the tiles of a kind.
std::map<Kind, Rgb> BodyColours(const Shot& shot) {
    std::map<Kind, std::vector<Rgb>> found;
    const auto& tex = *shot.picture;
    for (const auto& cmd : shot.drawn) {
        const Box b = BoxOf(cmd, tex.height);
        std::optional<Rgb> c;
        Kind kind;
        if (EndsWith(cmd.objectPath, "/SingleBG") && cmd.objectPath.find("Single_") != std::string::npos) {
            kind = Kind::Single;
            c = MedianColour(tex, b, 0.3, 0.7, 0.1, 0.4);
        } else if (EndsWith(cmd.objectPath, "/DoubleBG")) {
            // Beside the marks across the middle.
            kind = Kind::Double;
            c = MedianColour(tex, b, 0.3, 0.7, 0.1, 0.3);
        } else if (EndsWith(cmd.objectPath, "LongBG/Rail")) {
            // The rail below the head (the bar and the head cover the rest), above its bright edge.
            kind = Kind::Long;
            const double h = b.y1 - b.y0;
            c = MedianColour(tex, b, 0.2, 0.8, (h - 95) / h, (h - 50) / h);
        } else {
            continue;
        }
        if (c) found[kind].push_back(*c);
    }
    std::map<Kind, Rgb> out;
    for (auto& [kind, list] : found) {
        std::nth_element(list.begin(), list.begin() + static_cast<long>(list.size() / 2), list.end(),
                         [](const Rgb& a, const Rgb& c) { return Luminance(a) < Luminance(c); });
        out[kind] = list[list.size() / 2];
    }
    return out;
}

// The sky and lanes where no tile is, above the hit band (which starts 700 rows down): the 90th percentile of their luminance
// (the odd star is a speck, not what a tile is seen against).
double BackgroundLuminance(const Shot& shot) {
    const auto& tex = *shot.picture;
    std::vector<Box> covered;
    for (const auto& cmd : shot.drawn)
        if (cmd.objectPath.rfind("CanvasBattle/", 0) == 0 && cmd.objectPath.rfind("CanvasBattle/Lanes", 0) != 0 &&
            cmd.objectPath.rfind("CanvasBattle/Tracks", 0) != 0)
            covered.push_back(BoxOf(cmd, tex.height));
    std::vector<double> lum;
    for (int y = 80; y < 700; y += 6)
        for (int x = 4; x < tex.width; x += 6) {
            const bool onTile = std::any_of(covered.begin(), covered.end(), [&](const Box& b) {
                return x >= b.x0 - 8 && x <= b.x1 + 8 && y >= b.y0 - 8 && y <= b.y1 + 8;
            });
            if (!onTile) lum.push_back(Luminance(LinearOf(tex.GetPixel(x, y))));
        }
    if (lum.empty()) return 1.0;
    std::sort(lum.begin(), lum.end());
    return lum[lum.size() * 9 / 10];
}

class ColourLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        usual = new Shot(PlayAndPicture(false));
        safe = new Shot(PlayAndPicture(true));
    }
    static void TearDownTestSuite() {
        delete usual;
        delete safe;
    }
    static Shot* usual;
    static Shot* safe;
};
Shot* ColourLook::usual = nullptr;
Shot* ColourLook::safe = nullptr;

// Each kind's body against the sky at 3:1 or more in both looks (the usual look once measured 1.24:1).
TEST_F(ColourLook, TileBodiesStandOutFromTheSky) {
    for (const Shot* shot : {usual, safe}) {
        SCOPED_TRACE(shot == safe ? "safe look" : "usual look");
        ASSERT_TRUE(shot->picture);
        const double sky = BackgroundLuminance(*shot);
        const auto bodies = BodyColours(*shot);
        ASSERT_EQ(bodies.size(), 3u) << "singles, doubles and holds on the field";
        for (const auto& [kind, colour] : bodies)
            RecordProperty(std::string(shot == safe ? "safe_" : "usual_") + KindName(kind) + "_contrast",
                           std::to_string(Contrast(Luminance(colour), sky)));
        for (const auto& [kind, colour] : bodies)
            EXPECT_GE(Contrast(Luminance(colour), sky), 3.0) << KindName(kind) << " body luminance " << Luminance(colour) << ", sky " << sky;
    }
}

// Under every simulated colour blindness the safe look's kinds stay apart in lightness alone
// (10 L* units is about four times the just-noticeable step, enough for a tile seen moving) and in
// colour overall (20 ΔE*ab). The usual look draws doubles as tap tiles, which the measure finds.
TEST_F(ColourLook, SafeLookKeepsTileKindsApartUnderColourBlindness) {
    const auto bodies = BodyColours(*safe);
    ASSERT_EQ(bodies.size(), 3u);
    for (const Vision& v : VISIONS) {
        SCOPED_TRACE(v.name);
        for (auto a = bodies.begin(); a != bodies.end(); ++a)
            for (auto b = std::next(a); b != bodies.end(); ++b) {
                const Rgb la = Lab(Simulate(v.m, a->second)), lb = Lab(Simulate(v.m, b->second));
                EXPECT_GE(std::abs(la[0] - lb[0]), 10.0) << KindName(a->first) << " / " << KindName(b->first);
                EXPECT_GE(DeltaE(la, lb), 20.0) << KindName(a->first) << " / " << KindName(b->first);
            }
    }
    const auto plain = BodyColours(*usual);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_LT(DeltaE(Lab(plain.at(Kind::Single)), Lab(plain.at(Kind::Double))), 10.0);
}

// The wrong-touch marker: along a row through it, stripes of clearly different lightness alternate
// under every simulation in the safe look; the usual look's red wash has none.
int Stripes(const Shot& shot, const std::string& marker, const Matrix& m) {
    for (const auto& cmd : shot.drawn) {
        if (!EndsWith(cmd.objectPath, marker)) continue;
        const Box b = BoxOf(cmd, shot.picture->height);
        const int y = static_cast<int>((std::max(b.y0, 60.0) + std::min(b.y1, shot.picture->height - 1.0)) / 2);
        std::vector<double> row;
        for (int x = static_cast<int>(b.x0) + 2; x < static_cast<int>(b.x1) - 2; ++x)
            row.push_back(Lab(Simulate(m, LinearOf(shot.picture->GetPixel(x, y))))[0]);
        if (row.empty()) return 0;
        const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
        if (*hi - *lo < 30.0) return 0;
        const double mid = (*lo + *hi) / 2;
        int changes = 0;
        for (size_t i = 1; i < row.size(); ++i) changes += (row[i - 1] < mid) != (row[i] < mid);
        return changes;
    }
    return -1;
}

TEST_F(ColourLook, WrongTouchLaneIsHatchedInTheSafeLook) {
    for (const Vision& v : VISIONS) {
        SCOPED_TRACE(v.name);
        EXPECT_GE(Stripes(*safe, "/ErrorSafe", v.m), 6);
    }
    EXPECT_GE(Stripes(*usual, "/Error", VISIONS[0].m), 0) << "the usual marker is on the picture";
    EXPECT_LT(Stripes(*usual, "/Error", VISIONS[0].m), 2);
}

// The judgement badges the safe look names in the score window's template: their fills step down in
// lightness by 10 L* or more under every simulation, and their side symbols differ in shape.
TEST(ColourLookBadges, GradesDifferByLightnessAndShape) {
    std::ifstream in(std::string(TILES_SOURCE_DIR) + "/content/Resources/Prefab/UI/BattleScoreUI.json");
    const nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (const auto& c : doc["root"]["components"])
        if (c["type"] == "BattleScoreUI") names = c["settings"]["judgeSpritesSafe"].get<std::vector<std::string>>();
    ASSERT_EQ(names.size(), 4u);
    struct Badge {
        Rgb fill{};
        std::vector<bool> symbol;  // the left symbol's silhouette
    };
    std::vector<Badge> badges;
    for (const std::string& n : names) {
        auto tex = engine::Texture::LoadPngFile(std::string(TILES_SOURCE_DIR) + "/content/Resources/" + n + ".png");
        ASSERT_TRUE(tex) << n;
        Badge badge;
        Rgb sum{};
        int count = 0;
        for (int y = 0; y < tex->height; ++y)
            for (int x = 0; x < tex->width; ++x) {
                const uint32_t p = tex->GetPixel(x, y);
                const bool solid = (p & 0xFF) > 230;
                if (x < 50) badge.symbol.push_back(solid);
                if (!solid) continue;
                const Rgb c = LinearOf(p);
                for (int i = 0; i < 3; ++i) sum[i] += c[i];
                ++count;
            }
        ASSERT_GT(count, 500) << n;
        for (int i = 0; i < 3; ++i) badge.fill[i] = sum[i] / count;
        badges.push_back(badge);
    }
    for (const Vision& v : VISIONS) {
        SCOPED_TRACE(v.name);
        for (size_t k = 1; k < badges.size(); ++k)
            EXPECT_GE(Lab(Simulate(v.m, badges[k - 1].fill))[0] - Lab(Simulate(v.m, badges[k].fill))[0], 10.0)
                << names[k - 1] << " is lighter than " << names[k];
    }
    for (size_t a = 0; a < badges.size(); ++a)
        for (size_t b = a + 1; b < badges.size(); ++b) {
            size_t differ = 0, any = 0;
            for (size_t i = 0; i < badges[a].symbol.size(); ++i) {
                differ += badges[a].symbol[i] != badges[b].symbol[i];
                any += badges[a].symbol[i] || badges[b].symbol[i];
            }
            EXPECT_GT(static_cast<double>(differ) / static_cast<double>(any), 0.2) << names[a] << " / " << names[b];
        }
}

}  // namespace
}  // namespace game
