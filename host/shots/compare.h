// `desk16 --compare A.png B.png [--diff OUT.png]`: two pictures compared as a script's expect line
// compares the screen with its file, colour index by colour index, for anyone's checks without a
// script.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace host {

// 0 when the pictures are alike; 3 when they differ, with one line on `out` saying how many
// pixels and the first few (A's colour "is", B's "expected"), and the picture of the differences
// written to `diff` when given; 2 with one line on `err` for a picture that cannot be read or a
// diff that cannot be written.
int ComparePictures(const std::filesystem::path& a, const std::filesystem::path& b,
                    const std::optional<std::filesystem::path>& diff, std::ostream& out,
                    std::ostream& err);

}  // namespace host
