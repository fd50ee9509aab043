#!/usr/bin/env python3
"""Writes the window templates (content/Resources/Prefab/UI/*.json) for the 720x1280 portrait screen.
Layout lives here as code so that sizes, colours and the art names stay consistent between windows;
the JSON it writes is what the game loads (the format is documented in src/engine/assets/Template.h).

    python3 tools/ui_art/make_ui_templates.py [output folder]
"""
import json
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "content", "Resources", "Prefab", "UI")

WHITE, SOFT, GOLD, DIM = "#FFFFFFFF", "#C9C3F0FF", "#FFD45CFF", "#000000B0"
# Text alignment: a numeric keypad read from the top left.
UL, UC, UR, ML, MC, MR = 0, 1, 2, 3, 4, 5


def obj(name, rect=None, comps=(), children=(), active=True):
    o = {"name": name, "rect": rect or at(0, 0, 100, 100)}
    if not active:
        o["active"] = False
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def at(x, y, w, h, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": [x, y], "sizeDelta": [w, h]}


def stretch(left=0, right=0, top=0, bottom=0):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2], "sizeDelta": [-(left + right), -(top + bottom)]}


def comp(type_, **settings):
    return {"type": type_, "settings": settings}


def image(sprite=None, color=WHITE, raycast=False, **kw):
    s = {"color": color, "raycastTarget": raycast}
    if sprite:
        s["sprite"] = "UI/" + sprite
    s.update(kw)
    return comp("Image", **s)


def fill_image(sprite, origin=0, method=0):
    return image(sprite, type=3, fillMethod=method, fillOrigin=origin, fillAmount=0)


def text(t, size=28, align=MC, color=WHITE):
    return comp("Text", text=t, fontSize=size, alignment=align, color=color)


def canvas(order, nested=False):
    return comp("Canvas", sortingOrder=order, overrideSorting=nested)


def button_obj(name, x, y, w, h, sprite, label, icon=None, size=30, anchor=(0.5, 0.5), extra=()):
    children = []
    if icon:
        children.append(obj("Icon", at(-w / 2 + 44, 2, 40, 40), [image(icon)]))
        children.append(obj("Label", at(22, 2, w - 80, h), [text(label, size)]))
    else:
        children.append(obj("Label", at(0, 2, w - 20, h), [text(label, size)]))
    return obj(name, at(x, y, w, h, anchor), [image(sprite, raycast=True), comp("Button")] + list(extra), children)


def window(name, cls, order, children, key_close=False, **settings):
    s = dict(settings)
    if key_close:
        s["isKeyClose"] = True
    return {"root": obj(name, stretch(), [canvas(order), comp(cls, **s)], children)}


def dim(name="Dim", color=DIM):
    return obj(name, stretch(), [image(color=color, raycast=True)])


def bar(name, x, y, w, h, bg, fill, anchor=(0.5, 0.5)):
    return obj(name, at(x, y, w, h, anchor), [image(bg)], [obj("Fill", stretch(), [fill_image(fill)])])


MEDAL_SPRITES = ["UI/star_empty", "UI/star_full", "UI/star_full", "UI/crown_full"]


def medals(name, x, y, size, gap, anchor=(0.5, 0.5)):
    icons = [obj("M%d" % i, at((i - 1) * (size + gap), 0, size, size), [image("star_empty")]) for i in range(3)]
    return obj(name, at(x, y, 3 * size + 2 * gap, size, anchor),
               [comp("MedalUISetter", medals=[name + "/M%d" % i for i in range(3)], medalSprites=MEDAL_SPRITES)],
               icons)


def medal_paths(root_node):
    def walk(node, path):
        for c in node.get("components", []):
            if c["type"] == "MedalUISetter":
                c["settings"]["medals"] = [(path + "/" if path else "") + "M%d" % i for i in range(3)]
        for child in node.get("children", []):
            walk(child, (path + "/" if path else "") + child["name"])
    walk(root_node, "")


def save(name, doc):
    medal_paths(doc["root"])
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


# --- Start-up and menu windows -------------------------------------------------------------------

def login_ui():
    return window("LoginUI", "LoginUI", 50, [
        obj("Bg", stretch(), [image("bg_main", raycast=True)]),
        obj("Disc", at(0, 240, 220, 220), [image("icon_song")]),
        obj("Title", at(0, 40, 640, 110), [text("TILES", 96)]),
        obj("Subtitle", at(0, -40, 640, 50), [text("Tap the tiles in time with the music", 28, color=SOFT)]),
        obj("ProcessTxt", at(0, -370, 300, 50), [text("0%", 32)]),
        bar("ProcessBar", 0, -420, 520, 36, "bar_bg", "bar_fill"),
        obj("Hint", at(0, -480, 640, 40), [text("Loading songs…", 24, color=SOFT)]),
    ], processImg="ProcessBar/Fill", processTxt="ProcessTxt")


def song_ui():
    start = obj("StartBtn", at(215, 0, 200, 80), [image(color="#FFFFFF00", raycast=True), comp("Button")], [
        obj("BtnEffect", at(0, -2, 216, 96), [image("btn_green", color="#FFFFFF55"),
                                              comp("ScaleTween", autoStart=True, loop=True, pingPang=True,
                                                   duration=0.8, **{"from": [0.96, 0.96, 1], "to": [1.06, 1.1, 1]}),
                                              # The glow rests after five idle seconds (an idle list costs
                                              # next to nothing) and starts again at the next input.
                                              comp("IdleSettle", seconds=5)]),
        obj("PlayBtn", stretch(), [image("btn_green")], [
            obj("Icon", at(-52, 2, 36, 36), [image("icon_play")]),
            obj("Label", at(20, 2, 110, 60), [text("PLAY", 30)])]),
        obj("AdBtn", stretch(), [image("btn_blue")], [
            obj("Icon", at(-56, 2, 40, 40), [image("icon_video")]),
            obj("Label", at(20, 2, 110, 60), [text("FREE", 30)])], active=False),
        obj("GoldBtn", stretch(), [image("btn_gold")], [
            obj("Icon", at(-52, 2, 40, 40), [image("icon_coin")]),
            obj("PriceTxt", at(20, 2, 110, 60), [text("0", 32)])], active=False),
    ])
    lock = obj("LockObj", at(215, 0, 200, 80), [], [
        obj("Icon", at(-50, 0, 56, 56), [image("icon_lock")]),
        obj("Star", at(12, 0, 40, 40), [image("star_full")]),
        obj("UnlockTxt", at(62, 0, 70, 50), [text("0", 32, ML)]),
    ], active=False)
    # Difficulty: five small tiles, as many lit as the chart's tiles per second earn.
    marks = obj("Difficulty", at(200, 54, 94, 14), [], [
        obj("M%d" % i, at(-40 + i * 20, 0, 14, 14), [image(color="#FFFFFF33")]) for i in range(5)])
    # A tap anywhere on the card (but its buttons) selects the song and plays its preview.
    root = obj("SongUI", at(0, 0, 660, 150), [image("panel_card", raycast=True), comp("Button"), comp(
        "SongUI", startBtn="StartBtn", nameTxt="NameTxt", singerTxt="SingerTxt", sorceTxt="Score/SorceTxt",
        priceTxt="StartBtn/GoldBtn/PriceTxt", unlockTxt="LockObj/UnlockTxt", iconImg="Icon", playBtn="StartBtn/PlayBtn",
        adBtn="StartBtn/AdBtn", goldBtn="StartBtn/GoldBtn", btnEffect="StartBtn/BtnEffect",
        newUnlockFlag="NewUnlockFlag", lockObj="LockObj", medalSetter="Medals", removeBtn="RemoveBtn",
        difficulty="Difficulty", selectedObj="Selected")], [
        obj("Selected", stretch(), [image("panel_card", color="#FFD45C66")], active=False),
        obj("Icon", at(-255, 0, 110, 110), [image("icon_song")]),
        obj("NameTxt", at(-35, 36, 320, 44), [text("Song", 30, ML)]),
        obj("SingerTxt", at(-35, 0, 320, 32), [text("Singer", 22, ML, SOFT)]),
        obj("LevelLabel", at(118, 54, 70, 24), [text("LEVEL", 16, MR, SOFT)]),
        marks,
        medals("Medals", -135, -40, 34, 6),
        obj("Score", at(20, -40, 150, 34), [], [
            obj("Label", at(-45, 0, 70, 34), [text("BEST", 18, MR, SOFT)]),
            obj("SorceTxt", at(40, 0, 80, 34), [text("0", 24, ML, GOLD)])]),
        start, lock,
        obj("NewUnlockFlag", at(-265, 58, 84, 36), [image("badge_new")], [
            obj("Label", stretch(), [text("NEW", 20)])], active=False),
        # Only on the player's own songs: removes the song after a question.
        obj("RemoveBtn", at(305, 56, 36, 36), [image(color="#00000055", raycast=True), comp("Button")], [
            obj("Label", stretch(), [text("\u00d7", 26)])], active=False),
    ])
    return {"root": root}


def main_ui():
    header = obj("Header", stretch(), [canvas(5, True)], [
        obj("TopBand", at(0, 0, 720, 200, (0.5, 1), (0.5, 1)), [image(color="#28195BFF", raycast=True)]),
        obj("Panel", at(0, -30, 680, 120, (0.5, 1), (0.5, 1)), [image("panel_header")], [
            obj("Title", at(-150, 14, 320, 60), [text("SONGS", 44, ML)]),
            obj("Sub", at(-150, -28, 320, 30), [text("Pick a song and play", 22, ML, SOFT)]),
            obj("StarIcon", at(20, 0, 44, 44), [image("star_full")]),
            obj("StarTxt", at(72, 0, 56, 50), [text("0", 32, ML)]),
            obj("CrownIcon", at(120, 0, 44, 44), [image("crown_full")]),
            obj("CrownTxt", at(172, 0, 56, 50), [text("0", 32, ML)]),
            obj("GoldIcon", at(220, 0, 44, 44), [image("icon_coin")]),
            obj("GoldTxt", at(282, 0, 76, 50), [text("0", 32, ML, GOLD)])]),
        button_obj("TimingBtn", 250, -170, 170, 40, "btn_blue", "TIMING", size=22, anchor=(0.5, 1)),
        button_obj("SettingsBtn", 130, -170, 56, 40, "btn_blue", "\u2699", size=28, anchor=(0.5, 1)),
        obj("BottomBand", at(0, 0, 720, 24, (0.5, 0), (0.5, 0)), [image(color="#0E2A4FFF", raycast=True)]),
    ])
    songs = obj("SongRoot", at(0, 0, 720, 1080, (0.5, 1), (0.5, 1)), [
        comp("VerticalLayoutGroup", padding=[30, 30, 20, 40], spacing=18, childAlignment=UC,
             childForceExpandWidth=False)], [
        obj("ListEnd", at(0, 0, 660, 90), [text("More songs are on the way", 24, MC, SOFT)])])
    return window("MainUI", "MainUI", 0, [
        obj("Bg", stretch(), [image("bg_main", raycast=True)]),
        obj("ListView", stretch(top=190, bottom=24), [comp("UIScrollList", content="ListView/SongRoot")], [songs]),
        header,
        obj("Mask", stretch(), [canvas(30, True), image(color="#00000066", raycast=True)], active=False),
        obj("Preview", at(0, 0, 10, 10), [comp("AudioSource", loop=True, volume=0.6)]),
    ], timingBtn="Header/TimingBtn", settingsBtn="Header/SettingsBtn", starTxt="Header/Panel/StarTxt", crownTxt="Header/Panel/CrownTxt", goldTxt="Header/Panel/GoldTxt", mask="Mask", songRoot="ListView/SongRoot",
        listEnd="ListView/SongRoot/ListEnd", audioCom="Preview", focusOffset=-200)


def dialog(name, cls, order, title, body, button_label, settings, key_close=True, extra=()):
    return window(name, cls, order, [
        dim(),
        obj("Panel", at(0, 0, 600, 440), [image("panel_dialog")], [
            obj("Title", at(0, 150, 520, 60), [text(title, 40)]),
            obj("WarningTxt", at(0, 30, 520, 150), [text(body, 30, MC, SOFT)]),
            button_obj("CloseBtn", 0, -140, 440, 110, "btn_wide_blue", button_label, size=36)] + list(extra)),
    ], key_close=key_close, **settings)


def warning_ui():
    return dialog("WarningUI", "WarningUI", 200, "Oops", "Something went wrong.", "OK",
                  {"warningTxt": "Panel/WarningTxt", "closeBtn": "Panel/CloseBtn"})


def confirm_ui():
    # The song list's question before it removes one of the player's own songs.
    return window("ConfirmUI", "ConfirmUI", 210, [
        dim(),
        obj("Panel", at(0, 0, 600, 440), [image("panel_dialog")], [
            obj("Title", at(0, 150, 520, 60), [text("Are you sure?", 40)]),
            obj("QuestionTxt", at(0, 30, 520, 150), [text("Go on?", 30, MC, SOFT)]),
            button_obj("KeepBtn", -135, -140, 250, 110, "btn_wide_blue", "Keep", size=34),
            button_obj("ActionBtn", 135, -140, 250, 110, "btn_wide_grey", "Remove", size=34)]),
    ], key_close=True, questionTxt="Panel/QuestionTxt", actionTxt="Panel/ActionBtn/Label", actionBtn="Panel/ActionBtn",
       keepBtn="Panel/KeepBtn")


def practice_ui():
    # A song row's practice choice: speed and start point, then Play (the chosen buttons shown bright).
    return window("PracticeUI", "PracticeUI", 205, [
        dim(),
        obj("Panel", at(0, 0, 620, 660), [image("panel_dialog", raycast=True)], [
            obj("Title", at(0, 270, 540, 60), [text("Practice", 40)]),
            obj("SongTxt", at(0, 212, 540, 44), [text("Song", 30, MC, GOLD)]),
            obj("NoteTxt", at(0, 160, 540, 40), [text("No failing. Nothing is recorded or earned.", 22, MC, SOFT)]),
            obj("SpeedLabel", at(0, 104, 540, 36), [text("Speed", 26, MC, SOFT)]),
            button_obj("Speed0", -180, 44, 170, 84, "btn_wide_blue", "0.5\u00d7"),
            button_obj("Speed1", 0, 44, 170, 84, "btn_wide_blue", "0.75\u00d7"),
            button_obj("Speed2", 180, 44, 170, 84, "btn_wide_blue", "1.0\u00d7"),
            obj("FromLabel", at(0, -30, 540, 36), [text("Start at", 26, MC, SOFT)]),
            button_obj("From0", -180, -90, 170, 84, "btn_wide_blue", "Beginning", size=26),
            button_obj("From1", 0, -90, 170, 84, "btn_wide_blue", "1/3"),
            button_obj("From2", 180, -90, 170, 84, "btn_wide_blue", "2/3"),
            button_obj("CancelBtn", -135, -228, 250, 104, "btn_wide_grey", "Cancel", size=34),
            button_obj("PlayBtn", 135, -228, 250, 104, "btn_wide_blue", "Play", size=34)]),
    ], key_close=True, songTxt="Panel/SongTxt", speedBtns=["Panel/Speed0", "Panel/Speed1", "Panel/Speed2"],
       fromBtns=["Panel/From0", "Panel/From1", "Panel/From2"], playBtn="Panel/PlayBtn", cancelBtn="Panel/CancelBtn")


def ad_gold_ui():
    # The window writes the player's gold and the offer into InfoTxt from its own numbers.
    return window("ADGoldUI", "ADGoldUI", 150, [
        dim(),
        obj("Panel", at(0, 0, 600, 520), [image("panel_dialog")], [
            obj("Title", at(0, 190, 520, 60), [text("Not enough gold", 40)]),
            obj("InfoTxt", at(0, 70, 520, 150), [text("", 30, MC, SOFT)]),
            button_obj("VideoBtn", 0, -80, 440, 110, "btn_wide_blue", "Watch video", "icon_video", 34),
            button_obj("CloseBtn", 0, -195, 300, 80, "btn_wide_grey", "Later", size=28)]),
    ], key_close=True, infoTxt="Panel/InfoTxt", videoBtn="Panel/VideoBtn", closeBtn="Panel/CloseBtn", rewardGold=20)


def res_loading_ui():
    return window("ResLoadingUI", "ResLoadingUI", 400, [
        obj("Bg", stretch(), [image("bg_main", raycast=True)]),
        obj("Disc", at(0, 160, 200, 200), [image("icon_song"), comp("RotateAnim", autoStart=True, loop=True,
                                                                   duration=4, rotDir=-1)]),
        obj("Title", at(0, -20, 640, 60), [text("Downloading song…", 40)]),
        obj("PercentTxt", at(0, -100, 300, 50), [text("0%", 32)]),
        bar("LoadBar", 0, -150, 520, 36, "bar_bg", "bar_fill"),
    ], loadImg="LoadBar/Fill", percentTxt="PercentTxt")


def loading_mask_ui():
    return window("LoadingMaskUI", "LoadingMaskUI", 500, [
        dim(color="#000000C8"),
        obj("TipTxt", at(0, 0, 640, 60), [text("Loading…", 34)]),
    ], tipTxt="TipTxt")


def new_song_ui():
    return window("NewSongUI", "NewSongUI", 120, [
        dim(),
        obj("Panel", at(0, 0, 700, 760), [image("panel_popup", raycast=True)], [
            obj("Title", at(0, 320, 560, 60), [text("New songs unlocked!", 40)]),
            obj("SongRoot", at(0, 30, 680, 480), [
                comp("VerticalLayoutGroup", spacing=16, childAlignment=UC, childForceExpandWidth=False)]),
            button_obj("CloseBtn", 0, -300, 440, 110, "btn_wide_green", "GREAT", size=36)]),
    ], key_close=True, songRoot="Panel/SongRoot", closeBtn="Panel/CloseBtn")


def tips_ui():
    return {"root": obj("TipsUI", stretch(), [canvas(1000), comp(
        "TipsUI", tipTxt="Toast/TipTxt", closeTween="Toast", mask="Mask")], [
        obj("Mask", stretch(), [image(color="#00000055", raycast=True)], active=False),
        obj("Toast", at(0, -380, 560, 110), [image("panel_toast"),
                                             comp("AlphaTween", duration=0.3, delay=0,
                                                  **{"from": 1, "to": 0})], [
            obj("TipTxt", stretch(left=24, right=24), [text("", 28)])]),
    ])}


# --- Battle windows ------------------------------------------------------------------------------

def battle_loading():
    return window("BattleLoading", "BattleLoading", 400, [
        obj("Bg", stretch(), [image("bg_main", raycast=True)]),
        obj("Disc", at(0, 160, 220, 220), [image("icon_song"), comp("RotateAnim", autoStart=True, loop=True,
                                                                   duration=3, rotDir=-1)]),
        obj("Title", at(0, -30, 640, 60), [text("Get ready!", 44)]),
        obj("Hint", at(0, -90, 640, 40), [text("Tap each tile as it reaches the line", 26, MC, SOFT)]),
        obj("PercentTxt", at(0, -360, 300, 50), [text("0%", 32)]),
        bar("LoadBar", 0, -410, 520, 36, "bar_bg", "bar_fill"),
    ], duration=1.5, loadImg="LoadBar/Fill", percentTxt="PercentTxt")


def battle_start_ui():
    return window("BattleStartUI", "BattleStartUI", 12, [
        obj("Card", at(0, 250, 620, 330), [image("panel_songcard")], [
            obj("SongTxt", at(0, 105, 560, 60), [text("Song", 44)]),
            obj("MusicianTxt", at(0, 55, 560, 40), [text("Singer", 26, MC, SOFT)]),
            medals("Medals", 0, -10, 56, 12),
            obj("Best", at(0, -75, 400, 40), [], [
                obj("Label", at(-90, 0, 160, 40), [text("BEST", 24, MR, SOFT)]),
                obj("ScoreTxt", at(90, 0, 160, 40), [text("0", 30, ML, GOLD)])]),
            obj("UnlockTip", at(0, -135, 580, 40), [text("A video plays before each start until 3 crowns", 22,
                                                        MC, GOLD)], active=False)]),
        # Below the judge line (about 0.2 of the height from the bottom), so the line never runs through it.
        obj("Hint", at(0, -530, 640, 50), [text("Tap the first tile to start", 32),
                                           comp("AlphaTween", autoStart=True, loop=True, pingPang=True,
                                                duration=0.8, **{"from": 1, "to": 0.35})]),
    ], medalSetter="Card/Medals", songTxt="Card/SongTxt", musicianTxt="Card/MusicianTxt",
        scoreTxt="Card/Best/ScoreTxt", unlockTip="Card/UnlockTip")


def medal_icon(i):
    # Three stars for the first pass, then a crown for each of the next three passes' thirds: the icons
    # stand where the bar's fill (medal value / 6) reaches them.
    kind = "crown" if i >= 3 else "star"
    pop = {"name": "got", "length": 0.35, "tracks": [
        {"path": "On", "property": "active", "keys": [[0, 1], [0.35, 1]]},
        {"path": "On", "property": "scale", "keys": [[0, 1.8], [0.35, 1]]},
        {"path": "On", "property": "alpha", "keys": [[0, 1], [0.35, 1]]}]}
    blink = {"name": "blink", "length": 0.6, "loop": True, "tracks": [
        {"path": "On", "property": "active", "keys": [[0, 1], [0.6, 1]]},
        {"path": "On", "property": "alpha", "keys": [[0, 1], [0.3, 0.3], [0.6, 1]]}]}
    idle = {"name": "idle", "length": 0.1, "tracks": [{"path": "On", "property": "active", "keys": [[0, 0]]}]}
    anim = comp("Animator", defaultState="idle", states=[
        {"name": "idle", "clip": idle}, {"name": "got", "clip": pop}, {"name": "relive", "clip": blink}],
        parameters=[{"name": "get", "type": "trigger"}, {"name": "relive", "type": "bool", "default": False}],
        transitions=[{"from": "any", "to": "got", "conditions": [{"parameter": "get", "mode": "if"}]},
                     {"from": "got", "to": "relive", "conditions": [{"parameter": "relive", "mode": "if"}]},
                     {"from": "relive", "to": "got", "conditions": [{"parameter": "relive", "mode": "ifNot"}]}])
    return obj("Medal%d" % i, at(0, 0, 52, 52, (0, 0.5)), [anim], [
        obj("Off", stretch(), [image(kind + "_empty")]),
        obj("On", stretch(), [image(kind + "_full")], active=False)])


def battle_ui():
    flash_states = []
    for m in range(1, 7):
        flash_states.append({"name": "anim_battleui_medal_warning%d" % m, "clip": {
            "name": "flash%d" % m, "length": 1.2, "tracks": [
                {"path": "Star%d" % m, "property": "active", "keys": [[0, 1], [1.19, 1], [1.2, 0]]},
                {"path": "Star%d" % m, "property": "alpha", "keys": [[0, 0], [0.15, 1], [0.9, 1], [1.2, 0]]},
                {"path": "Star%d" % m, "property": "scale", "keys": [[0, 1.4], [0.2, 1]]}]}})
    flash_states.insert(0, {"name": "idle", "clip": {"name": "idle", "length": 0.1, "tracks": []}})
    labels = {1: "1 STAR!", 2: "2 STARS!", 3: "3 STARS!", 4: "1 CROWN!", 5: "2 CROWNS!", 6: "3 CROWNS!"}
    endless_curve = {"keys": [[0, 0], [0.12, 1], [0.85, 1], [1, 0]]}
    return window("BattleUI", "BattleUI", 10, [
        obj("Top", at(0, 0, 720, 150, (0.5, 1), (0.5, 1)), [image("battle_top")]),
        obj("Bar", at(0, -60, 600, 20, (0.5, 1)), [image("bar_small_bg"),
                                                  comp("AlphaTween", duration=0.4, pingPang=True, loop=True,
                                                       delay=0.2, **{"from": 1, "to": 0.35})], [
            obj("Fill", at(0, 0, 600, 20, (0, 0.5), (0, 0.5)), [image("bar_small_fill")]),
            obj("Medals", at(0, 0, 10, 52, (0, 0.5), (0, 0.5)), [], [medal_icon(i) for i in range(6)])]),
        obj("MedalWarning", at(0, 380, 600, 80), [comp("Animator", defaultState="idle", states=flash_states)],
            [obj("Star%d" % m, stretch(), [text(labels[m], 56, MC, GOLD)], active=False) for m in range(1, 7)]),
        obj("EndlessTip", at(0, 260, 640, 70), [text("Endless! Faster and faster…", 40, MC, "#5CF2FFFF"),
                                                comp("AlphaTween", duration=2.5, startForce0=True, curve=endless_curve,
                                                     **{"from": 0, "to": 1})]),
    ], processRect="Bar/Fill", processRectMin=20, reliveTween="Bar",
        medalAnims=["Bar/Medals/Medal%d" % i for i in range(6)], endlessTip="EndlessTip", medalWarning="MedalWarning")


def battle_score_ui():
    pop = lambda: comp("ScaleTween", duration=0.15, **{"from": [1.3, 1.3, 1], "to": [1, 1, 1]})
    effects = []
    for name, col in (("Perfect", "#FFE15AFF"), ("Great", "#7CFFB2FF"), ("Good", "#7FD8FFFF"), ("NotBad", "#E3C8FFFF")):
        # Their own canvas below the battle bar's (10): a burst that flies up passes under the star bar.
        effects.append(obj("Fx" + name, at(0, 0, 10, 10), [canvas(9, True), comp(
            "ParticleSystem", playOnAwake=False, looping=False, duration=0.3, startLifetime=0.5, startSpeed=420,
            startSize=14, endSize=2, endAlpha=0, startColor=col, maxParticles=40, shape="circle", radius=20,
            bursts=[{"time": 0, "count": 24}], rateOverTime=0, gravity=0)]))
    return window("BattleScoreUI", "BattleScoreUI", 11, [
        obj("ScoreAnim", at(0, -120, 400, 80, (0.5, 1)), [pop()], [
            obj("ScoreTxt", stretch(), [text("0", 64)])]),
        obj("JudgeAnim", at(0, 420, 340, 96), [pop()], [
            obj("JudgeImg", at(0, 0, 340, 96), [image("judge_perfect")], active=False)] + effects),
        obj("ComboAnim", at(0, 330, 300, 60), [pop()], [
            obj("ComboTxt", stretch(), [text("x 0", 44, MC, GOLD)], active=False)]),
    ], judgeAnim="JudgeAnim", judgeSprites=["UI/judge_perfect", "UI/judge_great", "UI/judge_good", "UI/judge_notbad"],
        judgeSpritesSafe=["UI/judge_safe_" + n for n in ("perfect", "great", "good", "notbad")],
        judgeEffects=["JudgeAnim/Fx" + n for n in ("Perfect", "Great", "Good", "NotBad")],
        scoreAnim="ScoreAnim", comboAnim="ComboAnim")


def battle_relive_ui():
    # The shade lets the pointer through: a tap on it is a tap beside the buttons, which hurries the clock.
    return window("BattleReliveUI", "BattleReliveUI", 100, [
        obj("Dim", stretch(), [image(color=DIM)]),
        obj("Panel", at(0, 40, 600, 760), [image("panel_popup", raycast=True)], [
            obj("Title", at(0, 310, 520, 60), [text("Keep going?", 44)]),
            obj("Timer", at(0, 120, 260, 260), [image("ring_timer_bg")], [
                obj("TimeImg", stretch(), [image("ring_timer", type=3, fillMethod=4, fillOrigin=2)]),
                obj("Icon", at(0, 0, 110, 110), [image("icon_song")])]),
            button_obj("VideoBtn", 0, -80, 440, 110, "btn_wide_blue", "Revive free", "icon_video", 34),
            button_obj("GoldBtn", 0, -210, 440, 110, "btn_wide_gold", "Revive  8", "icon_coin", 34),
            button_obj("EndBtn", 0, -320, 300, 80, "btn_wide_grey", "No thanks", size=28)]),
        obj("Hint", at(0, -420, 640, 40), [text("Tap anywhere else to hurry the clock", 24, MC, SOFT)]),
    ], timeImg="Panel/Timer/TimeImg", videoBtn="Panel/VideoBtn", goldBtn="Panel/GoldBtn", endBtn="Panel/EndBtn",
        waitTime=5)


def calibration_ui():
    # The shade takes every tap: during a pass the whole screen is the pad (the controls are hidden).
    controls = obj("Controls", at(0, -400, 660, 340), [], [
        button_obj("AudioBtn", -165, 110, 310, 100, "btn_green", "SOUND", size=34),
        button_obj("VisualBtn", 165, 110, 310, 100, "btn_blue", "FLASH", size=34),
        dict(button_obj("ApplyBtn", 0, -10, 640, 100, "btn_wide_green", "SET", size=32), active=False),
        button_obj("CloseBtn", 0, -125, 300, 80, "btn_wide_grey", "CLOSE", size=30)])
    return window("CalibrationUI", "CalibrationUI", 60, [
        dim(color="#000000E0"),
        obj("Panel", at(0, 190, 680, 760), [image("panel_dialog")], [
            obj("Title", at(0, 320, 600, 60), [text("Timing", 44)]),
            obj("StatusTxt", at(0, 240, 620, 90), [text("", 26, MC, SOFT)]),
            obj("FlashBar", at(0, 130, 560, 70), [image(color=GOLD)], active=False),
            obj("TapsTxt", at(0, 0, 620, 150), [text("", 24)]),
            obj("ResultTxt", at(0, -130, 620, 60), [text("", 30, MC, GOLD)]),
            obj("OffsetsTxt", at(0, -230, 620, 50), [text("", 22, MC, SOFT)])]),
        controls,
        obj("Click", at(0, 0, 10, 10), [comp("AudioSource", volume=1.0)]),
    ], key_close=True, audioBtn="Controls/AudioBtn", visualBtn="Controls/VisualBtn", applyBtn="Controls/ApplyBtn",
        applyTxt="Controls/ApplyBtn/Label", closeBtn="Controls/CloseBtn", statusTxt="Panel/StatusTxt",
        tapsTxt="Panel/TapsTxt", resultTxt="Panel/ResultTxt", offsetsTxt="Panel/OffsetsTxt", controls="Controls",
        flashBar="Panel/FlashBar", clickSource="Click", flashSeconds=0.1)


def settings_ui():
    # Rows from the top of the panel: the two volumes with a bar, the two offsets, the timing check, the
    # lane keys and pad buttons (press one, then the new key or button), three switches, the message line.
    def stepper(name, y, label, with_bar):
        parts = [obj("Label", at(-200, 0, 240, 60), [text(label, 28, ML)]),
                 button_obj("Minus", -20, 0, 64, 60, "btn_blue", "\u2212", size=34),
                 button_obj("Plus", 270, 0, 64, 60, "btn_blue", "+", size=34)]
        if with_bar:
            parts.append(bar("Bar", 125, 0, 190, 40, "bar_bg", "bar_fill"))
        parts.append(obj("Value", at(125, 0, 190, 40), [text("", 24)]))
        return obj(name, at(0, y, 640, 66), [], parts)

    def binding_row(name, y, labels):
        return obj(name, at(0, y, 640, 76), [], [
            button_obj("Lane%d" % i, -225 + 150 * i, 0, 136, 70, "btn_blue", label, size=28)
            for i, label in enumerate(labels)])

    def switch(name, y, label):
        return obj(name, at(0, y, 640, 64), [], [
            obj("Label", at(-120, 0, 400, 60), [text(label, 28, ML)]),
            button_obj("Toggle", 240, 0, 150, 60, "btn_wide_grey", "OFF", size=26),
            obj("Lamp", at(145, 0, 16, 16), [image(color=GOLD)], active=False)])

    panel = obj("Panel", at(0, 0, 680, 1200), [image("panel_dialog")], [
        obj("Title", at(0, 545, 600, 64), [text("Settings", 46)]),
        stepper("Music", 455, "Music", True),
        stepper("Effects", 380, "Effects", True),
        stepper("AudioOffset", 305, "Audio offset", False),
        stepper("VisualOffset", 230, "Visual offset", False),
        button_obj("TimingBtn", 0, 150, 420, 64, "btn_wide_blue", "CHECK TIMING", size=28),
        obj("KeysLabel", at(-90, 80, 460, 44), [text("Lane keys", 28, ML, SOFT)]),
        binding_row("Keys", 25, ["D", "F", "J", "K"]),
        obj("PadLabel", at(-90, -45, 460, 44), [text("Gamepad buttons", 28, ML, SOFT)]),
        binding_row("Pad", -100, ["LB", "X", "Y", "RB"]),
        switch("Fullscreen", -185, "Fullscreen"),
        switch("ColourBlind", -260, "Colour-blind-safe look"),
        switch("Fps", -335, "Frame-rate counter"),
        obj("StatusTxt", at(0, -415, 620, 70), [text("", 24, MC, SOFT)]),
        button_obj("CloseBtn", 0, -510, 300, 80, "btn_wide_grey", "CLOSE", size=30)])
    return window("SettingsUI", "SettingsUI", 55, [dim(color="#000000D0"), panel], key_close=True,
                  statusTxt="Panel/StatusTxt", closeBtn="Panel/CloseBtn", timingBtn="Panel/TimingBtn",
                  volumeStep=0.1, offsetStepMs=5)


def pause_ui():
    # No shade that takes the pointer: the glowing head tile below the card must stay pressable.
    return window("PauseUI", "PauseUI", 90, [
        obj("Dim", stretch(), [image(color="#00000060")]),
        obj("Panel", at(0, 260, 600, 380), [image("panel_dialog", raycast=True)], [
            obj("Title", at(0, 110, 520, 60), [text("Paused", 44)]),
            obj("HintTxt", at(0, 20, 540, 50), [text("Press the glowing tile to go on", 30, MC, SOFT)]),
            button_obj("BackBtn", 0, -110, 400, 100, "btn_wide_blue", "SONG LIST", size=34)]),
    ], key_close=True, backBtn="Panel/BackBtn")


def ad_loading_ui():
    return window("ADLoadingUI", "ADLoadingUI", 300, [
        dim(color="#000000C8"),
        obj("Panel", at(0, 0, 600, 440), [image("panel_dialog")], [
            obj("Spinner", at(0, 110, 120, 120), [image("ring_timer"), comp("RotateAnim", autoStart=True, loop=True,
                                                                          duration=1.2, rotDir=-1)]),
            obj("Title", at(0, -10, 520, 60), [text("Loading video…", 36)]),
            obj("CloseRoot", at(0, -130, 520, 160), [], [
                obj("Note", at(0, 45, 520, 40), [text("No video right now", 26, MC, SOFT)]),
                button_obj("CloseBtn", 0, -30, 300, 80, "btn_wide_grey", "Give up", size=30)], active=False)]),
    ], duration=5, closeRoot="Panel/CloseRoot", closeBtn="Panel/CloseRoot/CloseBtn")


def battle_end_ui():
    def panel(name, buttons, active=True):
        return obj(name, at(0, -380, 700, 260), [], buttons, active=active)
    next_panel = panel("NextRoot", [
        obj("NextCard", at(0, 70, 620, 90), [image("panel_card")], [
            obj("Label", at(-230, 0, 120, 40), [text("NEXT", 24, ML, SOFT)]),
            obj("Flow", at(-160, 0, 400, 60, (0.5, 0.5), (0, 0.5)), [comp(
                "AnchoredPositionTween", loop=True, **{"from": [-160, 0], "to": [-60, 0]})], [
                obj("NextSongTxt", at(0, 0, 400, 60, (0, 0.5), (0, 0.5)), [text("Song", 32, ML)])]),
            obj("AdFlag", at(260, 0, 48, 48), [image("icon_video")], active=False)]),
        button_obj("NextBtn", 120, -60, 300, 100, "btn_green", "NEXT", "icon_play", 34),
        button_obj("ReplayBtn", -170, -60, 240, 100, "btn_blue", "AGAIN", size=32),
        button_obj("MainBtn", 0, -175, 240, 76, "btn_blue", "MENU", size=28),
    ])
    back_panel = panel("BackRoot", [
        button_obj("ReplayBtn", 0, 40, 440, 110, "btn_wide_green", "TRY AGAIN", size=38),
        button_obj("MainBtn", 0, -90, 440, 110, "btn_wide_blue", "MENU", size=36),
    ], active=False)
    return window("BattleEndUI", "BattleEndUI", 100, [
        obj("Bg", stretch(), [image("bg_main", raycast=True)]),
        obj("Card", at(0, 200, 640, 620), [image("panel_popup")], [
            obj("Result", at(0, 250, 560, 50), [text("RESULT", 34, MC, SOFT)]),
            obj("SongTxt", at(0, 190, 560, 60), [text("Song", 46)]),
            medals("Medals", 0, 80, 90, 16),
            obj("ScoreTxt", at(0, -40, 560, 110), [text("0", 96, MC, GOLD)]),
            obj("RecordTxt", at(0, -120, 560, 44), [text("", 30)]),
            obj("Deco", at(0, -220, 140, 140), [image("icon_song")])]),
        next_panel, back_panel,
    ], songTxt="Card/SongTxt", medalSetter="Card/Medals", scoreTxt="Card/ScoreTxt", recordTxt="Card/RecordTxt",
        nextSongTxt="NextRoot/NextCard/Flow/NextSongTxt", adFlag_Next="NextRoot/NextCard/AdFlag",
        flowTween="NextRoot/NextCard/Flow", flowOffsetPerChar=14, flowSpeed=40, nextRoot="NextRoot",
        backRoot="BackRoot")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, build in (("LoginUI", login_ui), ("MainUI", main_ui), ("SongUI", song_ui), ("WarningUI", warning_ui),
                        ("ConfirmUI", confirm_ui), ("PracticeUI", practice_ui),
                        ("ADGoldUI", ad_gold_ui), ("ResLoadingUI", res_loading_ui),
                        ("LoadingMaskUI", loading_mask_ui), ("NewSongUI", new_song_ui), ("TipsUI", tips_ui),
                        ("BattleLoading", battle_loading), ("BattleStartUI", battle_start_ui),
                        ("BattleUI", battle_ui), ("BattleScoreUI", battle_score_ui),
                        ("BattleReliveUI", battle_relive_ui), ("PauseUI", pause_ui), ("CalibrationUI", calibration_ui),
                        ("SettingsUI", settings_ui),
                        ("ADLoadingUI", ad_loading_ui),
                        ("BattleEndUI", battle_end_ui)):
        save(name, build())


if __name__ == "__main__":
    main()
