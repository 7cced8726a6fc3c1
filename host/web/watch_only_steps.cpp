// On the page a script is only shown (?play=): its shots and expects write and read no files, and
// no film is made. These take the place of host/shots/headless_files.cpp's steps, which need libpng and
// giflib; the page's runs are always watch-only, so the runner never reaches them with files to
// touch.
#include "host/script/headless_host.h"

namespace host {

bool HeadlessHost::Shoot(const ShotStep&) { return true; }
bool HeadlessHost::Expect(const ExpectStep&, int) { return true; }
bool HeadlessHost::ExpectStart(const ExpectStartStep&, int) { return true; }
void HeadlessHost::FilmPicture() {}

}  // namespace host
