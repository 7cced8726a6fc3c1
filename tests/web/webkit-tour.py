#!/usr/bin/python3
"""The engine tour (engine-tour.json) in WebKit: WebKitGTK's MiniBrowser driven by
WebKitWebDriver through Selenium. After each step the canvas must hold exactly the
headless shot of the same step. MiniBrowser has no headless mode: run it under Xvfb.
Prints a TAP report; exits 1 when a step fails.

    webkit-tour.py --url URL --shots DIR [--out DIR]
"""

import argparse
import base64
import json
import pathlib
import struct
import sys
import time
import zlib

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.webkitgtk.options import Options

HERE = pathlib.Path(__file__).resolve().parent
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WIDTH, HEIGHT = 640, 480
SETTLE_S = 5.0


def read_png(path):
    """A PNG shot (8-bit, indexed or RGB(A)) as WIDTH*HEIGHT RGB triples."""
    data = path.read_bytes()
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
        pos += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][0][:10])
    if depth != 8 or colour not in (2, 3, 6):
        raise ValueError(f"{path}: a PNG of depth {depth}, colour type {colour}")
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    pixels = []
    palette = chunks.get(b"PLTE", [b""])[0]
    for row in rows:
        for x in range(width):
            if colour == 3:
                pixels.append(tuple(palette[row[x] * 3:row[x] * 3 + 3]))
            else:
                pixels.append(tuple(row[x * channels:x * channels + 3]))
    return width, height, pixels


CANVAS_PIXELS = """
const canvas = document.getElementById('screen');
const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
let text = '';
for (let i = 0; i < data.length; i += 0x8000) {
  text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
}
return btoa(text);
"""


class Tour:
    def __init__(self, args):
        self.args = args
        options = Options()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
        self.driver.set_window_size(1400, 1100)

    def canvas(self):
        rgba = base64.b64decode(self.driver.execute_script(CANVAS_PIXELS))
        return [tuple(rgba[i:i + 3]) for i in range(0, len(rgba), 4)]

    def expect_shot(self, name):
        width, height, shot = read_png(pathlib.Path(self.args.shots) / f"{name}.png")
        assert (width, height) == (WIDTH, HEIGHT), f"{name}.png is {width}x{height}"
        deadline = time.monotonic() + SETTLE_S
        while True:
            screen = self.canvas()
            differing = [i for i, (a, b) in enumerate(zip(screen, shot)) if a != b]
            if not differing:
                return
            if time.monotonic() > deadline:
                first = differing[0]
                raise AssertionError(
                    f"WebKit: the canvas differs from {name}.png at {len(differing)} pixels, "
                    f"the first at {first % WIDTH},{first // WIDTH}")
            time.sleep(0.05)

    def point(self, x, y):
        box = self.driver.execute_script(
            "const b = document.getElementById('screen').getBoundingClientRect();"
            "return [b.left, b.top, b.width];")
        scale = box[2] / WIDTH
        return int(box[0] + (x + 0.5) * scale), int(box[1] + (y + 0.5) * scale)

    def act(self, action):
        what, *rest = action
        if what in ("move", "click"):
            builder = ActionBuilder(self.driver)
            builder.pointer_action.move_to_location(*self.point(*rest))
            if what == "click":
                builder.pointer_action.click()
            builder.perform()
        elif what == "down":
            ActionChains(self.driver).click_and_hold().perform()
        elif what == "up":
            ActionChains(self.driver).release().perform()
        elif what == "type":
            for character in rest[0]:
                ActionChains(self.driver).send_keys(character).perform()
        elif what == "key":
            ActionChains(self.driver).send_keys({"Backspace": Keys.BACKSPACE, "Enter": Keys.ENTER}[rest[0]]).perform()
        else:
            raise ValueError(f"engine-tour.json: unknown action {what}")

    def wait_for(self, script, what):
        deadline = time.monotonic() + SETTLE_S
        while not self.driver.execute_script(script):
            if time.monotonic() > deadline:
                raise AssertionError(f"WebKit: {what}")
            time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--url", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    tour_text = json.loads((HERE / "engine-tour.json").read_text())
    steps = tour_text["steps"]
    print("TAP version 13")
    print(f"1..{len(steps) + 1}")
    tour = Tour(args)
    failed = False
    try:
        tour.driver.get(args.url + tour_text["query"])
        tour.wait_for("return (globalThis.desk16 && desk16.frames > 0) || false", "no frame came")
        agent = tour.driver.execute_script("return navigator.userAgent")
        number = 1
        if "AppleWebKit" in agent and "Chrome" not in agent:
            print(f"ok {number} - WebKit: the browser is WebKit ({agent})")
        else:
            print(f"not ok {number} - WebKit: the browser is not WebKit: {agent}")
            failed = True
        for step in steps:
            number += 1
            if failed:
                print(f"ok {number} - WebKit: {step['name']} # SKIP an earlier step failed")
                continue
            try:
                for action in step["do"]:
                    tour.act(action)
                if "shot" in step:
                    tour.expect_shot(step["shot"])
                if "ended" in step:
                    tour.wait_for("return desk16.state === 'ended'", "the system did not end")
                    status = tour.driver.execute_script("return desk16.endStatus")
                    assert status == step["ended"], f"WebKit: ended with {status}, not {step['ended']}"
                print(f"ok {number} - WebKit: {step['name']}")
            except Exception as error:  # a failed step is reported and ends the tour
                failed = True
                print(f"not ok {number} - WebKit: {step['name']}")
                print(f"  # {error}")
    finally:
        tour.driver.quit()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
