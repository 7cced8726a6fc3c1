// The house's layering, read from the sources: each room of the system includes only itself and
// the rooms below it (platform, then gfx, input, dialogs, shell), so that no include runs up the
// house and the system never names a host; the hosts' rooms of host/ likewise, in their own order
// above the system; SDL is included only by the window host and the browser's headers only by
// the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first: a room may include its own files and those of any room before it.
const std::vector<std::string> kRooms = {"platform", "gfx", "input", "dialogs", "shell"};

// The hosts' rooms (folders of host/), lowest first, as cmake/rooms.cmake links them. A room may
// include its own files and those of the rooms before it; the window and the page stand side by
// side and include neither of the other.
const std::vector<std::vector<std::string>> kHostRooms = {
    {"system"},   {"text"},   {"files"}, {"frame"}, {"access"},        {"run"},
    {"programs"}, {"script"}, {"shots"}, {"live"},  {"window", "web"}, {"program"}};

int RankOf(const std::string& room) {
  for (std::size_t i = 0; i < kRooms.size(); ++i)
    if (kRooms[i] == room) return static_cast<int>(i);
  return -1;  // not a room of the system: a host, the tests, a tool
}

int HostRankOf(const std::string& room) {
  for (std::size_t i = 0; i < kHostRooms.size(); ++i)
    for (const std::string& named : kHostRooms[i])
      if (named == room) return static_cast<int>(i);
  return -1;
}

// Each include of the file that names a folder of the tree ("gfx/text.h"; a host's as its room,
// "host/script"), SDL (<SDL.h>, <SDL2/SDL.h>) or the browser (<emscripten.h>,
// <emscripten/html5.h>): the folder ("SDL", "emscripten"), and where it stands, as
// "line N: the name".
std::vector<std::pair<std::string, std::string>> FolderIncludes(const fs::path& file) {
  static const std::regex kQuoted(R"re(^\s*#\s*include\s*"(((host/)?[^/"]+)/[^"]*)")re");
  static const std::regex kAngled(R"re(^\s*#\s*include\s*<((SDL|emscripten)[^>]*)>)re");
  std::vector<std::pair<std::string, std::string>> found;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = "line " + std::to_string(number) + ": ";
    std::smatch match;
    if (std::regex_search(line, match, kQuoted))
      found.emplace_back(match[2].str(), where + match[1].str());
    else if (std::regex_search(line, match, kAngled))
      found.emplace_back(match[2].str(), where + match[1].str());
  }
  return found;
}

bool IsSource(const fs::path& path) {
  return path.extension() == ".h" || path.extension() == ".cpp";
}

TEST(LayeringTest, NoIncludeOfTheSystemRunsUpTheHouse) {
  const fs::path root(DESK16_SOURCE_DIR);
  int files = 0;
  for (const std::string& room : kRooms) {
    for (const auto& entry : fs::recursive_directory_iterator(root / room)) {
      const fs::path& path = entry.path();
      if (!IsSource(path)) continue;
      ++files;
      for (const auto& [folder, where] : FolderIncludes(path)) {
        const int rank = RankOf(folder);
        EXPECT_TRUE(rank >= 0 && rank <= RankOf(room))
            << fs::relative(path, root).string() << " " << where << ": " << room
            << "/ may include only " << room << "/ and the rooms below it";
      }
    }
  }
  EXPECT_GT(files, 0) << "no sources found under " << root;
}

// A host room's include of another host room, or "" when it may stand.
std::string HostIncludeFault(const std::string& room, const std::string& included) {
  if (!included.starts_with("host/")) return "";
  const std::string other = included.substr(5);
  const int rank = HostRankOf(room), other_rank = HostRankOf(other);
  if (other_rank < 0) return "host/" + other + " is not a room of host/";
  if (other_rank < rank || other == room) return "";
  return "host/" + room + "/ may include only itself and the rooms below it (" + other +
         (other_rank == rank ? " stands beside it)" : " stands above it)");
}

TEST(LayeringTest, NoIncludeAmongTheHostsRoomsRunsUp) {
  const fs::path root(DESK16_SOURCE_DIR);
  int rooms = 0;
  for (const auto& folder : fs::directory_iterator(root / "host")) {
    if (!folder.is_directory()) continue;
    const std::string room = folder.path().filename().string();
    ++rooms;
    EXPECT_GE(HostRankOf(room), 0) << "host/" << room
                                   << "/ has no place in kHostRooms: put it above the rooms it "
                                      "includes, in cmake/rooms.cmake too";
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      if (!IsSource(entry.path())) continue;
      for (const auto& [included, where] : FolderIncludes(entry.path())) {
        const std::string fault = HostIncludeFault(room, included);
        EXPECT_TRUE(fault.empty())
            << fs::relative(entry.path(), root).string() << " " << where << ": " << fault;
      }
    }
  }
  for (const auto& rank : kHostRooms)
    for (const std::string& room : rank)
      EXPECT_TRUE(fs::is_directory(root / "host" / room))
          << "kHostRooms names host/" << room << ", which is gone";
  EXPECT_GT(rooms, 0) << "no rooms found under " << root / "host";
}

// A room's private headers, in its detail/ folder, are included only by the room's own files.
TEST(LayeringTest, ARoomsDetailHeadersAreIncludedOnlyByTheRoom) {
  static const std::regex kDetail(R"re(^\s*#\s*include\s*"(host/[^/"]+/)detail/)re");
  const fs::path root(DESK16_SOURCE_DIR);
  for (const char* folder : {"host", "tests", "bench", "fuzz", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!IsSource(entry.path())) continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, kDetail)) continue;
        EXPECT_TRUE(relative.starts_with(match[1].str()))
            << relative << " line " << number << ": " << match[1] << "detail/ is " << match[1]
            << "'s own; include its public header instead";
      }
    }
  }
}

// SDL only under host/window/, the browser's headers only under host/web/.
TEST(LayeringTest, OnlyTheWindowIncludesSdlAndOnlyThePageTheBrowser) {
  const std::vector<std::pair<std::string, std::string>> kOnlyUnder = {{"SDL", "host/window/"},
                                                                       {"emscripten", "host/web/"}};
  const fs::path root(DESK16_SOURCE_DIR);
  std::vector<std::string> folders = kRooms;
  folders.push_back("host");
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      if (!IsSource(entry.path())) continue;
      for (const auto& [included, where] : FolderIncludes(entry.path()))
        for (const auto& [library, home] : kOnlyUnder)
          EXPECT_TRUE(included != library || relative.starts_with(home))
              << relative << " " << where << ": only " << home << " includes " << library;
    }
  }
}

}  // namespace
