#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/settings/SettingsStore.h"
#include "platform/trace/Trace.h"

namespace swish {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A fresh folder per test, and the services a store reports to.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("swish-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "settings.json";
        log.setEchoToStderr(false);
        trace.setSink([this](const nlohmann::json& j) { events.push_back(j); });
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<SettingsStore> open(const fs::path& p) { return std::make_unique<SettingsStore>(p.string(), log, trace); }
    nlohmann::json onDisk() const { return nlohmann::json::parse(readFile(file)); }
    std::vector<std::string> warnings() const { return log.warnings(); }

    fs::path dir, file;
    Time time;
    Trace trace{time};
    Log log{trace};
    std::vector<nlohmann::json> events;
};

TEST_F(Settings, ReadsWithDefaultsAndConvertsBetweenKinds) {
    SettingsStore s("", log, trace);
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.getInt("Best", 7), 7);
    EXPECT_EQ(s.getFloat("masterVolume", 1), 1.0f);
    EXPECT_FALSE(s.hasKey("Best"));
    s.setInt("Best", 42);
    s.setFloat("vol", 0.25f);
    s.setFloat("neg", -2.9f);
    s.setFloat("huge", 1e20f);
    EXPECT_TRUE(s.hasKey("Best"));
    EXPECT_EQ(s.getInt("Best", 7), 42);
    EXPECT_EQ(s.getFloat("Best"), 42.0f);  // an integer reads as that number
    EXPECT_EQ(s.getFloat("vol"), 0.25f);
    EXPECT_EQ(s.getInt("vol", 9), 0);  // truncates towards zero
    EXPECT_EQ(s.getInt("neg"), -2);
    EXPECT_EQ(s.getInt("huge"), INT_MAX);
    s.setInt("Best", -5);  // overwrite with another kind
    s.setFloat("Best", 3.75f);
    EXPECT_EQ(s.getInt("Best"), 3);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(Settings, EveryWriteIsTraced) {
    SettingsStore s("", log, trace);
    s.setInt("Best", 12);
    s.setFloat("musicVolume", 0.1f);
    s.setInt("Best", 12);  // unchanged still counts as a write
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["ev"], "settings");
    EXPECT_EQ(events[0]["key"], "Best");
    EXPECT_TRUE(events[0]["v"].is_number_integer());
    EXPECT_EQ(events[0]["v"], 12);
    EXPECT_EQ(events[1]["key"], "musicVolume");
    EXPECT_EQ(events[1]["v"].dump(), "0.1");  // the float's digits, not the double's
    EXPECT_EQ(events[2]["key"], "Best");
}

TEST_F(Settings, PersistAcrossStoresWithIntegersKeptIntegers) {
    const fs::path nested = dir / "a" / "b" / "settings.json";  // folders made on the first write
    {
        auto s = open(nested);
        s->setInt("Best", 120);
        s->setFloat("masterVolume", 0.1f);
        s->setFloat("musicVolume", 1.0f);
        s->setFloat("tiny", 1.17549435e-38f);
        s->setFloat("third", 1.0f / 3);
    }
    const auto doc = nlohmann::json::parse(readFile(nested));
    EXPECT_TRUE(doc["Best"].is_number_integer());
    EXPECT_EQ(doc["masterVolume"].dump(), "0.1");
    auto s = open(nested);
    EXPECT_TRUE(s->persistent());
    EXPECT_EQ(s->getInt("Best"), 120);
    EXPECT_EQ(s->getFloat("masterVolume"), 0.1f);
    EXPECT_EQ(s->getFloat("musicVolume"), 1.0f);
    EXPECT_EQ(s->getFloat("tiny"), 1.17549435e-38f);
    EXPECT_EQ(s->getFloat("third"), 1.0f / 3);
    EXPECT_TRUE(warnings().empty());
}

// The file on disk is a whole document after every write, and no temporary file stays.
TEST_F(Settings, FileIsWholeAfterEveryWrite) {
    auto s = open(file);
    for (int i = 0; i < 60; ++i) {
        if (i % 2) s->setInt("k" + std::to_string(i), i);
        else s->setFloat("k" + std::to_string(i), i * 0.5f);
        const auto doc = nlohmann::json::parse(readFile(file), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "after write " << i;
        ASSERT_EQ(doc.size(), size_t(i + 1));
        ASSERT_EQ(doc["k" + std::to_string(i)], i % 2 ? nlohmann::json(i) : nlohmann::json(i * 0.5));
        for (auto& e : fs::directory_iterator(dir)) ASSERT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A crash between writing the temporary file and renaming it leaves the old file whole and
// a stray temporary beside it; the next run reads the old values and the stray goes.
TEST_F(Settings, StrayTemporaryFromACrashIsIgnored) {
    writeFile(file, R"({"Best": 30, "musicVolume": 0.5})");
    writeFile(dir / "settings.json.tmp", R"({"Best": 99, "musi)");
    auto s = open(file);
    EXPECT_EQ(s->getInt("Best"), 30);
    EXPECT_EQ(s->getFloat("musicVolume"), 0.5f);
    EXPECT_TRUE(warnings().empty());
    s->setInt("Best", 31);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    EXPECT_EQ(onDisk(), nlohmann::json::parse(R"({"Best": 31, "musicVolume": 0.5})"));
}

struct CorruptCase {
    const char* name;
    const char* text;
};

class CorruptFile : public Settings, public ::testing::WithParamInterface<CorruptCase> {};

// Moved aside (evidence kept byte for byte), one warning, an empty store that writes anew.
TEST_P(CorruptFile, IsMovedAsideWithOneWarning) {
    const std::string text = GetParam().text;
    writeFile(file, text);
    writeFile(dir / "settings.json.bad", "earlier evidence");
    auto s = open(file);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("settings.json.bad1"), std::string::npos) << warnings()[0];
    EXPECT_EQ(readFile(dir / "settings.json.bad1"), text);
    EXPECT_EQ(readFile(dir / "settings.json.bad"), "earlier evidence");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(s->hasKey("Best"));
    EXPECT_EQ(s->getInt("Best", -1), -1);
    s->setInt("Best", 5);
    s->setFloat("musicVolume", 0.5f);
    EXPECT_EQ(onDisk(), nlohmann::json::parse(R"({"Best": 5, "musicVolume": 0.5})"));
    EXPECT_EQ(readFile(dir / "settings.json.bad1"), text);
    EXPECT_EQ(warnings().size(), 1u);
    // The trace saw the warning too.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["ev"], "warning");
}

// Ours but broken: an object of plain values, some of them numbers.
INSTANTIATE_TEST_SUITE_P(Kinds, CorruptFile,
                         ::testing::Values(CorruptCase{"BoolValue", R"({"Best": 3, "on": true})"},
                                           CorruptCase{"StringValue", R"({"Best": 3, "name": "3"})"},
                                           CorruptCase{"NullValue", R"({"masterVolume": 0.5, "Best": null})"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Settings, FirstBadFileGoesToDotBad) {
    writeFile(file, R"({"Best": false, "musicVolume": 1})");
    auto s = open(file);
    EXPECT_EQ(readFile(dir / "settings.json.bad"), R"({"Best": false, "musicVolume": 1})");
    ASSERT_EQ(warnings().size(), 1u);
}

class ForeignFile : public Settings, public ::testing::WithParamInterface<CorruptCase> {};

// Not recognisably a settings file (a scene, notes, a file cut short by something else): never
// moved, never replaced; one warning naming it, and the settings live in memory.
TEST_P(ForeignFile, IsLeftAsItIsWithOneWarning) {
    const std::string text = GetParam().text;
    writeFile(file, text);
    auto s = open(file);
    EXPECT_FALSE(s->persistent());
    s->setInt("Best", 5);
    s->setFloat("musicVolume", 0.5f);
    EXPECT_EQ(s->getInt("Best"), 5);
    EXPECT_EQ(readFile(file), text);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find(file.string() + " is not a settings file"), std::string::npos) << warnings()[0];
    EXPECT_NE(warnings()[0].find("left as it is"), std::string::npos) << warnings()[0];
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignFile,
    ::testing::Values(CorruptCase{"Truncated", R"({"Best": 3, "mus)"}, CorruptCase{"NotJson", "Best=3\n"},
                      CorruptCase{"TopArray", "[1, 2]"}, CorruptCase{"TopNumber", "42"}, CorruptCase{"TopNull", "null"},
                      CorruptCase{"OnlyStrings", R"({"Best": "3"})"}, CorruptCase{"NestedValue", R"({"Best": {"v": 3}})"},
                      CorruptCase{"OnlyNull", R"({"Best": null})"},
                      CorruptCase{"Scene", R"({"objects": [{"name": "GameManager"}], "templates": []})"},
                      CorruptCase{"ListValue", R"({"Best": 3, "scores": [1, 2]})"},
                      CorruptCase{"Notes", "# shopping\n- milk\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// Bytes after a NUL would be ignored by the JSON reader: the file is not taken for settings.
TEST_F(Settings, NulByteMakesAFileForeign) {
    const std::string text("{\"Best\": 3}\0{\"junk\"", 20);
    writeFile(file, text);
    auto s = open(file);
    EXPECT_FALSE(s->hasKey("Best"));
    s->setInt("Best", 4);
    EXPECT_EQ(readFile(file), text);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("NUL byte"), std::string::npos) << warnings()[0];
}

// A blank file (made by `touch`) is an empty store, written over without a word.
TEST_F(Settings, BlankFileIsAnEmptyStore) {
    for (const char* text : {"", " \n\t"}) {
        writeFile(file, text);
        auto s = open(file);
        EXPECT_TRUE(s->persistent());
        s->setInt("Best", 2);
        EXPECT_EQ(onDisk(), nlohmann::json::parse(R"({"Best": 2})"));
    }
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(fs::exists(dir / "settings.json.bad"));
}

// A file larger than any the store writes is someone else's.
TEST_F(Settings, OversizedFileIsLeftAlone) {
    std::string text = R"({"Best": 3, "pad": )" + std::string(70000, '1') + "}";
    writeFile(file, text);
    auto s = open(file);
    s->setInt("Best", 4);
    EXPECT_EQ(readFile(file), text);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("larger than 64 KiB"), std::string::npos) << warnings()[0];
}

// A read-only file is read but never replaced, nor moved aside when broken: one warning each.
TEST_F(Settings, ReadOnlyFileIsReadButNotReplaced) {
    struct Case {
        const char* text;
        int best;
        const char* said;
    };
    for (const Case& c : {Case{R"({"Best": 7})", 7, "is read-only"},
                          Case{R"({"Best": 7, "on": true})", 0, "read-only; left as it is"}}) {
        SCOPED_TRACE(c.text);
        const size_t before = warnings().size();
        writeFile(file, c.text);
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        {
            auto s = open(file);
            EXPECT_FALSE(s->persistent());
            EXPECT_EQ(s->getInt("Best"), c.best);
            s->setInt("Best", 9);
            EXPECT_EQ(s->getInt("Best"), 9);
        }
        EXPECT_EQ(readFile(file), c.text);
        EXPECT_FALSE(fs::exists(dir / "settings.json.bad"));
        ASSERT_EQ(warnings().size(), before + 1);
        EXPECT_NE(warnings().back().find(c.said), std::string::npos) << warnings().back();
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

// The folder cannot be made (a file stands in its way): one warning however many writes fail,
// and the values live on in memory.
TEST_F(Settings, FailedWritesWarnOnceAndKeepValues) {
    writeFile(dir / "blocker", "not a folder");
    auto s = open(dir / "blocker" / "settings.json");
    EXPECT_TRUE(warnings().empty());
    s->setInt("Best", 8);
    s->setFloat("masterVolume", 0.3f);
    s->setInt("Best", 9);
    EXPECT_EQ(warnings().size(), 1u);
    EXPECT_EQ(s->getInt("Best"), 9);
    EXPECT_EQ(s->getFloat("masterVolume"), 0.3f);
    EXPECT_EQ(readFile(dir / "blocker"), "not a folder");
    EXPECT_EQ(events.size(), 4u);  // three writes traced, one warning
}

TEST_F(Settings, NonFiniteFloatsAreRefused) {
    auto s = open(file);
    s->setFloat("v", 0.5f);
    s->setFloat("v", std::numeric_limits<float>::infinity());
    s->setFloat("w", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(warnings().size(), 2u);
    EXPECT_EQ(s->getFloat("v"), 0.5f);
    EXPECT_FALSE(s->hasKey("w"));
    EXPECT_EQ(onDisk(), nlohmann::json::parse(R"({"v": 0.5})"));
}

TEST_F(Settings, LargeIntegersInTheFileAreClamped) {
    writeFile(file, R"({"big": 10000000000, "small": -10000000000, "ubig": 18446744073709551615})");
    auto s = open(file);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(s->getInt("big"), INT_MAX);
    EXPECT_EQ(s->getInt("small"), INT_MIN);
    EXPECT_EQ(s->getInt("ubig"), INT_MAX);
}

// A link is the player's: the file it names is read and updated in its own folder, and the
// link stays a link. Also when the file it names does not exist yet.
TEST_F(Settings, LinksAreFollowedAndKeptAsLinks) {
    fs::create_directories(dir / "real");
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "target exists" : "dangling link");
        const fs::path target = dir / "real" / (targetExists ? "kept.json" : "new.json");
        const fs::path link = dir / (targetExists ? "link1.json" : "link2.json");
        if (targetExists) writeFile(target, R"({"Best": 5})");
        fs::create_symlink(fs::path("real") / target.filename(), link);  // relative to the link's folder
        {
            auto s = open(link);
            EXPECT_TRUE(s->persistent());
            EXPECT_EQ(s->getInt("Best"), targetExists ? 5 : 0);
            s->setInt("Best", 6);
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(nlohmann::json::parse(readFile(target)), nlohmann::json::parse(R"({"Best": 6})"));
    }
    EXPECT_TRUE(warnings().empty());
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link1.json", "link2.json", "real"}));
}

// Anything but a regular file is left exactly as it is (a pipe must not even block the
// open), and the game goes on with its settings in memory.
TEST_F(Settings, NonRegularFilesAreRefusedAndLeftAlone) {
    const fs::path fifo = dir / "fifo.json", folder = dir / "folder.json", sock = dir / "sock.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    const int sfd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(sock.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(::bind(sfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const fs::path linkToFifo = dir / "link.json";
    fs::create_symlink(fifo, linkToFifo);
    struct Case {
        fs::path path;
        fs::file_type kind;
        const char* named;
    };
    for (const Case& c : {Case{fifo, fs::file_type::fifo, "a named pipe"}, Case{folder, fs::file_type::directory, "a folder"},
                          Case{sock, fs::file_type::socket, "a socket"},
                          Case{linkToFifo, fs::file_type::fifo, "a named pipe"}}) {
        SCOPED_TRACE(c.path.string());
        const size_t before = warnings().size();
        {
            auto s = open(c.path);
            EXPECT_FALSE(s->persistent());
            s->setInt("Best", 3);
            EXPECT_EQ(s->getInt("Best"), 3);
        }
        ASSERT_EQ(warnings().size(), before + 1);
        EXPECT_NE(warnings().back().find(c.named), std::string::npos) << warnings().back();
        EXPECT_NE(warnings().back().find(c.path == linkToFifo ? fifo.string() : c.path.string()), std::string::npos);
        EXPECT_EQ(fs::status(c.path).type(), c.kind);
    }
    ::close(sfd);
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".bad"), std::string::npos);
}

// A dead writer's temporary file is rubbish; a running one's is not ours to touch.
TEST_F(Settings, OnlyDeadWritersTemporariesAreRemoved) {
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const fs::path stale = dir / ("settings.json.tmp-" + std::to_string(dead) + "-0");
    const fs::path live = dir / ("settings.json.tmp-" + std::to_string(::getppid()) + "-3");
    const fs::path other = dir / ("other.json.tmp-" + std::to_string(dead) + "-0");
    writeFile(stale, "{");
    writeFile(live, "{");
    writeFile(other, "{");
    writeFile(file, R"({"Best": 1})");
    auto s = open(file);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(s->getInt("Best"), 1);
}

// Two copies of the game on one file: each writes through its own temporary file, so the
// file is whole at every moment, nobody warns, and the last write stays.
TEST_F(Settings, TwoWritersNeverLeaveABrokenFile) {
    constexpr int kWrites = 400;
    writeFile(file, R"({"Best": 0})");
    std::vector<pid_t> kids;
    for (int k = 0; k < 2; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            Time t;
            Trace tr{t};
            Log l{tr};
            l.setEchoToStderr(false);
            {
                SettingsStore s(file.string(), l, tr);
                for (int i = 0; i < kWrites; ++i) s.setInt("writer" + std::to_string(k), i);
            }
            ::_exit(static_cast<int>(std::min<size_t>(l.warnings().size(), 100)));
        }
        kids.push_back(pid);
    }
    int broken = 0;
    std::vector<int> status(kids.size(), 0);
    std::vector<bool> exited(kids.size(), false);
    for (size_t done = 0; done < kids.size();) {
        const auto doc = nlohmann::json::parse(readFile(file), nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || doc.empty()) ++broken;
        for (size_t k = 0; k < kids.size(); ++k) {
            int st = 0;
            if (!exited[k] && ::waitpid(kids[k], &st, WNOHANG) == kids[k]) {
                exited[k] = true;
                status[k] = st;
                ++done;
            }
        }
    }
    for (int st : status)
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "warnings: " << WEXITSTATUS(st);
    EXPECT_EQ(broken, 0);
    const auto last = onDisk();
    EXPECT_TRUE(last.contains("writer0") || last.contains("writer1")) << last;
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "settings.json");
}

}  // namespace
}  // namespace swish
