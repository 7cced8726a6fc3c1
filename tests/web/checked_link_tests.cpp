// host/web/checked-link, the page's link checked against its ASYNCIFY remove-list, run over a
// stand-in link: the real one needs Emscripten, and a list that matches fails no build here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct LinkCase {
  const char* what;
  const char* says;  // what the stand-in link writes on standard error
  int link_status;
  int status;  // checked-link's
  bool program_kept;
};

TEST(CheckedLinkTest, AnEntryThatMatchesNothingFailsTheLinkAndLeavesNoProgram) {
  const LinkCase cases[] = {
      {"a clean link", "warning: something else", 0, 0, true},
      {"an unmatched pattern",
       "warning: Asyncify removelist contained a non-matching pattern: host::Gone* (host::Gone*)",
       0, 1, false},
      {"an unmatched name",
       "warning: Asyncify removelist contained a non-existing function name: free (free)", 0, 1,
       false},
      {"a link that failed by itself", "error: undefined symbol", 3, 3, false},
  };
  for (const LinkCase& link : cases) {
    ScratchDir scratch;
    const std::string command =
        std::string(DESK16_SOURCE_DIR) + "/host/web/checked-link sh -c 'touch desk16.js " +
        "desk16.wasm; echo \"" + link.says + "\" >&2; exit " +
        std::to_string(link.link_status) + "' sh -o desk16.js 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << link.what;
    EXPECT_EQ(WEXITSTATUS(raw), link.status) << link.what;
    EXPECT_EQ(fs::exists("desk16.js") && fs::exists("desk16.wasm"), link.program_kept)
        << link.what;
    std::ifstream err("err.txt");
    const std::string said((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(said.find(link.says), std::string::npos) << link.what << ": the link's own words";
    if (link.status == 1) {
      EXPECT_NE(said.find("desk16: the ASYNCIFY remove-list"), std::string::npos) << link.what;
    }
  }
}

}  // namespace
