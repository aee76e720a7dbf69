// Every test program runs with a temporary folder of its own: the user's private folder and every
// file the code under test writes there belong to this process only, so tests that ctest runs side
// by side never see each other's files. The folder goes when the program ends.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct PrivateTemporaryFolder {
  std::string path;

  PrivateTemporaryFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kolva-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("kolva test: no temporary folder of its own");
      return;
    }
    path = pattern;
    setenv("TMPDIR", path.c_str(), 1);
  }

  ~PrivateTemporaryFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Set up before any other static object of the program asks for the temporary folder.
__attribute__((init_priority(101))) PrivateTemporaryFolder folder;

// A save that the check against another desk's change cannot verify is refused in every test program
// (and in the desks it starts), so that a window whose save writes a column it did not read is found.
struct RefusedUncheckedSaves {
  RefusedUncheckedSaves() { setenv("KOLVA_TEST_SAVE_CHECK", "1", 0); }
};
__attribute__((init_priority(101))) RefusedUncheckedSaves refused;

}  // namespace
