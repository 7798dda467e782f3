#!/usr/bin/env python3
"""Authors the input scripts of tests/app/island_walk_test.cpp by walking the real game.

Each walk is a plan of actions (read the tutorial, go to a point, wait, press a button). A "go"
is split into straight legs along the world axes; after each leg the generator runs the game up
to the stop and reads `player_position` from the report, and adds a short correction leg while
the player stands more than a few centimetres from where it should. The runs are deterministic,
so the scripts written out keep landing on the same pads as long as the island stays as it is.

    python3 tests/app/scripts/make_island_walks.py build/release/app/driftwood

writes tests/app/scripts/island_walk_*.json.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SPEED = 4.36        # metres per second at full stick (measured)
SETTLE = 0.35       # seconds stopped between legs: the character turns back to face north
TOLERANCE = 0.12    # metres off the aimed coordinate that still count as there
CREEP = 0.02        # stick deflection that turns the character without walking it
TURN = 0.4          # seconds of turning on the spot before a leg


# The save a walk starts from (None: a fresh one); the test writes the same file.
SAVES = {
    "helper": {"format": "driftwood-prefs", "version": 1, "seq": 1,
               "ints": {"HasPlayed": 1, "LevelNo": 1, "Tutorial": 1}},
}


class Walker:
    def __init__(self, binary, save=None):
        self.binary = binary
        self.steps = [{"t": 0, "pointer": False}]
        self.t = 0.0
        self.dir = tempfile.mkdtemp(prefix="island-walk-")
        self.save = save

    def run(self, seconds):
        script = os.path.join(self.dir, "s.json")
        with open(script, "w") as f:
            json.dump(self.steps, f)
        report = os.path.join(self.dir, "r.json")
        save = os.path.join(self.dir, "save")
        subprocess.run(f"rm -rf {save}", shell=True, check=False)
        if self.save:
            os.makedirs(save)
            with open(os.path.join(save, "driftwood-save.json"), "w") as f:
                json.dump(self.save, f)
        subprocess.run(f"{self.binary} --headless --seconds {seconds:.3f} "
                       f"--input {script} --report {report} --save-dir {save} > /dev/null 2>&1",
                       shell=True, check=False)
        with open(report) as f:
            return json.load(f)

    def position(self):
        p = self.run(self.t)["player_position"]
        return p[0], p[2]

    def hold(self, x, y):
        last = self.steps[-1]
        if "joystick" in last and last["t"] == round(self.t, 3):
            self.steps.pop()  # a held step replaced at the same moment
        self.steps.append({"t": round(self.t, 3), "pointer": True, "joystick": [x, y]})

    def stop(self):
        self.hold(0, 0)

    def leg(self, axis, target):
        """Walks along one world axis (0 = x east, 1 = z north) until the coordinate is reached."""
        for _ in range(12):  # a tree in the way stops a leg until it is felled
            p = self.position()
            here = p[axis]
            print(f"    t={self.t:.2f} at {p[0]:.2f}, {p[1]:.2f}: axis {axis} to {target}",
                  file=sys.stderr)
            gap = target - here
            if abs(gap) <= TOLERANCE:
                return
            s = 1.0 if gap > 0 else -1.0
            # Short corrections walk at a slower stick so they do not overshoot.
            amount = 1.0 if abs(gap) > 1.0 else 0.5
            # Turn on the spot first: a stick barely off centre turns the character at full
            # rate but walks it at a crawl.
            self.hold(s * CREEP if axis == 0 else 0, s * CREEP if axis == 1 else 0)
            self.t += TURN
            self.hold(s * amount if axis == 0 else 0, s * amount if axis == 1 else 0)
            self.t += abs(gap) / (SPEED * amount)
            self.stop()
            self.t += SETTLE
        raise RuntimeError(f"cannot reach {target} on axis {axis}")

    def go(self, x, z, first="x"):
        order = [(0, x), (1, z)] if first == "x" else [(1, z), (0, x)]
        for axis, target in order:
            self.leg(axis, target)
        print(f"  at {self.position()} (aimed {x}, {z}) t={self.t:.2f}", file=sys.stderr)

    def wait(self, seconds):
        self.t += seconds

    def press(self, path):
        self.steps.append({"t": round(self.t, 3), "press": path})
        self.t += 0.1

    def tap(self, x, y):
        self.steps.append({"t": round(self.t, 3), "tap": [x, y]})
        self.t += 0.1

    def read_tutorial(self):
        # Main is up at about 5.03 s and its loader covers it for 2.5 s; the panel waits for its
        # five pages
        self.t = 7.8
        for _ in range(5):
            self.press("HUD/TutorialPanel/TipsButton")
        self.t = 9.5
        self.stop()

    def end(self, seconds):
        self.t += seconds
        return self.steps, self.t


def debarker_walk(w):
    """Logs from a pickup and the pile, the debarker bought and fed, its bark-less logs taken,
    the stack thrown away."""
    w.read_tutorial()
    w.go(0, 3.5, first="z")         # onto the row of the first pickups
    w.go(-5, 4)                     # pickup 5 on the way, then the log pile
    w.wait(6)                       # the pile hands its logs over until the stack is full
    w.go(-5, 3)
    w.go(6, 3)                      # the debarker's purchase point: pay, then feed it
    w.wait(5)
    w.go(3.2, 3.0)
    w.go(3.2, 5.2, first="z")       # the bark-less log giver beside the machine
    w.wait(7)
    w.go(3.2, -3.5, first="z")
    w.go(-4, -3.5)                  # the trash point
    return w.end(5)


def market_walk(w):
    """Logs from the pile sold at the market hall, then the stack thrown away."""
    w.read_tutorial()
    w.go(0, 3.5, first="z")
    w.go(-5, 4)
    w.wait(6)
    w.go(-6.5, 4)
    w.go(-6.5, -4.6, first="z")
    w.go(-9, -4.6)                  # the market hall's door zone opens the panel
    w.wait(1)
    w.press("HUD/MarketPanel/SellButton")
    w.wait(1)
    w.go(-6.5, -4.6)
    w.go(-6.5, -3.5, first="z")
    w.go(-4, -3.5)                  # the trash point
    return w.end(5)


def chop_walk(w):
    """Two trees felled on the way (their logs are credited, no item is carried), the debarker
    paid and fed with those logs, its bark-less logs taken."""
    w.read_tutorial()
    w.go(0, 12, first="z")          # straight into the tree north of the landing spot
    w.go(8, 12)                     # and into the next one to the east
    w.go(8, 3, first="z")
    w.go(6, 3)                      # the debarker's purchase point
    w.wait(4)
    w.go(3.2, 3.0)
    w.go(3.2, 5.2, first="z")       # the bark-less log giver
    return w.end(4)


def helper_walk(w):
    """Level 2: logs from the pile pay for the debarker and then hire the log helper; the player
    then stands at the market hall's door while the helper keeps the debarker fed."""
    w.t = 7.8
    w.stop()
    w.go(-5, 0, first="z")
    w.go(-5, 4, first="z")          # the log pile: its nine logs
    w.wait(6)
    w.go(-5, 3)
    w.go(6, 3)                      # the debarker's purchase point (8 logs)
    w.wait(2)
    w.go(-5, 3)
    w.go(-5, 4, first="z")          # the pile again, refilled
    w.wait(8)
    w.go(-8.6, 4)
    w.go(-8.6, 7.5, first="z")      # the log helper's hire point (9 logs)
    w.wait(2)
    w.go(-6.5, 7.5)
    w.go(-6.5, -4.6, first="z")
    w.go(-9, -4.6)                  # the market hall's door: the player stands still here
    return w.end(60)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/app/driftwood"
    binary = os.path.abspath(binary)
    walks = {"debarker": debarker_walk, "market": market_walk, "chop": chop_walk,
             "helper": helper_walk}
    only = sys.argv[2:] or list(walks)
    for name in only:
        print(name, file=sys.stderr)
        steps, seconds = walks[name](Walker(binary, SAVES.get(name)))
        out = os.path.join(HERE, f"island_walk_{name}.json")
        with open(out, "w") as f:
            f.write("[\n" + ",\n".join("  " + json.dumps(s) for s in steps) + "\n]\n")
        print(f"  wrote {out}: {len(steps)} steps, run it for {seconds:.0f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
