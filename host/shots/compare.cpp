/*
 * Settles whether two PNG files hold the same picture. Each is read into colour indices, then
 * sizes are compared, then pixels, and the first step that fails or finds a difference decides the
 * returned code.
 */
#include "host/shots/compare.h"

#include <string>
#include <vector>

#include "host/script/expect.h"
#include "host/shots/png.h"
#include "host/text/message_text.h"

namespace host {
namespace {

struct Picture {
  std::vector<std::uint8_t> indices;
  int w = 0, h = 0;
};

bool Read(const std::filesystem::path& file, Picture& picture, std::ostream& err) {
  std::string error;
  if (ReadShotPng(file, picture.indices, picture.w, picture.h, kLargestShotScale, error)) {
    return true;
  }
  err << "desk16: cannot compare " << Shown(file.string()) << ": " << error << "\n";
  return false;
}

std::string Size(const Picture& picture) {
  return std::to_string(picture.w) + "x" + std::to_string(picture.h);
}

}  // namespace

int ComparePictures(const std::filesystem::path& a, const std::filesystem::path& b,
                    const std::optional<std::filesystem::path>& diff, std::ostream& out,
                    std::ostream& err) {
  Picture actual, expected;
  // When the first picture cannot be read the second is not tried, so `err` gets a single line.
  if (!Read(a, actual, err) || !Read(b, expected, err)) return 2;
  const std::string named = Shown(a.string()) + " is not " + Shown(b.string()) + ": ";
  // Must come before Compare, which is given one box and one width for both index arrays.
  if (actual.w != expected.w || actual.h != expected.h) {
    out << named << "it is " << Size(actual) << ", not " << Size(expected) << "\n";
    return 3;
  }
  // The far corner is inclusive: a 640x480 picture gives 0, 0, 639, 479.
  const ScreenBox whole{0, 0, actual.w - 1, actual.h - 1};
  const ScreenDifference difference = Compare(actual.indices, expected.indices, whole, actual.w);
  // Alike pictures return here, so no `diff` file is written for them.
  if (difference.count == 0) return 0;
  std::string error;
  // Written before anything goes to `out`, so a failed write returns 2 with `out` untouched. The
  // temporary picture lives until the whole condition is evaluated, which keeps its data() valid
  // during the call.
  if (diff && !WriteIndexedPng(*diff,
                               DifferencePicture(actual.indices, expected.indices, whole,
                                                 actual.w)
                                   .data(),
                               actual.w, actual.h, error)) {
    err << "desk16: cannot write " << Shown(diff->string()) << ": " << error << "\n";
    return 2;
  }
  out << named << Describe(difference);
  if (diff) out << "; see " << Shown(diff->string());
  out << "\n";
  return 3;
}

}  // namespace host
