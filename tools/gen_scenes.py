#!/usr/bin/env python3
"""Writes the authored scenes (assets/scenes/menu.json, game.json, index.json).

The court is laid out here rather than by hand so that the shooting points, the rim visuals and
the UI stay consistent when the layout is tuned. Run it after changing a number and commit the
JSON it writes.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes")

# --- geometry of the hoop (the rim ring's numbers are fixed by GoalHoop) -----------------
RING_C = (0.088, 2.874, 1.109)  # ring centre in the hoop's own coordinates
RING_R = 1.046
BALL_SCALE = 0.8                 # unit sphere collider radius 0.5 -> ball radius 0.4
EYE = 1.8                        # camera height above the shooter's origin
# The player stands on the -z side and looks along +z: a ball spawned unturned then faces the
# way it flies, which the follow camera of the bonus shot takes as its heading.
BOARD_Z = RING_C[2] + RING_R + 0.12  # the backboard just beyond the ring's far side
# The goal trigger's centre under the ring: its top face lies a ball's radius below the ring, so
# a ball touches it only once its centre is down in the ring, well clear of the floor's bounces.
GOAL_DROP = 0.5

# shooting points: (distance from the ring centre, angle from +z in degrees); the last is the
# bonus point
POINTS = [(9.0, 0), (9.5, -25), (9.5, 25), (10.0, -42), (10.0, 42), (9.0, -12), (10.5, 0)]

# per-level tables: time in whole seconds, points to score within the level
TARGET_TIME = [45, 45, 45, 45, 40, 40, 40, 40, 35, 35]
TARGET_SCORE = [10, 14, 18, 22, 26, 30, 36, 42, 48, 56]

WOOD = [0.80, 0.58, 0.36, 1]
ORANGE = [0.93, 0.45, 0.12, 1]
WHITE = [0.96, 0.96, 0.96, 1]

# --- interface look: one hot accent, one cool, gold for bests; dark plates under every label
HOT = [1.0, 0.56, 0.13, 1]        # actions and scores
COOL = [0.25, 0.82, 1.0, 1]       # combos and the bonus
GOLD = [1.0, 0.80, 0.26, 1]       # best scores and level-ups
INK = [0.06, 0.05, 0.04, 1]       # text on the hot accent
ACCENT = HOT
DIM = [0.01, 0.02, 0.06, 0.72]    # full-screen dim under a panel
PANEL = [0.06, 0.09, 0.20, 0.96]  # panel fill
PLATE = [0.02, 0.03, 0.09, 0.86]  # backing plate under HUD labels: 4.5:1 even over white
OUTLINE = 5                       # canvas units of dark outline round labels over the 3D view
DP = 3                            # canvas units per density-independent pixel (1080 = 360 dp)
EDGE = 24 * DP                    # kept clear of the screen edges (notches)
RADIUS = 24 * DP                  # panel corners
TOUCH = 48 * DP                   # the smallest control

def obj(name, components=None, children=None, position=None, rotation=None, scale=None, tag=None,
        active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position:
        o["position"] = [round(v, 4) for v in position]
    if rotation:
        o["rotation"] = [round(v, 4) for v in rotation]
    if scale:
        o["scale"] = [round(v, 4) for v in scale]
    o["components"] = components or {}
    if children:
        o["children"] = children
    return o


def mesh(shape, color):
    return {"MeshRenderer": {"shape": {"cube": 0, "sphere": 1, "cylinder": 2, "torus": 3, "plane": 4}[shape],
                             "color": color}}


def rect(anchor, pos, size, pivot=(0.5, 0.5), anchor_max=None):
    return {"RectTransform": {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
                              "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def text(name, s, anchor, pos, size, font=56, color=WHITE, align=1, extra=None, face=None, outline=OUTLINE,
         pivot=(0.5, 0.5)):
    c = rect(anchor, pos, size, pivot)
    c["Text"] = {"text": s, "fontSize": font, "color": color, "alignment": align}
    if face:
        c["Text"]["font"] = face
    if outline:
        c["Text"].update({"outline": outline, "outlineColor": [0.01, 0.02, 0.06, 0.9]})
    if extra:
        c.update(extra)
    return obj(name, c)


def image(name, anchor, pos, size, color, children=None, extra=None, active=True, radius=0, shadow=0,
          pivot=(0.5, 0.5), anchor_max=None):
    c = rect(anchor, pos, size, pivot, anchor_max)
    c["Image"] = {"color": color}
    if radius:
        c["Image"]["cornerRadius"] = radius
    if shadow:
        c["Image"]["shadow"] = shadow
    if extra:
        c.update(extra)
    return obj(name, c, children=children, active=active)


def button(name, label, anchor, pos, size, target, component, method, extra=None, font=52, color=None,
           pivot=(0.5, 0.5), radius=None, text_color=None):
    c = rect(anchor, pos, size, pivot)
    c["Image"] = {"color": color or HOT, "raycastTarget": True,
                  "cornerRadius": radius if radius is not None else min(size) / 2, "shadow": 18}
    c["Button"] = {"onClick": [{"target": target, "component": component, "method": method}]}
    if extra:
        c.update(extra)
    return obj(name, c, children=[text(name + "Label", label, (0.5, 0.5), (0, 0), size, font=font,
                                       color=text_color or INK, face="display", outline=0)])


def slider(name, label, pos, handler):
    # The whole 150-unit-high row takes the finger; the track is drawn thin inside it.
    c = rect((0.5, 0.5), pos, (560, TOUCH + 6))
    c["Image"] = {"color": [1, 1, 1, 0.0]}
    c["Slider"] = {"minValue": 0, "maxValue": 1, "value": 1,
                   "onValueChanged": [{"target": "SoundOptions", "component": "SoundOptions", "method": handler}]}
    return [text(name + "Caption", label, (0.5, 0.5), (pos[0] - 420, pos[1]), (240, 80), font=48, align=2,
                 outline=0),
            obj(name, c)]


def options_panel(title):
    """The options panel (also the pause screen: its title says which), with the dim that covers
    the screen at once while the panel still grows in."""
    children = [image("OptionsBox", (0.5, 0.5), (0, 0), (1000, 860), PANEL, radius=RADIUS, shadow=48),
                text("OptionsTitle", title, (0.5, 0.5), (0, 320), (800, 130), font=100, color=HOT,
                     face="display", outline=0)]
    children += slider("VolumeSlider", "Sound", (110, 175), "VolumeSlider")
    children += slider("MusicSlider", "Music", (110, 25), "MusicSlider")
    children.append(vibration_row((0, -115)))
    children.append(button("CloseButton", "RESUME", (0.5, 0.5), (0, -290), (440, 150),
                           "SoundOptions", "SoundOptions", "hideoptionpanel", font=64))
    shade = image("OptionsShade", (0, 0), (0, 0), (0, 0), DIM, anchor_max=(1, 1),
                  extra={"ScreenDim": {"panel": "OptionsPanel", "alpha": DIM[3]}})
    return [shade, obj("OptionsPanel", rect((0.5, 0.5), (0, 0), (1080, 1080)), children=children, active=False)]


def vibration_row(pos):
    """The vibration switch, captioned like the sliders: the whole row takes the finger, the
    knob slides to the right when it is on (SoundOptions shows the row where the device
    vibrates)."""
    track = image("VibrationTrack", (0.5, 0.5), (0, 0), (190, 100), [1, 1, 1, 0.3], radius=50,
                  children=[image("VibrationKnob", (0.5, 0.5), (45, 0), (84, 84), WHITE, radius=42, shadow=8)])
    switch = rect((0.5, 0.5), (110, 0), (560, TOUCH + 6))
    switch["Image"] = {"color": [1, 1, 1, 0.0], "raycastTarget": True}
    switch["Button"] = {"onClick": [{"target": "SoundOptions", "component": "SoundOptions",
                                     "method": "VibrationSwitch"}]}
    return obj("VibrationRow", rect((0.5, 0.5), pos, (1000, TOUCH + 6)), active=False, children=[
        text("VibrationCaption", "Vibration", (0.5, 0.5), (-310, 0), (300, 80), font=48, align=2, outline=0),
        obj("VibrationSwitch", switch, children=[track]),
    ])


def options_objects():
    return [
        obj("SoundOptions", {"SoundOptions": {"optionpanel": "OptionsPanel", "volumeSlider": "VolumeSlider",
                                              "musicSlider": "MusicSlider", "masterMixer": "MasterMixer",
                                              "vibrationRow": "VibrationRow", "vibrationKnob": "VibrationKnob",
                                              "vibrationTrack": "VibrationTrack"}}),
        obj("Music", {"AudioSource": {"clip": "music", "loop": True, "playOnAwake": True, "volume": 0.42,
                                      "mixer": "MasterMixer", "group": "Music"}}),
    ]


MIXER = {"name": "MasterMixer",
         "groups": [{"name": "Master"}, {"name": "Sound", "parent": "Master"}, {"name": "Music", "parent": "Master"}],
         "parameters": [{"name": "Sound", "group": "Sound"}, {"name": "Music", "group": "Music"}]}


def sound_source(clip=None, volume=1.0, spatial=False):
    s = {"volume": volume, "mixer": "MasterMixer", "group": "Sound"}
    if spatial:
        s["spatial"] = True
    if clip:
        s["clip"] = clip
    return {"AudioSource": s}


def hoop_visuals(prefix):
    """Rim as a ring of short bars, backboard with its square, a pole and a net of strands."""
    cx, cy, cz = RING_C
    parts = []
    n = 24
    seg = 2 * math.pi * RING_R / n * 1.05
    for i in range(n):
        a = 2 * math.pi * i / n
        parts.append(obj(f"{prefix}Rim{i}", mesh("cylinder", ORANGE),
                         position=(cx + RING_R * math.sin(a), cy, cz + RING_R * math.cos(a)),
                         rotation=(0, math.degrees(a), 90), scale=(0.085, seg, 0.085)))
    for i in range(12):
        a = 2 * math.pi * (i + 0.5) / 12
        top = (cx + RING_R * math.sin(a), cy, cz + RING_R * math.cos(a))
        bottom = (cx + 0.62 * math.sin(a), cy - 1.0, cz + 0.62 * math.cos(a))
        mid = tuple((t + b) / 2 for t, b in zip(top, bottom))
        d = [b - t for t, b in zip(top, bottom)]
        length = math.sqrt(sum(v * v for v in d))
        tilt = math.degrees(math.atan2(RING_R - 0.62, 1.0))
        parts.append(obj(f"{prefix}Net{i}", mesh("cylinder", [0.95, 0.95, 0.95, 1]), position=mid,
                         rotation=(tilt, math.degrees(a), 0), scale=(0.03, length, 0.03)))
    parts.append(obj(f"{prefix}Square", mesh("cube", ORANGE), position=(cx, cy + 0.75, BOARD_Z - 0.07),
                     scale=(1.3, 0.9, 0.02)))
    parts.append(obj(f"{prefix}SquareInner", mesh("cube", WHITE), position=(cx, cy + 0.75, BOARD_Z - 0.08),
                     scale=(1.1, 0.7, 0.02)))
    parts.append(obj(f"{prefix}Pole", mesh("cylinder", [0.25, 0.27, 0.32, 1]), position=(cx, 2.1, BOARD_Z + 0.8),
                     scale=(0.3, 4.2, 0.3)))
    parts.append(obj(f"{prefix}Arm", mesh("cube", [0.25, 0.27, 0.32, 1]), position=(cx, 3.4, BOARD_Z + 0.4),
                     scale=(0.2, 0.2, 0.8)))
    return parts


def court_dressing(with_physics):
    """Floor, walls and lines around the hoop."""
    floor_c = mesh("cube", WOOD)
    if with_physics:
        floor_c.update({"BoxCollider": {"size": [1, 1, 1], "bounciness": 0.7, "friction": 0.6},
                        "Floor": {"bouncedSound": "bounce"}})
        floor_c.update(sound_source(spatial=True))
    objs = [obj("Floor", floor_c, position=(0, -0.5, -2), scale=(40, 1, 40))]
    wall = mesh("cube", [0.22, 0.30, 0.52, 1])
    if with_physics:
        wall["BoxCollider"] = {"size": [1, 1, 1], "bounciness": 0.5, "friction": 0.5}
    objs.append(obj("BackWall", dict(wall), position=(0, 5, 9), scale=(40, 10, 1)))
    objs.append(obj("LeftWall", dict(wall), position=(-16, 5, -2), scale=(1, 10, 40)))
    objs.append(obj("RightWall", dict(wall), position=(16, 5, -2), scale=(1, 10, 40)))
    line = [0.97, 0.93, 0.85, 1]
    objs.append(obj("KeyLine", mesh("cube", line), position=(RING_C[0], 0.012, RING_C[2] - 4.2),
                    scale=(4.0, 0.01, 0.08)))
    for i in range(40):
        a = math.radians(-70 + 140 * i / 39)
        objs.append(obj(f"Arc{i}", mesh("cube", line),
                        position=(RING_C[0] + 6.75 * math.sin(a), 0.012, RING_C[2] - 6.75 * math.cos(a)),
                        rotation=(0, -math.degrees(a), 0), scale=(0.6, 0.01, 0.08)))
    return objs


def point_pos(d, deg):
    a = math.radians(deg)
    return (RING_C[0] + d * math.sin(a), 0, RING_C[2] - d * math.cos(a))


def facing(p, target):
    dx, dz = target[0] - p[0], target[2] - p[2]
    return math.degrees(math.atan2(dx, dz))


def looking_up(p, target):
    """The pitch (negative is up) that looking at target from p gives, as the glide turns the
    shooter: the start pose is authored as the first glide step leaves it, so the view does not
    jump at the first goal."""
    return -math.degrees(math.atan2(target[1] - p[1], math.hypot(target[0] - p[0], target[2] - p[2])))


def scoreboard():
    """The arena's hanging scoreboard at the left of the hoop, bobbing gently on its cables: a
    dark frame, a screen with the hot and cool accent strips, a ball and gold score bars."""
    pos = (-9, 3, 5)
    yaw = facing(pos, (RING_C[0], 0, -8))  # its face (local -z) turned towards the shooters
    frame = [0.10, 0.12, 0.20, 1]
    screen = [0.02, 0.03, 0.08, 1]
    front = -0.14
    parts = [
        obj("ScoreboardFrame", mesh("cube", frame), scale=(2.8, 1.6, 0.26)),
        obj("ScoreboardScreen", mesh("cube", screen), position=(0, -0.04, front), scale=(2.5, 1.24, 0.02)),
        obj("ScoreboardTopStrip", mesh("cube", HOT), position=(0, 0.63, front - 0.005), scale=(2.5, 0.1, 0.02)),
        obj("ScoreboardBottomStrip", mesh("cube", COOL), position=(0, -0.71, front - 0.005), scale=(2.5, 0.07, 0.02)),
        obj("ScoreboardBall", mesh("sphere", ORANGE), position=(-0.78, -0.04, front - 0.03), scale=(0.62, 0.62, 0.06)),
    ]
    for i, h in enumerate((0.5, 0.8, 0.62)):
        parts.append(obj(f"ScoreboardBar{i}", mesh("cube", GOLD), position=(0.05 + 0.42 * i, -0.5 + h / 2, front - 0.01),
                         scale=(0.26, h, 0.02)))
    for i, x in enumerate((-1.1, 1.1)):
        parts.append(obj(f"ScoreboardCable{i}", mesh("cylinder", [0.25, 0.27, 0.32, 1]), position=(x, 4.3, 0),
                         scale=(0.04, 7.4, 0.04)))
    for p in parts:
        if p["name"].startswith("ScoreboardCable"):
            p["components"]["MeshRenderer"]["look"] = "metal"
    return obj("Scoreboard", {"Float": {"oriobject": "FloatAnchor", "Height": 0.3, "Speed": 2}},
               position=pos, rotation=(0, yaw + 180, 0), children=parts)


def ball_template(name, tag, color, max_velocity=9.0):
    return obj(name, {
        "RigidBody": {"mass": 0.6, "continuous": True, "angularDrag": 0.05},
        "SphereCollider": {"radius": 0.5, "bounciness": 0.72, "friction": 0.6},
        "SetmaxVelocity": {"maxVelocity": max_velocity},
        "DestoryOnStart": {},
        **mesh("sphere", color),
    }, tag=tag, scale=(BALL_SCALE, BALL_SCALE, BALL_SCALE))


# --- HUD (interface layout) --------------------------------------------------------------
# The canvas's shorter side is always 1080 units, so everything here fits a 1080-unit-wide
# portrait canvas as well as the 1920-unit landscape one: three plates across the top, the
# progress bar under them, the pause button under the bar at the right.
TOP = -EDGE


def hud_top_bar():
    score = image("ScorePlate", (0, 1), (EDGE, TOP), (290, 230), PLATE, radius=36, shadow=16,
                  pivot=(0, 1), children=[
                      text("ScoreCaption", "SCORE", (0.5, 1), (0, -34), (280, 50), font=36, color=HOT),
                      text("ScoreText", "0", (0.5, 0.5), (0, 4), (270, 100), font=92, face="display"),
                      text("BestText", "Best: 0", (0.5, 0), (0, 36), (270, 50), font=34, color=GOLD),
                  ])
    clock = image("TimePlate", (0.5, 1), (0, TOP), (320, 150), PLATE, radius=36, shadow=16, pivot=(0.5, 1),
                  children=[text("TimeText", "00:00", (0.5, 0.5), (0, 0), (300, 130), font=88, face="display")])
    level = image("LevelPlate", (1, 1), (-EDGE, TOP), (290, 230), PLATE, radius=36, shadow=16,
                  pivot=(1, 1), children=[
                      text("LevelText", "Level: 1", (0.5, 1), (0, -48), (270, 66), font=46),
                      text("TargetText", "Target: 0", (0.5, 0.5), (0, -4), (270, 56), font=38, color=HOT),
                      # The level's own points towards its target.
                      image("ProgressTrack", (0.5, 0), (0, 40), (250, 22), [1, 1, 1, 0.18], radius=11,
                            extra={"ScoreProgress": {"fill": "ProgressFill"}},
                            children=[image("ProgressFill", (0, 0), (0, 0), (0, 0), HOT, radius=11,
                                            anchor_max=(1, 1))]),
                  ])
    fill = level["children"][2]["children"][0]["components"]["Image"]
    fill.update({"filled": True, "fillMethod": 0, "fillAmount": 0})
    pause = button("OptionsButton", "II", (1, 1), (-EDGE, TOP - 260), (TOUCH + 12, TOUCH + 12),
                   "SoundOptions", "SoundOptions", "showoptionpanel", font=64, color=PLATE, pivot=(1, 1),
                   text_color=WHITE)
    return [score, clock, level, pause]


def combo_badge():
    """The combo as a round badge near the hoop: the timer is a ring around the streak."""
    d = 250
    timer = image("ComboTimer", (0.5, 0.5), (0, 0), (d, d), COOL, radius=d / 2)
    timer["components"]["Image"].update({"filled": True, "fillMethod": 2, "fillAmount": 0})
    # Left of the middle: clear of the pause button, the hoop and the resting ball.
    return obj("ComboPanel", rect((0, 0.5), (EDGE + d / 2, -20), (d, d)), active=False, children=[
        image("ComboTrack", (0.5, 0.5), (0, 0), (d, d), PLATE, radius=d / 2, shadow=20),
        timer,
        image("ComboInner", (0.5, 0.5), (0, 0), (d - 44, d - 44), PANEL, radius=(d - 44) / 2),
        text("ComboCaption", "COMBO", (0.5, 0.5), (0, 56), (180, 40), font=30, color=COOL, outline=0),
        text("ComboText", "x0", (0.5, 0.5), (0, -14), (200, 110), font=100, face="display", outline=0),
    ])


def score_popup():
    """ "+N" rising from above the ring on every goal (the goal's burst sits at the ring's centre)."""
    c = rect((0.5, 0.5), (0, 0), (420, 170))
    c["Text"] = {"text": "", "fontSize": 120, "color": GOLD, "alignment": 1, "font": "display",
                 "outline": 7, "outlineColor": [0.08, 0.03, 0.0, 0.95]}
    c["CanvasGroup"] = {"alpha": 0}
    c["ScorePopup"] = {"label": "ScorePopup", "group": "ScorePopup", "anchor": "StarFx",
                       "ringRadius": round(RING_R + 0.06, 4)}
    return obj("ScorePopup", c)


# The sliding panels stand below the HUD's top bar (its plates reach HUD_BOTTOM canvas units
# down from the top edge), so the clock and the score stay readable under them in landscape.
HUD_BOTTOM = EDGE + 230
PANEL_TOP = HUD_BOTTOM + 16   # canvas units from the top edge to a panel's top
LANDSCAPE_H = 1080            # the canvas height in landscape, the tighter case


def below_hud(height):
    """The y of a centre-anchored panel of this height whose top lies at PANEL_TOP in landscape."""
    return LANDSCAPE_H / 2 - PANEL_TOP - height / 2


def shot_hint():
    """A hand on the resting ball that presses, swipes up and lets go with the hold that scores,
    shown until the first goal; and the word after a miss. Drawn under the panels."""
    hand_c = [1.0, 0.97, 0.92, 1]
    hand = obj("HintHand", rect((0.5, 0.5), (0, 0), (0, 0)), children=[
        # The pivot is the fingertip: the finger points up from the palm below it.
        image("HintPalm", (0.5, 0.5), (16, -205), (172, 165), hand_c, radius=60, shadow=18),
        image("HintThumb", (0.5, 0.5), (-80, -178), (56, 118), hand_c, radius=28, shadow=14),
        image("HintFinger", (0.5, 0.5), (-22, -86), (64, 180), hand_c, radius=32, shadow=16),
        image("HintNail", (0.5, 0.5), (-22, -30), (36, 42), [0.93, 0.80, 0.74, 1], radius=15),
    ])
    trail = [image(f"HintTrail{i}", (0.5, 0.5), (0, 0), (34, 34), COOL[:3] + [0.8], radius=17) for i in range(5)]
    press = image("HintPress", (0.5, 0.5), (0, 0), (150, 150), COOL[:3] + [0.45], radius=75)
    hint = obj("ShotHint", {**rect((0.5, 0.5), (0, 0), (0, 0)), "CanvasGroup": {"alpha": 0},
                            "ShotHint": {"group": "ShotHint", "hand": "HintHand", "press": "HintPress",
                                         "trail": [t["name"] for t in trail], "word": "MissWord", "wordGroup": "MissWord",
                                         "ring": "StarFx", "ringRadius": RING_R}},
               children=trail + [press, hand])
    # Above the board, under the clock: clear of the hoop, the ball and the pop-up.
    word = text("MissWord", "", (0.5, 0.5), (0, 250), (900, 110), font=92, color=WHITE, face="display", outline=7,
                extra={"CanvasGroup": {"alpha": 0}})
    return [hint, word]


def bonus_panel():
    w, h = 900, 240
    return obj("BonusShotPanel", rect((0.5, 0.5), (0, below_hud(h)), (w, h)), active=False, children=[
        image("BonusBox", (0.5, 0.5), (0, 0), (w, h), PANEL, radius=RADIUS, shadow=40),
        text("BonusTitle", "BONUS SHOT!", (0.5, 0.5), (0, 35), (860, 120), font=104, color=COOL, face="display",
             outline=0),
        text("BonusHint", "One fire ball for 10 points", (0.5, 0.5), (0, -70), (860, 60), font=42, outline=0),
    ])


# --- end-of-level panels: the title at the top, the level's figures in the middle (left free
# for the counters), the buttons side by side at the bottom.
END_BOX = (920, 680)


def end_dim(name, panel):
    """The dim of an end panel stays put and fades in while its panel slides; while the panel is
    up it takes the presses that miss the panel's buttons, so nothing it covers can be pressed."""
    return image(name, (0.5, 0.5), (0, 0), (4000, 4000), DIM,
                 extra={"CanvasGroup": {"alpha": 0}, "PanelDim": {"panel": panel, "fadeSeconds": 0.3}})


def end_panel(name, title, title_color, action, action_label, component, method, action_component):
    """The dim, then the panel: the title at the top, the level's figures in the middle (left
    free for the counters), the buttons side by side at the bottom."""
    box_w, box_h = END_BOX
    buttons_y = -box_h / 2 + 100
    return [end_dim(name.replace("Panel", "Dim"), name), obj(name, rect((0.5, 0.5), (0, below_hud(box_h)), (1080, box_h)),
                                                          active=False, children=[
        image(name.replace("Panel", "Box"), (0.5, 0.5), (0, 0), (box_w, box_h), PANEL, radius=RADIUS, shadow=48),
        text(name.replace("Panel", "Title"), title, (0.5, 0.5), (0, box_h / 2 - 88), (880, 130), font=124,
             color=title_color, face="display", outline=0),
        button(action, action_label, (0.5, 0.5), (-205, buttons_y), (380, 150), action, component, method,
               extra=action_component, font=72),
        button(name.replace("Panel", "MenuButton"), "MENU", (0.5, 0.5), (205, buttons_y), (380, 150),
               name.replace("Panel", "MenuButton"), "MenuButton", "gotomenu", extra={"MenuButton": {}}, font=72,
               color=[0.20, 0.26, 0.44, 1], text_color=WHITE),
    ])]


def game_scene():
    centre = (RING_C[0], 1.4, RING_C[2])
    pts = [point_pos(d, a) for d, a in POINTS]
    start = pts[0]

    hoop_children = hoop_visuals("Hoop")
    hoop_children.append(obj("Backboard", {
        "BoxCollider": {"size": [1, 1, 1], "bounciness": 0.55, "friction": 0.4}, **mesh("cube", WHITE)},
        position=(RING_C[0], RING_C[1] + 0.75, BOARD_Z), scale=(3.6, 2.3, 0.12)))
    goal = obj("GoalArea", {
        "BoxCollider": {"isTrigger": True, "size": [0.8, 0.2, 0.8]},
        "GoalArea": {"psStar": "StarFx", "psBigStar": "BigStarFx", "hitnetSound": "net"},
        "ComboPitch": {},
        **sound_source(),
    }, position=(RING_C[0], RING_C[1] - GOAL_DROP, RING_C[2]), children=[
        obj("StarFx", {"ParticleSystem": {"color": [1, 0.85, 0.25, 1], "count": 28, "duration": 0.9, "speed": 3.5}},
            position=(0, GOAL_DROP, 0)),
        obj("BigStarFx", {"ParticleSystem": {"color": [1, 0.35, 0.1, 1], "count": 80, "duration": 1.4, "speed": 6}},
            position=(0, GOAL_DROP, 0)),
    ])
    hoop_children.append(goal)
    rim_parts = [k["name"] for k in hoop_children if k["name"].startswith("HoopRim")]
    hoop = obj("Hoop", {"GoalHoop": {"rimParts": rim_parts}, "Hoop": {"bouncedSound": "rim"}, **sound_source(spatial=True)},
               children=hoop_children)
    holder = obj("GoalHolder", {"AutoMoveAndRotate": {"goalhooproot": "Hoop"}}, children=[hoop])

    fake_local = (0, -0.65, 2.1)
    shooter_cam = obj("ShooterCam", {
        "Camera": {"fieldOfView": 60, "minHorizontalFieldOfView": 55, "nearClip": 0.1, "farClip": 200,
                   "background": [0.50, 0.70, 0.92, 1]},
        "CameraPunch": {},
        "Shooter": {"FakeBasketBall": "FakeBasketBall", "cameraForShooter": "ShooterCam",
                    "ballTemplate": "BasketBall", "fireballTemplate": "FireBall", "shotPoint": "ShotPoint",
                    "root": "Shooter"},
    }, position=(0, EYE, 0), children=[
        obj("FakeBasketBall", {"SphereCollider": {"radius": 0.5}, **mesh("sphere", ORANGE)}, tag="BasketBallFake",
            position=fake_local, scale=(BALL_SCALE, BALL_SCALE, BALL_SCALE), active=False),
        obj("ShotPoint", {}, position=fake_local),
    ])
    # The bonus camera trails far enough behind the ball that the ring stays in view below it
    # while the ball climbs, and the ball while it drops beyond the ring. It pulls back to that
    # distance over half a (slowed) second from where the player stood, and however the ball
    # spins off the rim it turns no more than 20 degrees round, at a bounded speed, and stays
    # short of the backboard. It comes to rest 2.4 s after the release, before the level-up at
    # 2.5 s, so the level-up panel and the next level start from a still view. The camera rides
    # EYE above this object, so the view is aimed for it to look at the ball: aimed from here it
    # would tilt up past the ball into the roof lights, leaving the ball low in the picture.
    shooter = obj("Shooter", {"CamFollow": {"distance": 7, "height": 1.5, "heightDamping": 2, "rotationDamping": 3,
                                            "blendTime": 0.5, "maxSwing": 20, "maxTurnSpeed": 90,
                                            "stayBefore": "Backboard", "stayBeforeMargin": 2,
                                            "restAfter": 1.6, "restTime": 0.8, "eye": "ShooterCam"}},
                  position=start, rotation=(looking_up(start, centre), facing(start, centre), 0),
                  children=[shooter_cam])

    points = [obj(f"Point{i}", {"Point": {}}, position=p) for i, p in enumerate(pts)]
    prop = scoreboard()
    anchor = obj("FloatAnchor", {}, position=(-9, 3.2, 5))

    gm = obj("GameManager", {
        "GameMgr": {
            "shooterCam": "ShooterCam", "centerobject": "CourtCenter", "shooter": "Shooter",
            "GoalHolder": "GoalHolder", "points": [f"Point{i}" for i in range(len(pts))], "lerpTime": 5,
            "pointindex": 0, "canswitchpoint": False, "islastshot": False, "hidefakeball": False,
            "effectScoreofShotSound": "net", "gameoverSound": "gameover", "levelupSound": "levelup",
            "bounsSound": "bonus", "lastshotSound": "lastshot", "bigscoreSound": "bonus",
            "gameoverPanel": "GameOverPanel", "levelupPanel": "LevelUpPanel", "bounsshotPanel": "BonusShotPanel",
            "comboPanel": "ComboPanel", "time3dtext": "TimeText", "bestscoretext": "BestText",
            "leveltext": "LevelText", "scoretext": "ScoreText", "targettext": "TargetText",
            "comboLabel": "ComboText", "comboProcess": "ComboTimer",
            "targetscore": TARGET_SCORE, "targettime": TARGET_TIME,
        },
        "MusicDuck": {"mixer": "MasterMixer"},
        **sound_source(),
    })

    hud = hud_top_bar() + shot_hint() + [combo_badge(), score_popup(), bonus_panel()] + \
        end_panel("LevelUpPanel", "LEVEL UP!", GOLD, "NextButton", "NEXT", "NextButton", "startnext",
                  {"NextButton": {}}) + \
        end_panel("GameOverPanel", "GAME OVER", HOT, "RetryButton", "RETRY", "RetryButtonEvents", "playgame",
                  {"RetryButtonEvents": {}}) + options_panel("PAUSED")
    canvas = obj("Canvas", {"Canvas": {}, "RectTransform": {}}, children=hud)

    objects = court_dressing(True) + [
        holder, obj("CourtCenter", {}, position=centre), shooter] + points + [prop, anchor, gm, canvas] + \
        options_objects() + [obj("GoalVibration", {"GoalVibration": {}})] + juice_panels(hud)
    return {
        "mixers": [MIXER],
        "templates": [ball_template("BasketBall", "BasketBall", ORANGE),
                      ball_template("FireBall", "BasketBallFire", [1.0, 0.25, 0.05, 1])],
        "objects": objects,
    }


# --- menu (interface layout): the title on a shaded band at the top, the hoop framed in the
# clear middle, the best score and the play button on a band at the bottom, options in the
# bottom-right corner. The same pieces stack on a portrait screen.
def menu_scene():
    cam_pos = (RING_C[0] + 2.4, 2.5, RING_C[2] - 7.6)
    target = (RING_C[0], 3.2, RING_C[2])
    yaw = facing(cam_pos, target)
    pitch = -math.degrees(math.atan2(target[1] - cam_pos[1], math.hypot(target[0] - cam_pos[0], target[2] - cam_pos[2])))
    band = [0.01, 0.02, 0.06, 0.5]
    hud = [
        image("TopBand", (0, 1), (0, 0), (0, 380), band, pivot=(0.5, 1), anchor_max=(1, 1)),
        image("BottomBand", (0, 0), (0, 0), (0, 330), band, pivot=(0.5, 0), anchor_max=(1, 0)),
        text("Title", "SWISH", (0.5, 1), (0, -EDGE - 105), (1000, 230), font=250, color=HOT, face="display",
             outline=8),
        text("Tagline", "Swipe the ball through the hoop", (0.5, 1), (0, -EDGE - 265), (1000, 70), font=48),
        text("BestText", "Best: 0", (0.5, 0), (0, EDGE + 225), (600, 70), font=50, color=GOLD,
             extra={"ShowBest": {}}),
        button("PlayButton", "PLAY", (0.5, 0), (0, EDGE + 85), (400, 170), "PlayButton", "Play", "playgame",
               extra={"Play": {}}, font=96),
        button("OptionsButton", "OPTIONS", (1, 0), (-EDGE, EDGE), (220, TOUCH + 6), "SoundOptions",
               "SoundOptions", "showoptionpanel", font=44, color=PLATE, pivot=(1, 0), text_color=WHITE),
    ] + options_panel("OPTIONS")
    hud = juice_menu(hud)
    objects = court_dressing(False) + [
        obj("MenuHoop", {}, children=hoop_visuals("Menu") + [
            obj("MenuBackboard", mesh("cube", WHITE), position=(RING_C[0], RING_C[1] + 0.75, BOARD_Z),
                scale=(3.6, 2.3, 0.12))]),
        # Left of the hoop, near enough the line of sight that a portrait screen's narrower
        # view still holds it whole.
        obj("MenuBall", {"Float": {"oriobject": "MenuBallAnchor", "Height": 0.4, "Speed": 3},
                         **mesh("sphere", ORANGE)}, position=(RING_C[0] - 0.5, 2.4, RING_C[2] - 3.5),
            scale=(BALL_SCALE, BALL_SCALE, BALL_SCALE)),
        obj("MenuBallAnchor", {}, position=(RING_C[0] - 0.5, 2.6, RING_C[2] - 3.5)),
        obj("MenuCamera", {"Camera": {"fieldOfView": 60, "minHorizontalFieldOfView": 55,
                                      "background": [0.50, 0.70, 0.92, 1]}},
            position=cam_pos, rotation=(pitch, yaw, 0)),
        obj("Canvas", {"Canvas": {}, "RectTransform": {}}, children=hud),
    ] + options_objects() + [juice_object()]
    return {"mixers": [MIXER], "objects": objects}


# --- looks: what the renderer draws each surface as (no rule depends on these) ------------
ARENA_DARK = [0.015, 0.02, 0.05, 1]
LOOKS = {"Floor": "floor", "BackWall": "wall", "LeftWall": "wall", "RightWall": "wall", "Backboard": "board",
         "MenuBackboard": "board", "FakeBasketBall": "ball", "MenuBall": "ball",
         "BasketBall": "ball", "FireBall": "fireball", "HoopPole": "metal", "HoopArm": "metal",
         "MenuPole": "metal", "MenuArm": "metal"}


def each_object(objs):
    for o in objs:
        yield o
        yield from each_object(o.get("children", []))


def dress(scene):
    """Sets each surface's look, replaces the strand net and the board's square boxes (the
    renderer draws a swaying net and paints the square), and closes the arena with a roof."""
    for o in each_object(scene["objects"] + scene.get("templates", [])):
        name = o["name"]
        mr = o["components"].get("MeshRenderer")
        if mr is not None and (name in LOOKS or name.startswith(("HoopRim", "MenuRim"))):
            mr["look"] = LOOKS.get(name, "metal")
        if "Camera" in o["components"]:
            o["components"]["Camera"]["background"] = ARENA_DARK
        kids = o.get("children")
        if kids is not None:
            # The court's lines are painted on the floor now.
            o["children"] = kids = [k for k in kids if k["name"] != "KeyLine" and not k["name"].startswith("Arc")]
        if kids:
            prefix = next((k["name"][:-len("Pole")] for k in kids if k["name"].endswith("Pole")), None)
            if prefix is not None:
                o["children"] = [k for k in kids if not k["name"].startswith((prefix + "Net", prefix + "Square"))]
                o["children"].insert(0, obj(prefix + "Net", {"MeshRenderer": {"shape": 2, "look": "net",
                                                                               "color": [0.97, 0.97, 1.0, 1]}},
                                            position=RING_C, scale=(2 * RING_R, 1.25, 2 * RING_R)))
    scene["objects"] = [o for o in scene["objects"] if o["name"] != "KeyLine" and not o["name"].startswith("Arc")]
    scene["objects"].append(obj("Roof", {"MeshRenderer": {"shape": 0, "look": "ceiling", "color": ARENA_DARK}},
                                position=(0, 10.2, -2), scale=(40, 0.4, 40)))
    return scene


# --- the effects toolkit where the player sees it ----------------------------------------
# Kept apart from the layout above: these patch the authored labels by name and add their own.

def juice_object():
    return obj("Juice", {"Juice": {"debug": False}})


def find_named(objects, name):
    """The object of that name in the tree, and the list that holds it."""
    for o in objects:
        if o["name"] == name:
            return o, objects
        found = find_named(o.get("children", []), name)
        if found[0]:
            return found
    return None, None


def juice_menu(hud):
    """The title types itself out, the tagline pulses, the best score counts up beside its caption."""
    find_named(hud, "Title")[0]["components"]["TypeTitle"] = {"duration": 0.9}
    tagline = find_named(hud, "Tagline")[0]["components"]
    tagline["CanvasGroup"] = {"alpha": 1}
    tagline["PulseTagline"] = {"period": 2.4, "lowAlpha": 0.45, "highAlpha": 1}
    # The "Best: N" label gives its place to a caption and a number that counts.
    best, holder = find_named(hud, "BestText")
    r, t = best["components"]["RectTransform"], best["components"]["Text"]
    (x, y), (w, h) = r["anchoredPosition"], r["sizeDelta"]
    caption = text("BestCaption", "Best", r["anchorMin"], (x - w / 4 - 10, y), (w / 2, h), font=t["fontSize"],
                   color=t.get("color", WHITE), align=2)
    value = text("BestValue", "0", r["anchorMin"], (x + w / 4 + 10, y), (w / 2, h), font=t["fontSize"] * 1.15,
                 color=WHITE, align=0, extra={"CountBest": {"duration": 1.2}})
    at = holder.index(best)
    holder[at:at + 1] = [caption, value]
    return hud


def juice_panels(hud):
    """Each end-of-level panel shows the level's score counting up and the level's own target,
    the match score and the best score under them (the HUD's target is the match's), and a
    blinking new best."""
    for panel, prefix in (("GameOverPanel", "GameOver"), ("LevelUpPanel", "LevelUp")):
        find_named(hud, panel)[0]["children"] += [
            obj(prefix + "NewBest", {**rect((0.5, 0.5), (0, 148), (800, 60)),
                                     "Text": {"text": "NEW BEST!", "fontSize": 54, "color": GOLD, "alignment": 1,
                                              "font": "display"},
                                     "CanvasGroup": {"alpha": 1}}, active=False),
            text(prefix + "Score", "0", (0.5, 0.5), (0, 62), (600, 110), font=100, outline=0),
            text(prefix + "Target", "Level target 0", (0.5, 0.5), (0, -16), (700, 56), font=42, color=ACCENT,
                 outline=0),
            text(prefix + "Total", "Score 0", (0.5, 0.5), (-190, -80), (360, 56), font=42, outline=0),
            text(prefix + "Best", "Best 0", (0.5, 0.5), (190, -80), (360, 56), font=42, color=GOLD, outline=0),
        ]
    tally = obj("LevelTally", {"LevelTally": {
        "game": "GameManager",
        "gameoverPanel": "GameOverPanel", "gameoverScore": "GameOverScore", "gameoverTarget": "GameOverTarget",
        "gameoverBest": "GameOverNewBest",
        "gameoverTotal": "GameOverTotal", "gameoverBestScore": "GameOverBest",
        "levelupPanel": "LevelUpPanel", "levelupScore": "LevelUpScore", "levelupTarget": "LevelUpTarget",
        "levelupBest": "LevelUpNewBest", "levelupTotal": "LevelUpTotal", "levelupBestScore": "LevelUpBest",
        "countSeconds": 1.2}})
    return [juice_object(), tally]


def write(name, scene):
    with open(os.path.join(ROOT, name), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    write("menu.json", dress(menu_scene()))
    write("game.json", dress(game_scene()))
    write("index.json", {"scenes": ["menu", "game"]})
