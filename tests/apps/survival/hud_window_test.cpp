// The HUD and the touch controls in a real window: fingers on the on-screen joystick and jump
// button move the player of a client against a server process, and the HUD's numbers follow
// the player's health through zone damage and a potion drunk through the hotbar.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/apps/survival/host_window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

struct Point {
    float x = 0, y = 0, z = 0;
};

bool Find(const std::string& output, const std::string& label, Point& p) {
    const std::regex pattern(label + " (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)");
    std::smatch m;
    if (!std::regex_search(output, m, pattern)) return false;
    p = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3])};
    return true;
}

float Horizontal(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// Where the server saved `character`.
Point Saved(const std::filesystem::path& database, const std::string& character) {
    SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT x, y, z FROM characters WHERE name = ?");
    query.bind(1, character);
    if (!query.executeStep()) return {1e9f, 1e9f, 1e9f};
    return {static_cast<float>(query.getColumn(0).getDouble()),
            static_cast<float>(query.getColumn(1).getDouble()),
            static_cast<float>(query.getColumn(2).getDouble())};
}

TEST(HudWindow, TheTouchJoystickWalksAndTheJumpButtonJumpsOnTheServer) {
    test::TempDir folder;
    const int port = test::FreeUdpPort();
    test::Process server(SURVIVAL_BINARY, {"server", "--data", (folder.path() / "server").string(),
                                           "--port", std::to_string(port)});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();

    const auto picture = folder.path() / "touch.png";
    test::Process client(XVFB_RUN,
                         {"-a",
                          "-s",
                          "-screen 0 1280x1024x24",
                          SURVIVAL_BINARY,
                          "client",
                          "--connect",
                          "127.0.0.1:" + std::to_string(port),
                          "--screenshot",
                          picture.string(),
                          "--frames",
                          "330",
                          "--data",
                          (folder.path() / "client").string(),
                          "--account",
                          "toucher",
                          "--password",
                          "pw",
                          "--create",
                          "0:Toucher",
                          "--select",
                          "0",
                          "--touch",
                          "--touch-script",
                          "joystick 0 1 2; tap Jump"},
                         {"ALSOFT_DRIVERS=null", "LIBGL_ALWAYS_SOFTWARE=1"});
    const auto code = client.WaitForExit(120s);
    const std::string output = client.output();
    ASSERT_TRUE(code.has_value()) << output;
    if (*code != 0 && output.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*code, 0) << output;
    server.Signal(SIGINT);
    ASSERT_EQ(server.WaitForExit(20s), 0) << server.output();

    EXPECT_NE(output.find("touch: joystick 0 1 2"), std::string::npos) << output;
    EXPECT_NE(output.find("touch: tap Jump"), std::string::npos) << output;
    Point start, end;
    ASSERT_TRUE(Find(output, "touch: local player starts at", start)) << output;
    ASSERT_TRUE(Find(output, "touch: local player ends at", end)) << output;
    std::smatch highest;
    const std::string tail = output.substr(output.find("touch: local player ends at"));
    ASSERT_TRUE(std::regex_search(tail, highest, std::regex("highest y (-?[0-9.]+)"))) << output;
    EXPECT_GT(Horizontal(start, end), 6) << "two seconds with the stick pushed up";
    EXPECT_GT(std::stof(highest[1]), start.y + 0.5f) << "the jump button jumped";

    // The server took every move: nothing refused, and it saved the player where it walked to.
    EXPECT_EQ(server.output().find("rejected"), std::string::npos) << server.output();
    const Point saved = Saved(folder.path() / "server" / "Database.sqlite", "Toucher");
    EXPECT_LT(Horizontal(saved, end), 0.5f) << saved.x << " " << saved.z;

    const test::Picture shot(picture);
    ASSERT_FALSE(shot.empty()) << "no PNG written";
    EXPECT_GT(shot.distinctColours(), 12u);
}

/// The content with the zone shrunk onto the world's middle, so a new player stands outside it
/// and loses `damage` health a tick.
std::string ContentWithZoneDamage(const std::filesystem::path& folder, int damage) {
    const auto copy = folder / "content";
    std::filesystem::copy(SURVIVAL_CONTENT_DIR, copy, std::filesystem::copy_options::recursive);
    const auto file = copy / "scenes" / "World.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(file));
    for (auto& object : scene["objects"]) {
        if (object.value("name", "") != "BattleRoyaleZone") continue;
        object["scale"] = {1, 1, 1};
        for (auto& component : object["components"])
            if (component["type"] == "BattleRoyaleSphere") {
                component["damagePerTick"] = damage;
                component["shrinkSpeed"] = 0;
            }
    }
    std::ofstream(file) << scene.dump(1);
    return copy.string();
}

/// The health lines the HUD showed, in order ("hud: health 90 / 130; ...").
std::vector<int> HudHealth(const std::string& output, std::vector<std::size_t>& at) {
    std::vector<int> values;
    const std::regex pattern("hud: health ([0-9]+) / ([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        values.push_back(std::stoi((*it)[1]));
        at.push_back(static_cast<std::size_t>(it->position()));
    }
    return values;
}

TEST(HudWindow, TheHudFollowsHealthAndAPotionDrunkThroughTheHotbarWithTheVignette) {
    test::TempDir folder;
    const auto file = folder.path() / "hud.png";
    // A new Warrior has a health potion in hotbar slot 2 (key 3); the zone takes 20 a tick.
    const auto run = test::RunHost(
        folder.path(), file, 420,
        {"--content", ContentWithZoneDamage(folder.path(), 20), "--press", "Alpha3,Mouse0",
         "--account", "drinker", "--password", "pw", "--create", "1:Drinker", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    if (run.noDisplay) GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*run.code, 0) << run.output;

    std::vector<std::size_t> at;
    const std::vector<int> health = HudHealth(run.output, at);
    ASSERT_GE(health.size(), 4u) << run.output;
    const std::size_t drink = run.output.find("press: Mouse0");
    ASSERT_NE(drink, std::string::npos) << run.output;
    // Before the drink the HUD counts the zone's damage down; the first change after it is the
    // potion's 30.
    std::size_t first = 0;
    while (first < at.size() && at[first] < drink)
        ++first;
    ASSERT_GT(first, 1u) << run.output;
    ASSERT_LT(first, health.size()) << run.output;
    EXPECT_EQ(health[1], health[0] - 20) << run.output;
    EXPECT_EQ(health[first], health[first - 1] + 30) << run.output;
    // The HUD's last number is the replicated health the script reads at the end.
    std::smatch stats;
    ASSERT_TRUE(std::regex_search(run.output, stats, std::regex("press: health=([0-9]+)/")));
    EXPECT_EQ(health.back(), std::stoi(stats[1])) << run.output;
    EXPECT_LT(health.back(), 130 / 2) << "low health at the end: " << run.output;

    // The vignette reddens the screen's edge against the open sky in its middle.
    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty());
    const unsigned char* edge = picture.at(3, picture.height / 3);
    const unsigned char* sky = picture.at(picture.width / 2, picture.height / 3);
    const int edgeBlue = int(edge[2]) - int(edge[0]), skyBlue = int(sky[2]) - int(sky[0]);
    EXPECT_LT(edgeBlue, skyBlue - 30)
        << "edge " << int(edge[0]) << "," << int(edge[1]) << "," << int(edge[2]) << " sky "
        << int(sky[0]) << "," << int(sky[1]) << "," << int(sky[2]);
}

}  // namespace
}  // namespace survival
