// The page in headless Chromium, one file of chromium/ a behaviour, all in one run that shares
// one browser (chromium/session.mjs). The files run in this order, each test after the one before
// unless a group says its tests run at once.
//
//   node browser-test.mjs --url URL --shots DIR [--single-file desk16.html] [--page-dir DIR]
//                         [--chromium PATH] [--out DIR] [--desk16 PATH --data DIR]
import './chromium/session.mjs';
import './chromium/tour.mjs';
import './chromium/loading.mjs';
import './chromium/phone.mjs';
import './chromium/embedded.mjs';
import './chromium/play.mjs';
import './chromium/first-frame.mjs';
import './chromium/parameters.mjs';
import './chromium/screen-reader.mjs';
import './chromium/paste.mjs';
import './chromium/clipboard.mjs';
import './chromium/programs.mjs';
import './chromium/single-file.mjs';
import './chromium/offline.mjs';
import './chromium/colours.mjs';
import './chromium/clock.mjs';
import './chromium/function-keys.mjs';
import './chromium/fit.mjs';
import './chromium/serving.mjs';
