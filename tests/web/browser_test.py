#!/usr/bin/env python3
"""The web build in a real browser: headless Chromium with software WebGL2.

    tests/web/browser_test.py [--web build/web/site] [--seconds S] [--docs DIR]

Serves the deployable page (build/web/site) with tools/serve_web.py (brotli copies, as a
static host would), then, in one browser profile:
  1. a cold load of ?quick&frames=4 at device scale 1: the size budgets (brotli total, raw
     wasm), the time to a steerable player (held to its budget, with where the time went),
     every file counted by the loading bar, and the service worker taking the page's files;
     a first visit's downloaded bytes (the service worker's included) held to the budget;
     then a copy of the page without its program: the reload card, not a blank page;
  2. ?autoplay&seed=3&seconds=S: the run's report (game time, level, stack, frame_ms, printed
     beside the native build's frame of the same run at the same size) and a screenshot that
     shows the island;
  3. ?fbclid=x&seconds=abc: the unknown parameter ignored, the bad value named on the page, the
     game playing without it; money tapped, then a reload without hiding keeps it;
  4. a second tab says the game is open elsewhere; its button makes the first tab save and stop
     and the second play on from that save; closing that tab and opening the game again keeps
     the balance;
  5. offline: the server stopped, the game still starts (from the service worker);
  6. the browser killed: the next start has no less than was saved ten seconds before the kill;
     the page is hidden (the game must save) and shown again (it must resume);
  7. the phone turned sideways: the "请竖屏游玩" hint covers the page; at device scale 3 the
     canvas has at most twice the CSS pixels.
  8. a short autoplay run recorded with ?record&trace, its recording fetched from the page and
     replayed there with ?replay: the same trace; replayed by the native build as well (when
     build/release has one), where the first frame on which the traces part is printed (the two
     builds use different maths libraries).
With --docs DIR it also writes the README's screenshots on a 390x844 phone (playing, a window
open, the landscape hint, the settings in English). Prints the browser's console and the run's
reports when anything fails, and exits 1.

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
import re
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
    """tools/serve_web.py on a free loopback port (the same port again after a stop)."""

    def __init__(self, folder, log_path, port=None):
        self.folder, self.log = folder, open(log_path, "a")
        for _ in range(5):
            self.port = port or free_port()
            self.proc = subprocess.Popen(
                [sys.executable, str(ROOT / "tools" / "serve_web.py"), str(folder), "--port",
                 str(self.port)], stdout=self.log, stderr=subprocess.STDOUT)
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
            # A Chinese browser, as the game's own language: a page in English is asked for
            # with ?lang=en.
            "--lang=zh-CN", "--accept-lang=zh-CN",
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
        self.viewport = viewport
        self.tabs = {}  # session -> target
        self.new_tab()

    def new_tab(self, viewport=None, scale=1):
        """Opens a blank tab, a phone held upright (its viewport, touch as the pointer), and
        makes it the one that calls go to."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.tabs[self.session] = target
        for domain in ("Page", "Runtime", "Log"):
            self.call(f"{domain}.enable", session=True)
        self.set_viewport(viewport or self.viewport, scale)
        self.call("Emulation.setTouchEmulationEnabled", session=True, enabled=True,
                  maxTouchPoints=5)
        return self.session

    def set_viewport(self, viewport, scale=1):
        self.viewport = viewport
        width, height = viewport
        self.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                  deviceScaleFactor=scale, mobile=True,
                  screenOrientation={"type": "landscapePrimary" if width > height
                                     else "portraitPrimary", "angle": 90 if width > height else 0})

    def use(self, session):
        """Brings the tab to the front (a tab behind another gets no frames and no input)."""
        self.session = session
        self.call("Target.activateTarget", targetId=self.tabs[session])

    def close_tab(self, session):
        self.call("Target.closeTarget", targetId=self.tabs.pop(session))

    def kill(self):
        """The browser process dies at once, as when a phone's system ends it."""
        self.proc.kill()
        self.proc.wait()
        self._closed = True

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

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise Failure(f"page script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        if not getattr(self, "_closed", False):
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
    if url:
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


SITE_FILES = ("index.html", "driftwood.js", "driftwood.wasm", "driftwood.data",
              "manifest.webmanifest", "icon-192.png", "icon-512.png", "sw.js")
BROTLI_BUDGET = 880 * 1024
WASM_BUDGET = 3 * 1024 * 1024
COLD_LOAD_BUDGET_S = 3.0
# The load time is held to its budget (the best of five cold loads, so that a busy moment does
# not fail it). DRIFTWOOD_HOLD_COLD_LOAD=0 only prints it, and so does a machine of fewer than
# four cores, where the software WebGL renders on the cores the page runs on: far slower than
# any phone's graphics.
COLD_LOAD_CHECKED = (os.environ.get("DRIFTWOOD_HOLD_COLD_LOAD", "1") != "0"
                     and (os.cpu_count() or 1) >= 4)
ELSEWHERE = "游戏已在另一个标签页中打开"

# What the page knows of its game: started, the save it started from, the save now, the note.
GAME_STATE = """(() => {
  const read = (t) => { try { return JSON.parse(t); } catch (e) { return null; } };
  let now = null;
  try { now = Module.FS.readFile('%s', {encoding: 'utf8'}); } catch (e) {}
  const message = document.getElementById('message');
  const notice = document.getElementById('notice');
  return {
    running: !!(window.Module && Module.calledRun),
    from: window.driftwoodPage && driftwoodPage.startedFrom !== undefined
      ? read(driftwoodPage.startedFrom) : undefined,
    now: read(now),
    message: message && !message.hidden ? document.getElementById('message-text').textContent : '',
    playHere: !!document.getElementById('play-here') && !document.getElementById('play-here').hidden,
    notice: notice && !notice.hidden ? notice.textContent : '',
    controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
  };
})()""" % SAVE


def game_state(browser):
    return browser.evaluate(GAME_STATE) or {}


def money_of(save):
    return ((save or {}).get("floats") or {}).get("money", 0)


def wait_for(browser, what, test, timeout):
    """Polls GAME_STATE until test(state) holds; returns the state."""
    deadline = time.monotonic() + timeout
    state = {}
    while time.monotonic() < deadline:
        state = game_state(browser)
        if browser.exceptions:
            raise Failure(f"uncaught in the page: {browser.exceptions[0]}")
        if test(state):
            return state
        time.sleep(0.25)
    raise Failure(f"{what}: not within {timeout} s", f"page: {json.dumps(state)[:1500]}")


def open_game(browser, url, timeout):
    """Loads url (None: the page as it is) and waits for the game to run on the island; returns
    the page's state."""
    if url:
        browser.call("Page.navigate", session=True, url=url)
    wait_for(browser, f"{url or 'the page'} did not start the game",
             lambda st: st.get("running") and "from" in st, timeout)
    deadline = time.monotonic() + timeout
    while island_share(io.BytesIO(screenshot(browser)))[0] < 0.25:
        if time.monotonic() > deadline:
            raise Failure(f"{url}: the island did not show")
        time.sleep(0.5)
    return game_state(browser)


def earn(browser, taps=3):
    """Taps the tap-for-money button (bottom left) and waits for a save with more money; returns
    that save's money."""
    before = money_of(game_state(browser).get("now"))
    width, height = browser.viewport
    for _ in range(taps):
        tap(browser, width * 0.13, height * 0.91)
    # A periodic save comes at most ten game seconds (and a look) later.
    state = wait_for(browser, "the tapped money was not saved within 15 s",
                     lambda st: money_of(st.get("now")) > before, 15)
    return money_of(state["now"])


def check_budgets(site):
    sizes = {f: (site / f).stat().st_size for f in SITE_FILES}
    brotli = sum((site / (f + ".br")).stat().st_size for f in SITE_FILES)
    for f in SITE_FILES:
        check((site / (f + ".gz")).is_file(), f"no gzip copy of {f}")
    print(f"browser_test: brotli total {brotli} bytes (budget {BROTLI_BUDGET}), wasm "
          f"{sizes['driftwood.wasm']} bytes (budget {WASM_BUDGET})")
    check(brotli <= BROTLI_BUDGET, "the page is over its brotli budget", f"{brotli} bytes")
    check(sizes["driftwood.wasm"] <= WASM_BUDGET, "the wasm is over its budget")
    return sizes


def cold_load(browser, base, timeout):
    """A fresh profile, device scale 1, the start screen's hold skipped: the time from the
    navigation to the first frames of the island (a steerable player), and what the bar
    counted. A first load warms the browser itself up (its GPU process, the software renderer);
    then the page's origin forgets everything (cache, storage, service worker) before each
    timed load. The best of up to five tries counts: the machine may be busy."""
    run_page(browser, f"{base}?quick&frames=4", timeout)
    origin = base.rsplit("/", 1)[0]
    browser.call("Network.enable", session=True)
    tries, phases = [], []
    for _ in range(5 if COLD_LOAD_CHECKED else 3):
        browser.call("Page.navigate", session=True, url="about:blank")
        time.sleep(0.5)
        browser.call("Network.clearBrowserCache", session=True)
        browser.call("Storage.clearDataForOrigin", session=True, origin=origin, storageTypes="all")
        run_page(browser, f"{base}?quick&frames=4", timeout)
        timing = browser.evaluate("""(() => {
          const element = document.getElementById('report');
          const report = JSON.parse(element.textContent);
          const at = (name) => {
            const m = performance.getEntriesByName(name)[0];
            return m ? Math.round(m.startTime) : -1;
          };
          return { ms: +element.getAttribute('data-at'), scene: report.scene,
                   counted: driftwoodShell.progress, compiled: at('driftwood-compiled'),
                   runtime: at('driftwood-runtime'),
                   firstFrame: Math.round(report.first_frame_ms || 0) };
        })()""")
        check(timing["scene"] == "Main", "?quick did not skip the start screen's hold",
              f"scene after 4 frames: {timing['scene']}")
        counted = timing["counted"]
        for key, f in (("script", "driftwood.js"), ("wasm", "driftwood.wasm"),
                       ("data", "driftwood.data")):
            check(counted[key][0] > 0 and counted[key][0] >= counted[key][1] > 0,
                  f"the loading bar did not count {f}", f"counted: {counted}")
        tries.append(timing["ms"] / 1000.0)
        # Where the time went: the program downloaded and compiled, the runtime up (main starts),
        # main's work and the first frame, then the frames up to the island's report.
        phases.append(f"program compiled {timing['compiled']} ms, runtime up {timing['runtime']} "
                      f"ms, first frame {timing['firstFrame']} ms later, report {timing['ms']} ms")
        if tries[-1] <= COLD_LOAD_BUDGET_S:
            break
    seconds = min(tries)
    print(f"browser_test: cold load to a steerable player {seconds:.2f} s (budget "
          f"{COLD_LOAD_BUDGET_S} s; tries {', '.join(f'{t:.2f}' for t in tries)}; best: "
          f"{phases[tries.index(seconds)]})")
    if COLD_LOAD_CHECKED:
        check(seconds <= COLD_LOAD_BUDGET_S, "the cold load is over its budget", f"{seconds:.2f} s")
    else:
        print(f"browser_test: cold load {'within' if seconds <= COLD_LOAD_BUDGET_S else 'OVER'} its "
              "budget (printed, not held: DRIFTWOOD_HOLD_COLD_LOAD=0 or fewer than 4 cores)")
    return {"ms": seconds * 1000}


def first_visit(browser, base, server_log, timeout):
    """A first visit in a profile that forgot the origin: the page loads and its service worker
    takes the page's files. Every byte the server sent for it (the service worker's own checks
    included) is counted against the brotli budget: each file comes once."""
    origin = base.rsplit("/", 1)[0]
    browser.call("Page.navigate", session=True, url="about:blank")
    time.sleep(0.5)
    browser.call("Network.clearBrowserCache", session=True)
    browser.call("Storage.clearDataForOrigin", session=True, origin=origin, storageTypes="all")
    time.sleep(0.5)
    start = server_log.stat().st_size
    run_page(browser, f"{base}?quick&frames=4", timeout)
    wait_for(browser, "the service worker did not take the page's files on a first visit",
             lambda st: st.get("controlled"), timeout)
    time.sleep(1.0)  # the server's last lines
    with open(server_log, "rb") as f:
        f.seek(start)
        lines = f.read().decode(errors="replace").splitlines()
    sent = [line.split() for line in lines if line.startswith("serve_web: sent ")]
    total = sum(int(words[2]) for words in sent)
    files = {}
    for words in sent:
        size, count = files.get(words[-1], (0, 0))
        files[words[-1]] = (size + int(words[2]), count + 1)
    what = ", ".join(f"{name} {size} ({count} requests)"
                     for name, (size, count) in sorted(files.items()))
    print(f"browser_test: a first visit downloads {total} bytes in {len(sent)} requests (budget "
          f"{BROTLI_BUDGET}): {what}")
    check(total <= BROTLI_BUDGET, "a first visit downloads more than the page's budget",
          f"{total} bytes: {what}")
    return total


def native_frame(seconds, viewport):
    """The native build's frame_ms for the same autoplay run at the same size (a window under
    Xvfb when no display is set); None when there is no native build or no way to open a
    window."""
    native = ROOT / "build" / "release" / "app" / "driftwood"
    if not native.is_file():
        return None
    folder = pathlib.Path(tempfile.mkdtemp(prefix="driftwood-native-frame-"))
    try:
        command = [str(native), "--autoplay", "--seed", "3", "--seconds", f"{seconds:g}", "--window",
                   f"{viewport[0]}x{viewport[1]}", "--save-dir", str(folder / "save"),
                   "--report", str(folder / "report.json")]
        if not os.environ.get("DISPLAY"):
            if not shutil.which("xvfb-run"):
                return None
            command = ["xvfb-run", "-a", "-s", "-screen 0 720x1280x24", *command]
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        report = json.loads((folder / "report.json").read_text())
        return report.get("frame_ms")
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def failed_download(browser, site, out, timeout):
    """The page's files without the program (a download that fails while the script and the data
    come): the page shows its reload card naming the file, not a blank page."""
    broken = pathlib.Path(tempfile.mkdtemp(prefix="driftwood-broken-"))
    server = None
    try:
        for f in site.iterdir():
            if f.is_file() and not f.name.startswith("driftwood.wasm"):
                shutil.copyfile(f, broken / f.name)
        server = Server(broken, out / "server.log")
        browser.call("Page.navigate", session=True,
                     url=f"http://127.0.0.1:{server.port}/index.html?quick")
        state = wait_for(browser, "a failed download of the program showed no message",
                         lambda st: st.get("message"), min(timeout, 60))
        check("driftwood.wasm" in browser.evaluate(
                  "document.getElementById('message-detail').textContent")
              and browser.evaluate("!document.getElementById('reload').hidden"),
              "the failed download's card does not name the program or offer a reload",
              f"message: {state['message']!r}")
        browser.call("Page.navigate", session=True, url="about:blank")
    finally:
        if server:
            server.stop()
        shutil.rmtree(broken, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--web", default=str(ROOT / "build" / "web" / "site"),
                    help="the deployable page (tools/web.sh writes it)")
    ap.add_argument("--seconds", type=float, default=12,
                    help="game seconds of the autoplay run (the demo player passes the start "
                    "screen once the island is ready and wins the first level after more than "
                    "a minute, whose view shows the ship at sea instead of the island). Game "
                    "time, not frames: a frame of a slow machine is up to a third of a second")
    ap.add_argument("--viewport", default="360x640",
                    help="the phone's viewport in CSS pixels (software WebGL pays for each pixel)")
    ap.add_argument("--timeout", type=float, default=300, help="seconds allowed for one load")
    ap.add_argument("--screenshot", help="also copy the island's screenshot here")
    ap.add_argument("--docs", help="write the README's phone screenshots into this folder")
    ap.add_argument("--out", help="folder for the screenshots, the reports and the logs "
                    "(default: web-test beside the site folder's build folder)")
    args = ap.parse_args()

    viewport = tuple(int(v) for v in args.viewport.split("x"))
    site = pathlib.Path(args.web)
    if not (site / "index.html").is_file():
        print(f"browser_test: no web build in {site}: run bash tools/web.sh first", file=sys.stderr)
        return 1
    out = pathlib.Path(args.out) if args.out else site.resolve().parent.parent / "web-test"
    out.mkdir(parents=True, exist_ok=True)
    chromium_log = out / "chromium.log"
    chromium_log.write_bytes(b"")
    (out / "server.log").write_bytes(b"")
    profile = tempfile.mkdtemp(prefix="driftwood-browser-")
    server = Server(site, out / "server.log")
    base = f"http://127.0.0.1:{server.port}/index.html"
    browser = None
    reports = {}
    started = time.monotonic()
    try:
        # 1. The budgets and a cold load in a fresh profile.
        check_budgets(site)
        browser = Browser(profile, chromium_log, viewport)
        cold = cold_load(browser, base, args.timeout)
        wait_for(browser, "the service worker did not take the page's files",
                 lambda st: True, 1)
        browser.evaluate("navigator.serviceWorker.ready.then(() => true)")
        first_visit(browser, base, out / "server.log", args.timeout)

        failed_download(browser, site, out, args.timeout)

        # 2. A fixed autoplay run.
        first = run_page(browser, f"{base}?autoplay&seed=3&seconds={args.seconds:g}", args.timeout)
        reports["first"] = first
        shot = out / "web.png"
        shot.write_bytes(screenshot(browser))
        played = first.get("game_seconds") or 0
        check(args.seconds <= played < args.seconds + 0.5,
              "the report's game time is not the time asked for",
              f"game_seconds: {played}, asked {args.seconds}")
        check(first.get("scene") == "Main", "the run did not reach the island (scene Main)",
              f"scene: {first.get('scene')}")
        check(isinstance(first.get("level"), int) and first["level"] >= 0,
              "the report has no level", f"level: {first.get('level')}")
        stack = first.get("stack")
        check(isinstance(stack, list) and all(isinstance(n, int) and n >= 0 for n in stack),
              "the report has no stack", f"stack: {stack}")
        frame_ms = first.get("frame_ms") or {}
        check(0 < frame_ms.get("avg", 0) <= frame_ms.get("p95", 0) * 1.5 + 1,
              "the report has no frame_ms", f"frame_ms: {frame_ms}")
        print(f"browser_test: frame_ms at device scale 1: average {frame_ms['avg']:.2f}, "
              f"95th percentile {frame_ms['p95']:.1f}")
        # The cost of the page (WebAssembly, WebGL in the browser) beside the native build's
        # frame of the same run at the same size.
        native = native_frame(args.seconds, viewport)
        if native and native.get("avg"):
            print(f"browser_test: native frame_ms of the same run at {viewport[0]}x{viewport[1]}: "
                  f"average {native['avg']:.2f}, 95th percentile {native['p95']:.1f}; the page "
                  f"takes {frame_ms['avg'] / native['avg']:.2f} times the native frame")
        else:
            print("browser_test: no native frame to compare (no build/release, or no window)")
        saved = first.get("save_keys", {})
        check(saved.get("HasPlayed") == 1, "the autoplay run did not save HasPlayed",
              f"save_keys: {saved}")
        grass, sand, sea = island_share(shot)
        print(f"browser_test: screenshot {shot}: grass {grass:.0%}, sand {sand:.0%}, sea {sea:.0%}")
        check(grass >= 0.25 and grass + sand + sea >= 0.5,
              "the screenshot does not show the island", f"grass {grass:.1%}, sand {sand:.1%}, "
              f"sea {sea:.1%} (want grass >= 25% and island and sea >= 50%)")
        if args.screenshot:
            shutil.copyfile(shot, args.screenshot)

        # 8 (here, while the save is a plain one). A recording replayed in the page.
        recorded_replay(browser, base, site, out, args.timeout)

        # 3. A shared link's parameter and a bad value; a reload without hiding keeps the money.
        url = f"{base}?fbclid=x&seconds=abc&quick"
        state = open_game(browser, url, args.timeout)
        console = "\n".join(browser.console)
        check("ignoring unknown address parameters: fbclid" in console,
              "the unknown parameter fbclid was not named in the console")
        check("seconds=abc" in state.get("notice", "") and "游戏秒数" in state["notice"],
              "the bad ?seconds= is not named on the page", f"notice: {state.get('notice')!r}")
        money = earn(browser)
        browser.call("Page.reload", session=True)
        state = open_game(browser, url, args.timeout)
        check(money_of(state["from"]) >= money, "a reload lost the money",
              f"saved {money}, started from {money_of(state['from'])}")

        # 4. Two tabs: the second says so and takes over; then that tab is closed and reopened.
        first_tab = browser.session
        second_tab = browser.new_tab()
        browser.call("Page.navigate", session=True, url=f"{base}?quick")
        state = wait_for(browser, "the second tab did not say the game is open elsewhere",
                         lambda st: st.get("message") == ELSEWHERE and st.get("playHere"), 60)
        check(not state["running"], "the second tab started a game beside the first")
        browser.use(first_tab)
        money = earn(browser)
        browser.use(second_tab)
        browser.evaluate("document.getElementById('play-here').click()")
        state = wait_for(browser, "the second tab did not start after its button",
                         lambda st: st.get("running") and "from" in st, args.timeout)
        check(money_of(state["from"]) >= money, "the second tab did not start from the first's save",
              f"first tab saved {money}, second started from {money_of(state['from'])}")
        browser.use(first_tab)
        left = wait_for(browser, "the first tab did not stop", lambda st: st.get("message") == ELSEWHERE, 30)
        time.sleep(SAVE_INTERVAL_S + 2)
        check(game_state(browser)["now"] == left["now"], "the stopped tab still saves")
        browser.close_tab(first_tab)
        browser.use(second_tab)
        open_game(browser, None, args.timeout)  # the island, after the start
        money = earn(browser)
        browser.close_tab(second_tab)
        browser.new_tab()
        state = open_game(browser, f"{base}?quick", args.timeout)
        check(money_of(state["from"]) >= money, "closing the tab lost the money",
              f"saved {money}, started from {money_of(state['from'])}")

        # 5. Offline: the service worker starts the game.
        check(state["controlled"], "the service worker does not control the page")
        server.stop()
        state = open_game(browser, f"{base}?quick&utm_source=x", args.timeout)
        check(state["controlled"], "offline, the page did not come from the service worker")
        server = Server(site, out / "server.log", port=server.port)

        # 6. The browser is killed: at most the last ten seconds are lost.
        money = earn(browser)
        time.sleep(SAVE_INTERVAL_S + 1)
        browser.kill()
        browser.close()
        browser = Browser(profile, chromium_log, viewport)
        second = run_page(browser, f"{base}?seed=4&seconds=25&quick", args.timeout, hide_and_show)
        reports["second"] = second
        check(second.get("level") == first.get("level"), "the level was lost",
              f"level: {second.get('level')}, saved {first.get('level')}")
        check(second.get("capacity") == first.get("capacity"), "the capacity was lost",
              f"capacity: {second.get('capacity')}, saved {first.get('capacity')}")
        check(money_of(browser.evaluate("JSON.parse(driftwoodPage.startedFrom)")) >= money,
              "the browser's kill lost more than ten seconds of play", f"saved {money}")

        # 9. Save codes between the page and the desktop, persistent storage.
        imported_level = save_codes(browser, base, site, out, args.timeout)
        # 10. A damaged save falls back to the newest backup (the imported game's).
        if imported_level is not None:
            damaged_save(browser, base, out, imported_level, args.timeout)

        # 7. Sideways: the hint. At device scale 3: twice the CSS pixels at most.
        browser.set_viewport((viewport[1], viewport[0]))
        time.sleep(0.5)
        shown = browser.evaluate("getComputedStyle(document.getElementById('rotate')).display")
        check(shown == "flex", "a phone held sideways shows no hint", f"#rotate display: {shown}")
        browser.new_tab(viewport, scale=3)
        browser.call("Page.navigate", session=True, url=f"{base}?quick&frames=30")
        # The other tab plays: press this tab's button to take over.
        wait_for(browser, "no play-here button", lambda st: st.get("playHere"), 60)
        browser.evaluate("document.getElementById('play-here').click()")
        wait_for(browser, "the tab did not take the game over", lambda st: st.get("running"), 60)
        run_page(browser, None, args.timeout)
        pixels = browser.evaluate("[canvas.width, canvas.clientWidth, window.devicePixelRatio]")
        check(pixels[0] <= 2 * pixels[1] + 1, "at device scale 3 the canvas has more than twice "
              "the CSS pixels", f"canvas {pixels[0]} px for {pixels[1]} CSS px")
        # 9. In English: ?lang=en turns the page's own texts and the game's to English (and the
        # game keeps the choice, so this comes last).
        browser.new_tab(viewport)
        browser.call("Page.navigate", session=True, url=f"{base}?lang=en&quick&frames=30")
        # The other tab plays: press this tab's button (its text in English) to take over.
        state = wait_for(browser, "the English page offers no play-here button",
                         lambda st: st.get("playHere"), 60)
        check(state.get("message") == "The game is open in another tab",
              "the page's own texts are not in English", f"message: {state.get('message')!r}")
        browser.evaluate("document.getElementById('play-here').click()")
        wait_for(browser, "the English tab did not take the game over",
                 lambda st: st.get("running"), 60)
        english = run_page(browser, None, args.timeout)
        reports["english"] = english
        hint = browser.evaluate("document.querySelector('#rotate div:last-child').textContent")
        check(hint == "Please hold the phone upright", "the page's own texts are not in English",
              f"the sideways hint reads {hint!r}")
        check(english.get("language") == "en", "?lang=en did not reach the game",
              f"language: {english.get('language')!r}")
        if args.docs:
            docs_screenshots(browser, base, pathlib.Path(args.docs), args.timeout)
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
    print(f"browser_test: 1 passed, 0 failed ({time.monotonic() - started:.0f} s): cold load "
          f"{cold['ms'] / 1000:.2f} s; a failed download's card; autoplay {args.seconds:g} game seconds, "
          f"level {first.get('level')}; saves kept over a reload, a closed tab, two tabs and a "
          f"kill; offline start; the landscape hint; a recording replayed in the page; save codes "
          f"between the page and the desktop; a damaged save restored from a backup")
    return 0


SAVE_INTERVAL_S = 10


def reference_tap(browser, x, y):
    """A tap at (x, y) of the game's 720x1280 reference screen (the canvas fills the page)."""
    size = browser.evaluate("[canvas.clientWidth, canvas.clientHeight, "
                            "canvas.getBoundingClientRect().left, canvas.getBoundingClientRect().top]")
    scale = min(size[0] / 720, size[1] / 1280)
    left = size[2] + (size[0] - 720 * scale) / 2
    top = size[3] + (size[1] - 1280 * scale) / 2
    tap(browser, left + x * scale, top + y * scale)
    time.sleep(0.6)


# The settings' save-code row and the code window's "替换", in the reference screen (the
# settings panel is 892 tall on the page, without the more-games, share and recording rows,
# centred; the code window's panel 620).
SETTINGS_BUTTON = (655, 65)
EXPORT_BUTTON = (226, 962)
IMPORT_BUTTON = (494, 962)
CONFIRM_BUTTON = (360, 858)

def save_codes(browser, base, site, out, timeout):
    """A desktop game imported on the page by code (pasted, confirmed; the replaced game kept in
    the save folder's backups/), after which the page asks for persistent storage; then the
    page's game exported and imported on the desktop."""
    native = ROOT / "build" / "release" / "app" / "driftwood"
    if not native.is_file():
        print("browser_test: no native build in build/release: save codes not moved")
        return
    with tempfile.TemporaryDirectory() as folder:
        desk = pathlib.Path(folder) / "desk"
        played = subprocess.run([str(native), "--headless", "--autoplay", "--seconds", "40",
                                 "--save-dir", str(desk)], capture_output=True, text=True)
        check(played.returncode == 0, "the native game did not play", played.stderr[-2000:])
        code_file = pathlib.Path(folder) / "desk.code"
        made = subprocess.run([str(native), "--export-save", str(code_file), "--save-dir",
                               str(desk)], capture_output=True, text=True)
        check(made.returncode == 0, "--export-save failed", made.stderr)
        desk_save = json.loads((desk / "driftwood-save.json").read_text())
        level = desk_save["ints"]["LevelNo"]
        check(level >= 1, "the native game won no level", json.dumps(desk_save)[:500])

        # Desktop to page: "导入存档", the code pasted, "替换".
        open_game(browser, f"{base}?quick", timeout)
        code = code_file.read_text().strip()
        browser.evaluate(f"driftwoodPage.pasteSaveCode = () => {json.dumps(code)}; true")
        for name, at in (("settings", SETTINGS_BUTTON), ("import", IMPORT_BUTTON),
                         ("confirm", CONFIRM_BUTTON)):
            reference_tap(browser, *at)
            (out / f"save-code-{name}.png").write_bytes(screenshot(browser))
        state = wait_for(browser, "the page did not take the desktop's game",
                         lambda st: ((st.get("now") or {}).get("ints") or {}).get("LevelNo") == level,
                         60)
        check(money_of(state["now"]) >= money_of(desk_save) - 0.01,
              "the imported game lost money", f"page {money_of(state['now'])}, desktop "
              f"{money_of(desk_save)}")
        backups = browser.evaluate("Module.FS.readdir('/save/backups')")
        check(any(name.endswith(".json") for name in backups),
              "the replaced game is not a backup on the page", f"backups: {backups}")
        # A won level: the page asks the browser to keep its storage, the settings show it.
        wait_for(browser, "the page did not ask for persistent storage",
                         lambda st: browser.evaluate("driftwoodPage.storageKept !== null"), 30)
        kept = browser.evaluate("driftwoodPage.storageKept")
        print(f"browser_test: persistent storage asked after a won level: granted {kept}")

        # Page to desktop: "导出存档" hands the code over (a download, and here kept for the test),
        # once the reloaded level is up.
        open_game(browser, None, timeout)
        time.sleep(1)
        reference_tap(browser, *SETTINGS_BUTTON)
        reference_tap(browser, *EXPORT_BUTTON)
        (out / "save-code-export.png").write_bytes(screenshot(browser))
        exported = browser.evaluate("driftwoodPage.exportedSaveCode || ''")
        check(exported.startswith("DWSAVE1."), "the page exported no save code", exported[:200])
        page_code = pathlib.Path(folder) / "page.code"
        page_code.write_text(exported + "\n")
        other = pathlib.Path(folder) / "other"
        took = subprocess.run([str(native), "--import-save", str(page_code), "--save-dir",
                               str(other)], capture_output=True, text=True)
        check(took.returncode == 0, "the desktop refused the page's code", took.stderr)
        moved = json.loads((other / "driftwood-save.json").read_text())
        check(moved["ints"].get("LevelNo") == level, "the page's game did not reach the desktop",
              json.dumps(moved)[:500])
    return level


# Overwrites a file of the save folder as IndexedDB keeps it (the page's IDBFS store: one
# record per path, its bytes in `contents`), from a page of the game's site that runs no game.
DAMAGE_SAVED_FILE = """new Promise((resolve, reject) => {
  const opened = indexedDB.open('/save');
  opened.onerror = () => reject(String(opened.error));
  opened.onsuccess = () => {
    const tx = opened.result.transaction('FILE_DATA', 'readwrite');
    const files = tx.objectStore('FILE_DATA');
    const path = %s;
    const read = files.get(path);
    read.onsuccess = () => {
      if (!read.result) return reject('no ' + path + ' in IndexedDB');
      const record = read.result;
      record.contents = new TextEncoder().encode(%s);
      record.timestamp = new Date();
      files.put(record, path);
    };
    tx.oncomplete = () => resolve(true);
    tx.onerror = () => reject(String(tx.error));
  };
})"""


def damaged_save(browser, base, out, level, timeout):
    """The save kept in the browser and its localStorage copy both damaged while no tab plays
    (as a cut-off write would leave them): the next start loads the newest backup of the save
    folder (the game imported just before, at `level`), says so on screen, and plays on from
    it."""
    names = browser.evaluate("Module.FS.readdir('/save/backups')")
    backups = sorted((n for n in names if re.fullmatch(r"driftwood-save\.\d+\.json", n)),
                     key=lambda n: int(n.split(".")[1]))
    check(backups, "the page keeps no backups of its save", f"backups/: {names}")
    newest = backups[-1]
    kept = json.loads(browser.evaluate(
        f"Module.FS.readFile('/save/backups/{newest}', {{encoding: 'utf8'}})"))
    check(kept["ints"].get("LevelNo") == level, "the newest backup is not the imported game",
          f"{newest}: {json.dumps(kept)[:500]}")
    playing = browser.session
    browser.new_tab()
    browser.close_tab(playing)
    # The closed tab's last writes land first; then a page of the site that runs no game.
    time.sleep(2)
    browser.call("Page.navigate", session=True, url=base.replace("index.html", "manifest.webmanifest"))
    wait_for_page = time.monotonic() + 30
    while browser.evaluate("location.pathname") != "/manifest.webmanifest":
        check(time.monotonic() < wait_for_page, "the site's manifest did not open")
        time.sleep(0.25)
    garbage = '{"format": "driftwood-prefs", "seq": 9, "ints": {"LevelNo": '
    browser.evaluate(DAMAGE_SAVED_FILE % (json.dumps("/save/driftwood-save.json"),
                                          json.dumps(garbage)), await_promise=True)
    browser.evaluate(f"localStorage.setItem('driftwood-save', {json.dumps(garbage)}); true")

    report = run_page(browser, f"{base}?quick&frames=60", timeout)
    (out / "damaged-save.png").write_bytes(screenshot(browser))
    repair = report.get("save_repair") or {}
    check(repair.get("restored_from") == newest, "a damaged save did not load the newest backup",
          f"save_repair: {repair}, newest backup {newest}")
    check(repair.get("notice") == "存档已从备份恢复", "the fallback to a backup was not shown",
          f"save_repair: {repair}")
    now = game_state(browser).get("now") or {}
    check((now.get("ints") or {}).get("LevelNo") == kept["ints"].get("LevelNo"),
          "the game after the fallback is not the backup's", f"now: {json.dumps(now)[:500]}")
    open_game(browser, f"{base}?quick", timeout)  # a tab that plays on, as the steps after expect
    print(f"browser_test: a damaged save and its copy fell back to the backup {newest} "
          f"(level {kept['ints'].get('LevelNo')})")


def traces_part_at(a, b):
    """The frame of the first line where two traces differ (None: the same)."""
    lines_a, lines_b = a.splitlines(), b.splitlines()
    for x, y in zip(lines_a, lines_b):
        if x != y:
            return json.loads(x).get("frame")
    if len(lines_a) != len(lines_b):
        longer = lines_a if len(lines_a) > len(lines_b) else lines_b
        return json.loads(longer[min(len(lines_a), len(lines_b))]).get("frame")
    return None


def recorded_replay(browser, base, site, out, timeout):
    """A short autoplay run recorded in the page, fetched from it and replayed with ?replay (the
    same trace), then by the native build where there is one (how far it stays the same)."""
    run_page(browser, f"{base}?autoplay&seed=4&quick&seconds=12&record&trace", timeout)
    recording = browser.evaluate("driftwoodPage.readFile(driftwoodPage.RECORD_FILE)")
    trace = browser.evaluate("driftwoodPage.readFile('/record/trace.jsonl')")
    check(isinstance(recording, str) and recording.startswith('{"format":"driftwood-recording"'),
          "the page wrote no recording", str(recording)[:300])
    check(isinstance(trace, str) and trace.count("\n") > 10, "the page wrote no trace",
          str(trace)[:300])
    check('],"end":' in recording, "the recording has no end record", recording[-300:])
    (out / "web.rec.json").write_text(recording)
    (out / "web-trace.jsonl").write_text(trace)
    served = site / "browser-test.rec.json"
    served.write_text(recording)
    try:
        run_page(browser, f"{base}?replay={served.name}&trace", timeout)
    finally:
        served.unlink()
    replayed = browser.evaluate("driftwoodPage.readFile('/record/trace.jsonl')")
    (out / "web-replay-trace.jsonl").write_text(replayed or "")
    parted = traces_part_at(trace, replayed or "")
    check(parted is None, "the page's replay parted from the recorded trace",
          f"first differing frame {parted}; traces in {out}")
    frames = json.loads("{" + recording.splitlines()[-1][2:])["end"]["frames"]
    print(f"browser_test: a recording of {frames} frames replayed in the page: the same trace "
          f"({trace.count(chr(10))} lines)")
    native = ROOT / "build" / "release" / "app" / "driftwood"
    if not native.is_file():
        print("browser_test: no native build in build/release: the web recording was not "
              "replayed natively")
        return
    with tempfile.TemporaryDirectory(prefix="driftwood-web-replay-") as folder:
        native_trace = pathlib.Path(folder) / "trace.jsonl"
        result = subprocess.run([str(native), "--headless", "--replay", str(out / "web.rec.json"),
                                 "--trace", str(native_trace), "--save-dir", folder],
                                capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            print(f"browser_test: the native build did not replay the web recording: "
                  f"{result.stderr.strip()}")
            return
        text = native_trace.read_text()
    (out / "native-replay-trace.jsonl").write_text(text)
    parted = traces_part_at(trace, text)
    if parted is None:
        print(f"browser_test: the native build replays the web recording to the same trace "
              f"({frames} frames)")
    else:
        print(f"browser_test: the native build's replay of the web recording parts from the "
              f"page's trace at frame {parted} of {frames}")


def docs_screenshots(browser, base, folder, timeout):
    """The README's pictures on a 390x844 phone: playing, a window open, the landscape hint."""
    folder.mkdir(parents=True, exist_ok=True)
    tab = browser.new_tab((390, 844))
    browser.call("Page.navigate", session=True, url=f"{base}?quick&lang=zh")
    if wait_for(browser, "the game did not start or offer to play here",
                lambda st: st.get("playHere") or st.get("running"), 60).get("playHere"):
        browser.evaluate("document.getElementById('play-here').click()")
    open_game(browser, None, timeout)
    # Software WebGL draws a few frames a second here: the loader's hundred frames (the build
    # catalogue, the income) take half a minute.
    time.sleep(40)
    (folder / "web-phone.png").write_bytes(screenshot(browser))
    tap(browser, 390 * 0.91, 844 * 0.116)  # the build catalogue's button, top right
    time.sleep(2)
    (folder / "web-phone-window.png").write_bytes(screenshot(browser))
    browser.set_viewport((844, 390))
    time.sleep(1)
    (folder / "web-phone-landscape.png").write_bytes(screenshot(browser))
    # The same phone in English, with the settings open.
    browser.set_viewport((390, 844))
    browser.call("Page.navigate", session=True, url=f"{base}?quick&lang=en")
    open_game(browser, None, timeout)
    time.sleep(40)
    tap(browser, 390 * 0.91, 844 * 0.044)  # the settings button, top right
    time.sleep(2)
    (folder / "web-phone-en.png").write_bytes(screenshot(browser))
    browser.call("Page.navigate", session=True, url=f"{base}?quick&lang=zh&frames=1")
    browser.close_tab(tab)


if __name__ == "__main__":
    sys.exit(main())
