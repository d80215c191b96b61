/*
 * Builds the splash, lobby and match screens in code as trees of rectangles, images and texts. The
 * small helpers create a node, place it and give it its look; the three public builders combine
 * them and store the parts that move or change in the components that drive them. The lobby
 * builder places its moving parts at their hidden positions, and LobbyManager later slides them to
 * the visible ones, so the numbers in both places must be changed together. Vertical offsets grow
 * downwards, with anchor 0 at the top and 1 at the bottom. Click handlers hold Refs and check
 * them, so a click does nothing once its target is gone.
 */
#include "game/ui/lobby_layout.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/match/game_manager.h"
#include "game/ui/game_components.h"
#include "game/ui/lobby_manager.h"
#include "game/ui/splash_loading.h"

namespace survival {

namespace {

const Vec4 kNight{0.06f, 0.07f, 0.09f, 1};
const Vec4 kBlood{0.55f, 0.1f, 0.08f, 1};
const Vec4 kBone{0.93f, 0.9f, 0.82f, 1};
const Vec4 kButton{0.27f, 0.42f, 0.68f, 1};

// Gives every node a UiRect, which Anchor and the Stretch calls below dereference without a check.
// A null parent makes a root object.
GameObject& Node(World& world, const std::string& name, GameObject* parent) {
    GameObject& node = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    node.AddComponent<UiRect>();
    return node;
}

/// A rectangle of `size` whose pivot sits `at` from the anchor point `anchor` of the parent.
UiRect& Anchor(GameObject& node, Vec2 anchor, Vec2 pivot, Vec2 at, Vec2 size) {
    // The node must already have a UiRect, as those from Node do.
    UiRect& rect = *node.GetComponent<UiRect>();
    // With both anchors on the same point, sizeDelta is the element's plain size and does not
    // depend on the parent's.
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = at;
    rect.sizeDelta = size;
    return rect;
}

// The root of one screen, stretched over all of it; `order` ranks it among the canvases, such as
// 30 for the lobby and 6 for the match.
GameObject& ScreenCanvas(World& world, const std::string& name, int order) {
    GameObject& root = Node(world, name, nullptr);
    root.AddComponent<survival::Canvas>().sortOrder = order;
    root.GetComponent<UiRect>()->Stretch();
    return root;
}

Text& Words(GameObject& node, const std::string& text, float size, Vec4 colour = kBone,
            TextAlign align = TextAlign::Center) {
    Text& words = node.AddComponent<Text>();
    words.text = text;
    words.fontSize = size;
    words.color = colour;
    words.alignment = align;
    return words;
}

Image& Fill(GameObject& node, Vec4 colour) {
    Image& image = node.AddComponent<Image>();
    image.color = colour;
    return image;
}

// The button comes back without a position, so the caller has to Anchor its object. The caption is
// a child node because the node itself already carries the background image.
Button& MakeButton(World& world, const std::string& name, GameObject& parent,
                   const std::string& caption) {
    GameObject& node = Node(world, name, &parent);
    Fill(node, kButton);
    Button& button = node.AddComponent<Button>();
    GameObject& label = Node(world, "Label", &node);
    label.GetComponent<UiRect>()->Stretch(2);
    Words(label, caption, 20).bold = true;
    return button;
}

/// A track with a bar that fills it from the left; returns the bar.
Image& LoadingBar(World& world, GameObject& parent, Vec2 anchor, Vec2 at, Vec2 size) {
    GameObject& track = Node(world, "LoadingTrack", &parent);
    Anchor(track, anchor, {0.5f, 0.5f}, at, size);
    Fill(track, {0.2f, 0.2f, 0.22f, 1});
    GameObject& bar = Node(world, "LoadingBar", &track);
    Image& fill = Fill(bar, kBlood);
    // Starts empty; the owner of the returned image raises the fill amount as loading goes on.
    fill.fillAmount = 0;
    bar.AddComponent<HorizontalFill>();
    return fill;
}

// A box with a heading on top and wrapped body text below, placed by its centre. The heading spans
// 14 to 48 from the top and the body starts at 56; its height of size.y - 70 leaves 14 free at the
// bottom, so a banner 420 high has its body from 56 to 406.
GameObject& Banner(World& world, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 at,
                   Vec2 size, const std::string& heading, const std::string& body) {
    GameObject& banner = Node(world, name, &parent);
    Anchor(banner, anchor, {0.5f, 0.5f}, at, size);
    Fill(banner, {0.14f, 0.12f, 0.12f, 0.92f});
    GameObject& title = Node(world, "Heading", &banner);
    Anchor(title, {0.5f, 0}, {0.5f, 0}, {0, 14}, {size.x - 24, 34});
    Words(title, heading, 24, kBlood).bold = true;
    GameObject& text = Node(world, "Body", &banner);
    Anchor(text, {0.5f, 0}, {0.5f, 0}, {0, 56}, {size.x - 32, size.y - 70});
    Text& words = Words(text, body, 17);
    words.verticalAlignment = TextVerticalAlign::Top;
    return banner;
}

}  // namespace

void BuildSplash(World& world) {
    GameObject& root = ScreenCanvas(world, "SplashCanvas", 30);
    Fill(root, kNight);
    GameObject& title = Node(world, "Title", &root);
    Anchor(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {800, 90});
    Words(title, "SURVIVAL", 72, kBlood).bold = true;
    GameObject& line = Node(world, "Loading", &root);
    Anchor(line, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {600, 30});
    Words(line, "Loading...", 20);
    auto& splash = root.AddComponent<SplashLoading>();
    // The component gets the bar itself, not the track, since the bar's fill amount is what shows
    // the progress.
    splash.loadingbar = &LoadingBar(world, root, {0.5f, 0.5f}, {0, 90}, {600, 18});
}

// Takes the locations by value and moves them into the chooser. The manager is added first, and
// its references are filled in as the parts are created.
void BuildLobby(World& world, std::vector<Location> locations) {
    GameObject& root = ScreenCanvas(world, "LobbyCanvas", 30);
    Fill(root, kNight);
    auto& lobby = root.AddComponent<LobbyManager>();

    GameObject& title = Node(world, "Title", &root);
    Anchor(title, {0.5f, 0}, {0.5f, 0}, {0, 30}, {700, 80});
    Words(title, "SURVIVAL", 64, kBlood).bold = true;

    // The banners slide in from the sides to x -468 and 483 from the middle.
    lobby.Leftbanners = Banner(world, "Leftbanners", root, {0.5f, 0.5f}, {-1100, 20}, {300, 420},
                               "Last one standing",
                               "The zone closes in every second.\n\nStay inside it, keep "
                               "fed, keep warm, and outlast everyone else.")
                            .GetComponent<UiRect>();
    // The right banners share one column: the first spans -190 to 10 around the middle and the
    // second 30 to 230, which leaves a gap of 20.
    lobby.rightbanner1 = Banner(world, "RightBanner1", root, {0.5f, 0.5f}, {1100, -90}, {260, 200},
                                "Zombies", "Ten seconds after you arrive, they come.")
                             .GetComponent<UiRect>();
    lobby.rightbanner2 = Banner(world, "RightBanner2", root, {0.5f, 0.5f}, {1100, 130}, {260, 200},
                                "Craft", "Furnaces, boxes, walls and doors: build to live.")
                             .GetComponent<UiRect>();

    // The level selection: a panel with the chosen location, and the controls that slide in.
    GameObject& panel = Node(world, "LevelSelection", &root);
    Anchor(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {520, 360});
    Fill(panel, {0.12f, 0.13f, 0.16f, 0.97f});
    lobby.levelSelection = &panel;
    auto& chooser = panel.AddComponent<LocationChooser>();
    chooser.locations = std::move(locations);
    lobby.chooser = &chooser;
    // The rows of the panel follow from the top: picture 20 to 190, name 200 to 240, info 246 to
    // 346 of a height of 360.
    GameObject& picture = Node(world, "Picture", &panel);
    Anchor(picture, {0.5f, 0}, {0.5f, 0}, {0, 20}, {440, 170});
    chooser.picture = &Fill(picture, {0.3f, 0.3f, 0.3f, 1});
    GameObject& name = Node(world, "LocationName", &panel);
    Anchor(name, {0.5f, 0}, {0.5f, 0}, {0, 200}, {360, 40});
    chooser.nameText = &Words(name, "", 28);
    chooser.nameText->bold = true;
    GameObject& info = Node(world, "LocationInfo", &panel);
    Anchor(info, {0.5f, 0}, {0.5f, 0}, {0, 246}, {460, 100});
    chooser.infoText = &Words(info, "", 17);
    chooser.infoText->verticalAlignment = TextVerticalAlign::Top;
    Ref<LocationChooser> choice = &chooser;
    Button& previous = MakeButton(world, "Previous", panel, "<");
    // Previous and Next flank the name on its row: the name spans 80 to 440 of the 520, Previous
    // 10 to 60 and Next 460 to 510.
    Anchor(previous.gameObject(), {0, 0}, {0, 0}, {10, 200}, {50, 40});
    previous.onClick.AddListener(previous.lifetime(), [choice] {
        if (LocationChooser* c = choice.Get()) c->Browse(-1);
    });
    Button& next = MakeButton(world, "Next", panel, ">");
    Anchor(next.gameObject(), {1, 0}, {1, 0}, {-10, 200}, {50, 40});
    next.onClick.AddListener(next.lifetime(), [choice] {
        if (LocationChooser* c = choice.Get()) c->Browse(1);
    });
    // Hidden until levelselectionscreen(true) activates it.
    panel.SetActive(false);

    Ref<LobbyManager> self = &lobby;
    GameObject& topinfo = Node(world, "TopInfo", &root);
    // Rests above the screen, from -115 to -51. Shown at -25 it spans -25 to 39, so its upper part
    // stays cut off by the screen edge.
    lobby.topinfo = &Anchor(topinfo, {0.5f, 0}, {0.5f, 0}, {0, -115}, {520, 64});
    Fill(topinfo, kBlood);
    Words(Node(world, "Label", &topinfo), "Choose a location", 26).bold = true;
    // The label is the only child of topinfo, since Fill adds a component and not a node, so index
    // 0 finds it.
    topinfo.transform().GetChild(0).gameObject().GetComponent<UiRect>()->Stretch();

    Button& back = MakeButton(world, "Back", root, "Back");
    // At -115 and 110 wide the button ends 5 left of the screen edge; shown, it starts at 70.
    lobby.back = &Anchor(back.gameObject(), {0, 0}, {0, 0}, {-115, 20}, {110, 44});

    // Play sits in a strip at the bottom that hides it when it drops to 115.
    GameObject& footer = Node(world, "Footer", &root);
    UiRect& strip = Anchor(footer, {0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 112});
    // Without clipping Play would show below the strip's area: at 115 it lies just past the height
    // of 112, and at 52 it spans 52 to 108 and fits.
    strip.clipChildren = true;
    Button& play = MakeButton(world, "Play", footer, "Play");
    lobby.play = &Anchor(play.gameObject(), {0.5f, 0}, {0.5f, 0}, {0, 115}, {240, 56});
    play.onClick.AddListener(play.lifetime(), [self] {
        if (LobbyManager* l = self.Get()) l->LoadWorldScene();
    });
    Button& open = MakeButton(world, "SelectLevel", root, "Select level");
    // Its lower edge is 150 above the bottom of the screen, clear of the footer's 112.
    Anchor(open.gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -150}, {240, 56});
    // The button that opens the level selection makes way for it while it is open.
    Ref<GameObject> opener = &open.gameObject();
    open.onClick.AddListener(open.lifetime(), [self, opener] {
        if (LobbyManager* l = self.Get()) l->levelselectionscreen(true);
        if (GameObject* o = opener.Get()) o->SetActive(false);
    });
    // Undoes the opener's handler: the selection closes and the opener returns, so exactly one of
    // the two is offered after each click.
    back.onClick.AddListener(back.lifetime(), [self, opener] {
        if (LobbyManager* l = self.Get()) l->levelselectionscreen(false);
        if (GameObject* o = opener.Get()) o->SetActive(true);
    });

    // The loading overlay: the picture slides in from the left, the tips rise to the middle.
    GameObject& overlay = Node(world, "Loading", &root);
    // LobbyManager keeps the overlay's rectangle as `splash` and activates its object when loading
    // begins.
    lobby.splash = overlay.GetComponent<UiRect>();
    overlay.GetComponent<UiRect>()->Stretch();
    Fill(overlay, {0.03f, 0.03f, 0.04f, 1});
    GameObject& zombie = Node(world, "ZombiePicture", &overlay);
    // Starts at -700 to -400 from the left edge, fully off screen, and slides to 147.
    lobby.zombiepng = &Anchor(zombie, {0, 0.5f}, {0, 0.5f}, {-700, -60}, {300, 300});
    Fill(zombie, {0.3f, 0.5f, 0.2f, 1});
    Words(Node(world, "Face", &zombie), "Z", 160, kNight).bold = true;
    zombie.transform().GetChild(0).gameObject().GetComponent<UiRect>()->Stretch();
    GameObject& tips = Node(world, "Tips", &overlay);
    // The offset of 500 is from the middle, so the tips come to rest at {0, 0}, the centre of the
    // overlay.
    lobby.tipstext = &Anchor(tips, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 500}, {560, 120});
    Words(tips,
          "Tip: the zone hurts everyone outside it once a second. Keep an eye on where it "
          "closes in.",
          22)
        .verticalAlignment = TextVerticalAlign::Top;
    lobby.loadingbar = &LoadingBar(world, overlay, {0.5f, 1}, {0, -60}, {700, 18});
    // Inactive until LoadWorldScene turns it on; until then it must not cover the lobby.
    overlay.SetActive(false);
}

// Uses order 6, one more than the item windows' canvas. The title and the counter are only created
// here; their later changes come through the component and the tag.
void BuildMatchHud(World& world) {
    GameObject& root = ScreenCanvas(world, "MatchCanvas", 6);
    GameObject& title = Node(world, "WorldTitle", &root);
    // Centred on a point 30% down the screen, so it keeps its relative height at any resolution.
    Anchor(title, {0.5f, 0.3f}, {0.5f, 0.5f}, {0, 0}, {520, 90});
    Text& words = Words(title, "SURVIVAL", 64, kBlood);
    words.bold = true;
    // Keeps the title on one line even if it outgrows the 520 of its rectangle.
    words.wrap = false;
    root.AddComponent<GameComponents>().comp.component = &title;
    GameObject& counter = Node(world, "Counter", &root);
    // Using GameManager's own constant keeps the tag the same on both sides; a typed name could
    // drift apart from it.
    counter.SetTag(GameManager::k_CounterTag);
    Anchor(counter, {0.5f, 0}, {0.5f, 0}, {0, 120}, {700, 50});
    // Empty at first, so no countdown shows until something sets the text.
    Text& line = Words(counter, "", 34, kBone);
    line.bold = true;
    line.wrap = false;
}

}  // namespace survival
