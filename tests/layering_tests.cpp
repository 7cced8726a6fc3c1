// The house's layering, read from the sources: each room of the system includes only itself and
// the rooms below it (platform, then gfx, input, dialogs, shell), so that no include runs up the
// house and the system never names a host; and SDL is included only by the window host.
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

int RankOf(const std::string& room) {
  for (std::size_t i = 0; i < kRooms.size(); ++i)
    if (kRooms[i] == room) return static_cast<int>(i);
  return -1;  // not a room of the system: a host, the tests, a tool
}

// Each include of the file that names a folder of the tree ("gfx/text.h") or SDL (<SDL.h>,
// <SDL2/SDL.h>): the folder ("SDL" for SDL), and where it stands, as "line N: the name".
std::vector<std::pair<std::string, std::string>> FolderIncludes(const fs::path& file) {
  static const std::regex kQuoted(R"re(^\s*#\s*include\s*"(([^/"]+)/[^"]*)")re");
  static const std::regex kSdl(R"re(^\s*#\s*include\s*<(SDL[^>]*)>)re");
  std::vector<std::pair<std::string, std::string>> found;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = "line " + std::to_string(number) + ": ";
    std::smatch match;
    if (std::regex_search(line, match, kQuoted))
      found.emplace_back(match[2].str(), where + match[1].str());
    else if (std::regex_search(line, match, kSdl))
      found.emplace_back("SDL", where + match[1].str());
  }
  return found;
}

TEST(LayeringTest, NoIncludeOfTheSystemRunsUpTheHouse) {
  const fs::path root(DESK16_SOURCE_DIR);
  int files = 0;
  for (const std::string& room : kRooms) {
    for (const auto& entry : fs::recursive_directory_iterator(root / room)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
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

TEST(LayeringTest, OnlyTheWindowHostIncludesSdl) {
  const fs::path root(DESK16_SOURCE_DIR);
  std::vector<std::string> folders = kRooms;
  folders.push_back("host");
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path relative = fs::relative(entry.path(), root);
      if (relative.string().starts_with("host/window/")) continue;
      if (relative.extension() != ".h" && relative.extension() != ".cpp") continue;
      for (const auto& [included, where] : FolderIncludes(entry.path()))
        EXPECT_NE(included, "SDL") << relative.string() << " " << where
                                   << ": only host/window/ includes SDL";
    }
  }
}

}  // namespace
