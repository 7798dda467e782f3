#!/usr/bin/env python3
"""The web build in a real browser: headless Chromium with software WebGL2.

    tests/web/browser_test.py [--web build/web] [--frames N] [--screenshot FILE]

Serves the web build from a loopback server (python3 -m http.server), then:
  1. loads ?autoplay&seed=3&frames=N&verbose in a fresh browser profile (the information
     lines, which say whether a save was found, show only with ?verbose), waits for the run's
     report in the page (#report) and checks it (frames, level, stack); takes a screenshot and
     checks that the island fills a large part of it;
  2. starts the browser again on the same profile and loads the page once more
     (?seconds=25&verbose): the page must find the first run's save file in IndexedDB, byte for
     byte, and the game must start from it (no first-run line, HasPlayed, the level, the
     capacity, the balance); once the island shows, the page is hidden (the game must save) and
     shown again (the game must resume and finish its run).
Prints the browser's console and the run's reports when anything fails, and exits 1.

The browser is driven over its DevTools pipe in real time rather than with
--virtual-time-budget/--dump-dom: virtual time does not wait for IndexedDB, so a load could be
dumped before the saves were read and the program had started.
"""

import argparse
import base64
import fcntl
import io
import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

try:
    from PIL import Image
except ImportError:  # another python3 first on PATH: Debian's has python3-pil
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists(
        "/usr/bin/python3"
    ):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    sys.exit("browser_test: python3-pil is missing (bash tools/setup.sh installs it)")

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
# Lines of the browser's own log that say nothing about the page.
NOISE = ("dbus", "bluez", "UPower", "vaapi", "sandbox_linux", "idle_linux", "GPU stall",
         "Floss", "unexpected operator")


SAVE = "/save/driftwood-save.json"
FIRST_RUN = "no preference file '/save/driftwood-save.json' yet (first run)"


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """python3 -m http.server on a free loopback port."""

    def __init__(self, folder, log_path):
        self.log = open(log_path, "w")
        for _ in range(5):
            self.port = free_port()
            self.proc = subprocess.Popen(
                [sys.executable, "-m", "http.server", str(self.port), "--bind", "127.0.0.1"],
                cwd=folder, stdout=self.log, stderr=subprocess.STDOUT)
            if self._answers():
                return
            self.proc.kill()
            self.proc.wait()
        raise Failure("the loopback server did not start")

    def _answers(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.proc.poll() is None:
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{self.port}/index.html", timeout=2).read()
                return True
            except OSError:
                time.sleep(0.1)
        return False

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


class Browser:
    """Headless Chromium driven over --remote-debugging-pipe (NUL-separated JSON messages)."""

    def __init__(self, profile, log_path, viewport=(360, 640)):
        chromium = shutil.which("chromium")
        if not chromium:
            raise Failure("chromium is missing (bash tools/setup.sh installs it)")
        args = [
            chromium, "--headless=new", "--enable-unsafe-swiftshader", "--window-size=720,1280",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--disable-features=Translate,MediaRouter,OptimizationHints",
            "--enable-logging=stderr", "--v=0", "--log-level=0",
            f"--user-data-dir={profile}", "--remote-debugging-pipe", "about:blank",
        ]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        to_child_r, from_child_w = high_fd(to_child_r), high_fd(from_child_w)
        # The browser reads commands on fd 3 and answers on fd 4: bash puts the pipes there.
        wrapper = f'exec "$@" 3<&{to_child_r} 4>&{from_child_w} {to_child_r}<&- {from_child_w}>&-'
        self.stderr = open(log_path, "ab")
        self.proc = subprocess.Popen(["bash", "-c", wrapper, "bash", *args], stdin=subprocess.DEVNULL,
                                     stdout=self.stderr, stderr=self.stderr,
                                     pass_fds=(to_child_r, from_child_w))
        os.close(to_child_r)
        os.close(from_child_w)
        self.console = []
        self.exceptions = []  # uncaught in the page
        self._next = 0
        self._answers = {}
        self._cond = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.call(f"{domain}.enable", session=True)
        # A phone held upright: its viewport, touch as the pointer.
        self.viewport = viewport
        width, height = viewport
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", session=True, enabled=True,
                  maxTouchPoints=5)

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_child, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._cond:
                    if "id" in message:
                        self._answers[message["id"]] = message
                    else:
                        self._event(message)
                    self._cond.notify_all()
        with self._cond:
            self._answers[None] = None
            self._cond.notify_all()

    def _event(self, message):
        method, p = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append(f"console.{p.get('type')}: {text}")
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            text = d.get("exception", {}).get("description", d.get("text", ""))
            self.console.append("exception: " + text)
            self.exceptions.append(text)
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            self.console.append(f"log.{e.get('level')}: {e.get('text')} {e.get('url', '')}")

    def call(self, method, session=False, timeout=60, **params):
        with self._cond:
            self._next += 1
            ident = self._next
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._to_child, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._cond:
            while ident not in self._answers:
                if None in self._answers:
                    raise Failure(f"the browser quit during {method}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"the browser did not answer {method} in {timeout} s")
                self._cond.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise Failure(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure(f"page script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Failure:
            pass
        try:
            self.proc.wait(15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_child)
        self._reader.join(5)
        os.close(self._from_child)
        self.stderr.close()


def high_fd(fd):
    """The same pipe end on a descriptor above 9, clear of the 3 and 4 the browser wants."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
    os.close(fd)
    return moved


PAGE_STATE = """(() => {
  const report = document.getElementById('report');
  const message = document.getElementById('message');
  return {
    done: !!(report && report.hasAttribute('data-done')),
    report: report ? report.textContent : '',
    message: message && !message.hidden
      ? (document.getElementById('message-text').textContent + ' ' +
         document.getElementById('message-detail').textContent) : '',
    status: (document.getElementById('status') || {}).textContent || '',
    saving: !!(window.driftwoodPage && driftwoodPage.saving && driftwoodPage.saving()),
  };
})()"""


def run_page(browser, url, timeout, while_running=None):
    """Loads url and waits for the run's report and for its save to be in IndexedDB; returns the
    report as JSON. while_running(browser, deadline) runs in between."""
    browser.call("Page.navigate", session=True, url=url)
    deadline = time.monotonic() + timeout
    if while_running:
        while_running(browser, deadline)
    state = {}
    while time.monotonic() < deadline:
        state = browser.evaluate(PAGE_STATE) or {}
        if browser.exceptions:
            raise Failure(f"uncaught in the page: {browser.exceptions[0]}")
        if state.get("message"):
            raise Failure(f"the page shows an error: {state['message']}")
        if state.get("done") and not state.get("saving"):
            try:
                return json.loads(state["report"])
            except json.JSONDecodeError as e:
                raise Failure(f"the report is not JSON ({e}): {state['report'][:2000]}")
        time.sleep(0.25)
    raise Failure(f"no report in the page after {timeout} s (status: {state.get('status')!r})")


def screenshot(browser):
    return base64.b64decode(browser.call("Page.captureScreenshot", session=True, format="png")["data"])


SET_VISIBILITY = """(() => {
  Object.defineProperty(document, 'visibilityState', { value: '%s', configurable: true });
  Object.defineProperty(document, 'hidden', { value: %s, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
  return driftwoodPage.saving();
})()"""


def tap(browser, x, y):
    """A finger down and up at (x, y) CSS pixels."""
    browser.call("Input.dispatchTouchEvent", session=True, type="touchStart",
                 touchPoints=[{"x": x, "y": y}])
    time.sleep(0.8)  # a few frames, however slow they come
    browser.call("Input.dispatchTouchEvent", session=True, type="touchEnd", touchPoints=[])


def saved_money(browser):
    text = browser.evaluate(f"Module.FS.readFile('{SAVE}', {{encoding: 'utf8'}})")
    return json.loads(text).get("floats", {}).get("money")


def hide_and_show(browser, deadline):
    """Once the island shows, taps the tap-for-money button (bottom left) and hides the page:
    the new balance must be in the save and the page writing it to IndexedDB. Then shows the
    page again: the game must resume and finish its run."""
    while True:
        if time.monotonic() > deadline:
            raise Failure("the island did not show before the time ran out")
        if browser.evaluate(PAGE_STATE).get("done"):
            raise Failure("the run ended before the island showed")
        if island_share(io.BytesIO(screenshot(browser)))[0] >= 0.25:
            break
        time.sleep(1)
    money = saved_money(browser)
    width, height = browser.viewport
    # The island's first moments may still hold the splash over the button: a few tries.
    # (The game may save the new balance at once; else the pause saves it.)
    for _ in range(4):
        if browser.evaluate(PAGE_STATE).get("done"):
            raise Failure("the run ended before a tap on the money button was saved")
        tap(browser, width * 0.13, height * 0.91)
        time.sleep(1)
        syncing = browser.evaluate(SET_VISIBILITY % ("hidden", "true"))
        if saved_money(browser) > money:
            break
        browser.evaluate(SET_VISIBILITY % ("visible", "false"))
        time.sleep(1)
    check(saved_money(browser) > money, "the page was hidden and the tapped balance not saved",
          f"money saved: {money} -> {saved_money(browser)}")
    check(syncing, "hiding the page did not write the save to IndexedDB")
    browser.evaluate(SET_VISIBILITY % ("visible", "false"))


def island_share(png):
    """Shares of the picture (a file) in the island's grass, sand and sea colours."""
    image = Image.open(png).convert("RGB")
    image = image.resize((image.width // 4, image.height // 4))
    grass = sand = sea = 0
    pixels = list(image.getdata())
    for r, g, b in pixels:
        if g > r + 30 and g > b + 30:
            grass += 1
        elif r > 180 and g > 160 and b < 190 and r > b + 30:
            sand += 1
        elif b > r + 30 and g > r + 20:
            sea += 1
    n = len(pixels)
    return grass / n, sand / n, sea / n


def check(condition, what, *context):
    if not condition:
        raise Failure(what + "".join(f"\n  {c}" for c in context))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--web", default=str(ROOT / "build" / "web"), help="the web build folder")
    ap.add_argument("--frames", type=int, default=400,
                    help="frames of the autoplay run (the start screen takes 5 game seconds, "
                    "300 frames at 60 Hz)")
    ap.add_argument("--viewport", default="360x640",
                    help="the phone's viewport in CSS pixels (software WebGL pays for each pixel)")
    ap.add_argument("--timeout", type=float, default=300, help="seconds allowed for one load")
    ap.add_argument("--screenshot", help="also copy the screenshot here (e.g. docs/web.png)")
    ap.add_argument("--out", help="folder for the screenshot, the reports and the logs "
                    "(default: web-test beside the web build folder)")
    args = ap.parse_args()

    viewport = tuple(int(v) for v in args.viewport.split("x"))
    web = pathlib.Path(args.web)
    if not (web / "index.html").is_file():
        print(f"browser_test: no web build in {web}: run bash tools/web.sh first", file=sys.stderr)
        return 1
    out = pathlib.Path(args.out) if args.out else web.resolve().parent / "web-test"
    out.mkdir(parents=True, exist_ok=True)
    chromium_log = out / "chromium.log"
    chromium_log.write_bytes(b"")
    profile = tempfile.mkdtemp(prefix="driftwood-browser-")
    server = Server(web, out / "server.log")
    base = f"http://127.0.0.1:{server.port}/index.html"
    browser = None
    reports = {}
    started = time.monotonic()
    try:
        # 1. A fixed autoplay run in a fresh profile.
        browser = Browser(profile, chromium_log, viewport)
        first = run_page(browser, f"{base}?autoplay&seed=3&frames={args.frames}&verbose", args.timeout)
        reports["first"] = first
        shot = out / "web.png"
        shot.write_bytes(screenshot(browser))
        check(first.get("frames") == args.frames, "the report's frames are not the frames asked for",
              f"frames: {first.get('frames')}, asked {args.frames}")
        check(first.get("scene") == "Main", "the run did not reach the island (scene Main)",
              f"scene: {first.get('scene')}")
        check(isinstance(first.get("level"), int) and first["level"] >= 0,
              "the report has no level", f"level: {first.get('level')}")
        stack = first.get("stack")
        check(isinstance(stack, list) and all(isinstance(n, int) and n >= 0 for n in stack),
              "the report has no stack", f"stack: {stack}")
        saved = first.get("save_keys", {})
        check(saved.get("HasPlayed") == 1, "the first run did not save HasPlayed",
              f"save_keys: {saved}")
        grass, sand, sea = island_share(shot)
        print(f"browser_test: screenshot {shot}: grass {grass:.0%}, sand {sand:.0%}, sea {sea:.0%}")
        check(grass >= 0.25 and grass + sand + sea >= 0.5,
              "the screenshot does not show the island", f"grass {grass:.1%}, sand {sand:.1%}, "
              f"sea {sea:.1%} (want grass >= 25% and island and sea >= 50%)")
        if args.screenshot:
            shutil.copyfile(shot, args.screenshot)
        save_file = browser.evaluate(f"Module.FS.readFile('{SAVE}', {{encoding: 'utf8'}})")
        check(FIRST_RUN in "\n".join(browser.console), "the first load did not start from no save",
              f"want the line {FIRST_RUN!r} in the console")
        browser.close()
        browser = None

        # 2. The same profile again, in a new browser: the save comes back from IndexedDB.
        browser = Browser(profile, chromium_log, viewport)
        # Game time follows the wall clock: 25 game seconds are about 25 s on any machine.
        second = run_page(browser, f"{base}?seed=4&seconds=25&verbose", args.timeout, hide_and_show)
        reports["second"] = second
        restored = second.get("save_keys", {})
        found = browser.evaluate("(driftwoodPage.restored || {})['driftwood-save.json'] || null")
        check(found == save_file, "the second load did not find the first one's save in IndexedDB",
              f"found: {found!r}", f"saved: {save_file!r}")
        check(FIRST_RUN not in "\n".join(browser.console), "the second load started from no save")
        check(second.get("scene") == "Main", "the second load did not reach the island",
              f"scene: {second.get('scene')}")
        check(restored.get("HasPlayed") == 1, "the second load lost HasPlayed",
              f"save_keys: {restored}")
        check(second.get("level") == first.get("level"), "the second load lost the level",
              f"level: {second.get('level')}, saved {first.get('level')}")
        check(second.get("capacity") == first.get("capacity"), "the second load lost the capacity",
              f"capacity: {second.get('capacity')}, saved {first.get('capacity')}")
        # Without the demo player nobody spends, and a finger tapped for money.
        check(restored.get("money", 0) > saved.get("money", 0) > 0,
              "the second load did not start from the saved balance",
              f"money: {restored.get('money')}, saved {saved.get('money')}")
        browser.close()
        browser = None
    except Failure as e:
        print(f"browser_test: FAILED: {e}", file=sys.stderr)
        for name, report in reports.items():
            print(f"--- {name} report:\n{json.dumps(report, indent=1)[:4000]}", file=sys.stderr)
        if browser:
            print("--- page console:", file=sys.stderr)
            for line in browser.console[-200:]:
                print("  " + line, file=sys.stderr)
        print(f"--- browser log ({chromium_log}, noise left out):", file=sys.stderr)
        lines = chromium_log.read_bytes().decode(errors="replace").splitlines()
        for line in [ln for ln in lines if not any(n in ln for n in NOISE)][-80:]:
            print("  " + line, file=sys.stderr)
        return 1
    finally:
        if browser:
            browser.close()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
        (out / "reports.json").write_text(json.dumps(reports, indent=1))
    print(f"browser_test: 1 passed, 0 failed ({time.monotonic() - started:.0f} s): autoplay "
          f"{args.frames} frames, level {first.get('level')}, stack {first.get('stack')}; the save "
          f"came back (money {saved.get('money')} -> {restored.get('money')})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
