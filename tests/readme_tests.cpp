// Every folder's README names each file the folder holds, so that a newcomer who opens a folder
// finds every file in its table. A file is named by its path from the README's folder, its name,
// its stem in a family (`window.h/.cpp`, `speech.*`, `video_tests`), or a pattern in backquotes
// with NN for digits (`step-NN.png`). A subfolder with a README of its own answers for itself; a
// subfolder of data without one (a fuzz corpus, pictures) is named as a whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Files whose name says they are code or build description; a folder of none of these is data.
bool IsCode(const fs::path& file) {
  static const std::vector<std::string> kCode = {".cpp", ".h", ".js", ".mjs", ".py", ".cmake",
                                                 ".sh", ".html", ".txt", ".json", ".supp"};
  for (const std::string& extension : kCode)
    if (file.extension() == extension) return true;
  return false;
}

bool NamedByPattern(const std::string& readme, const std::string& name) {
  static const std::regex kQuoted("`([^`]+)`");
  for (std::sregex_iterator it(readme.begin(), readme.end(), kQuoted), end; it != end; ++it) {
    const std::string token = (*it)[1].str();
    if (token.find("NN") == std::string::npos) continue;
    const std::string escaped = std::regex_replace(token, std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                   R"(\$&)");
    if (std::regex_match(name, std::regex(std::regex_replace(escaped, std::regex("NN"),
                                                             "[0-9]+"))))
      return true;
  }
  return false;
}

bool Named(const std::string& readme, const std::string& relative, const std::string& name) {
  if (readme.find(relative) != std::string::npos || readme.find(name) != std::string::npos)
    return true;
  const std::string stem = name.substr(0, name.find('.'));
  const std::regex family("[`/]" + std::regex_replace(stem, std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                      R"(\$&)") +
                          "([./`,]|$)");
  return std::regex_search(readme, family) || NamedByPattern(readme, name);
}

bool Skipped(const fs::path& entry) {
  const std::string name = entry.filename().string();
  return name == "node_modules" || name.starts_with(".git") || name.starts_with("build");
}

bool HoldsCode(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && IsCode(entry.path())) return true;
  return false;
}

// The files under `folder` that the README of `owner` leaves unnamed, as "owner: path".
void Unnamed(const fs::path& root, const fs::path& owner, const fs::path& folder,
             const std::string& readme, std::vector<std::string>& missing) {
  const std::string where = fs::relative(owner, root).generic_string() + "/README.md: ";
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    if (Skipped(path)) continue;
    const std::string relative = fs::relative(path, owner).generic_string();
    const std::string name = path.filename().string();
    const std::string top = relative.substr(0, relative.find('/')) + "/";
    if (!entry.is_directory()) {
      if (!(folder == owner && name == "README.md") && !Named(readme, relative, name))
        missing.push_back(where + relative);
    } else if (fs::exists(path / "README.md")) {
      if (!Named(readme, relative + "/", name + "/")) missing.push_back(where + relative + "/");
      Unnamed(root, path, path, ReadText(path / "README.md"), missing);
    } else if (HoldsCode(path) || readme.find(top) == std::string::npos) {
      Unnamed(root, owner, path, readme, missing);
    }
  }
}

TEST(ReadmeTest, EveryFolderReadmeNamesEachFileItHolds) {
  const fs::path root(DESK16_SOURCE_DIR);
  std::vector<std::string> missing;
  int readmes = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory() || Skipped(entry.path())) continue;
    if (!fs::exists(entry.path() / "README.md")) continue;
    ++readmes;
    Unnamed(root, entry.path(), entry.path(), ReadText(entry.path() / "README.md"), missing);
  }
  EXPECT_GT(readmes, 0) << "no folder READMEs found under " << root;
  for (const std::string& file : missing)
    ADD_FAILURE() << file << " is not named there: add a line for it";
}

}  // namespace
