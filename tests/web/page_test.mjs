// The page's contract with the program (the driftwood-page script of web/shell.html) run under
// node against a small stand-in of the browser and of the game script's file system: options
// from the address, the save folder read before main, coalesced saves, the report element,
// pause and resume on page hide.
//   node --test tests/web/page_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const shell = readFileSync(new URL('../../web/shell.html', import.meta.url), 'utf8');
const source = /<script id="driftwood-page">([\s\S]*?)<\/script>/.exec(shell)[1];

// A page with a #report element, document/window listeners and emscripten's globals.
function makePage(search = '', module = {}) {
  const listeners = {};
  const on = (target) => (type, f) => (listeners[`${target}:${type}`] ||= []).push(f);
  const elements = { report: { id: 'report', hidden: true, textContent: '', attrs: {},
    setAttribute(k, v) { this.attrs[k] = v; } } };
  const fs = {
    calls: [], pending: [],
    mkdir(p) { this.calls.push(['mkdir', p]); },
    filesystems: { IDBFS: { name: 'IDBFS' } },
    files: {},
    readdir() { return ['.', '..', ...Object.keys(this.files)]; },
    readFile(p) { return this.files[p.replace('/save/', '')]; },
    mount(type, opts, p) { this.calls.push(['mount', type.name, p]); },
    syncfs(populate, done) { this.calls.push(['syncfs', populate]); this.pending.push(done); },
    finish(err = null) { this.pending.shift()(err); },
  };
  const deps = [];
  const document = {
    visibilityState: 'visible',
    getElementById: (id) => elements[id] || null,
    addEventListener: on('document'),
  };
  Object.assign(module, {  // what the game script adds to Module
    FS: fs,
    addRunDependency: (d) => deps.push(['add', d]),
    removeRunDependency: (d) => deps.push(['remove', d]),
  });
  const context = {
    Module: module, location: { search }, document, addEventListener: on('window'),
    console: { warn: () => {}, log: () => {} }, performance: { now: () => 1234 },
  };
  context.window = context;
  vm.createContext(context);
  vm.runInContext(source, context);
  const fire = (key) => (listeners[key] || []).forEach((f) => f({}));
  const start = () => {  // emscripten: preRun, the dependency settles, the runtime is up
    module.preRun.forEach((f) => f());
    fs.finish();
    module.onRuntimeInitialized();
  };
  const hide = () => { document.visibilityState = 'hidden'; fire('document:visibilitychange'); };
  const show = () => { document.visibilityState = 'visible'; fire('document:visibilitychange'); };
  return { module, fs, deps, elements, fire, start, hide, show, context };
}

test('?record and ?replay: the recording script names the files, a replay saves apart', () => {
  const recording = /<script id="driftwood-recording">([\s\S]*?)<\/script>/.exec(shell)[1];
  const withScript = (search) => {
    const page = makePage(search);
    vm.runInContext(recording, page.context);
    return page;
  };
  assert.deepEqual([...withScript('?record&trace').module.arguments],
                   ['--save-dir', '/save', '--record', '/record/driftwood.rec.json',
                    '--trace', '/record/trace.jsonl']);
  const replay = withScript('?replay=runs/bug.rec.json');
  assert.deepEqual([...replay.module.arguments],
                   ['--save-dir', '/replay-save', '--replay', '/record/replay.rec.json']);
  let fetched = null;
  replay.context.fetch = (url) => {
    fetched = url;
    return new Promise(() => {});
  };
  replay.module.preRun.forEach((f) => f());
  assert.equal(fetched, 'runs/bug.rec.json');
  assert.deepEqual(replay.deps.at(-1), ['add', 'driftwood-replay'], 'main waits for the file');
});

test('the address becomes the command line; unknown parameters and bad values are left out', () => {
  const cases = [
    ['', ['--save-dir', '/save'], [], []],
    ['?autoplay&seed=3&seconds=60',
     ['--autoplay', '--seed', '3', '--seconds', '60', '--save-dir', '/save'], [], []],
    // A shared link's tracking parameter, file options the page has no use for.
    ['?fbclid=IwAR0x&frames=120&save-dir=/elsewhere&input=a.json',
     ['--frames', '120', '--save-dir', '/save'], ['fbclid', 'save-dir', 'input'], []],
    // A bad value is left out; a later good one of the same option counts.
    ['?seconds=abc&frames=-1&seed=4294967296&seed=7',
     ['--seed', '7', '--save-dir', '/save'], [], ['seconds', 'frames', 'seed']],
    ['?--verbose&autoplay=&=3&seconds=1.5', ['--verbose', '--autoplay', '--seconds', '1.5', '--save-dir', '/save'], [], []],
    ['?frames=5&seconds=5', ['--frames', '5', '--save-dir', '/save'], [], ['seconds']],
    // The page's own: not passed to the game.
    ['?quick&scale=3', ['--save-dir', '/save'], [], []],
    ['?scale=4&bad=%E0%A4%A', ['--save-dir', '/save'], ['bad'], ['scale']],
    // Recordings: the page's recording script adds the files; --until goes to the game.
    ['?replay=bug.rec.json&until=30&record&trace', ['--until', '30', '--save-dir', '/save'], [], []],
    ['?replay=../secret.json&until=x', ['--save-dir', '/save'], [], ['replay', 'until']],
    // The interface language goes to the game (the page's own texts follow it too).
    ['?lang=en-GB&quick', ['--lang', 'en-GB', '--save-dir', '/save'], [], []],
    ['?lang=1', ['--save-dir', '/save'], [], ['lang']],
  ];
  for (const [search, args, ignored, problems] of cases) {
    const page = makePage(search);
    const query = page.context.driftwoodPage.readQuery(search);
    assert.deepEqual([...page.module.arguments], args, search);
    assert.deepEqual([...query.ignored], ignored, search);
    assert.deepEqual(Array.from(query.problems, (p) => p.name), problems, search);
  }
  const bad = makePage().context.driftwoodPage.readQuery('?seconds=abc').problems[0];
  assert.equal(bad.value, 'abc');
  assert.match(bad.accepts, /游戏秒数/);
  assert.deepEqual({ ...makePage().context.driftwoodPage.readQuery('?quick&scale=1.5').page },
                   { quick: true, scale: 1.5 });
  // Options the embedding page set itself win over the address.
  assert.deepEqual(makePage('?autoplay', { arguments: ['--frames', '1'] }).module.arguments,
                   ['--frames', '1']);
});

test('of the IndexedDB save and its localStorage mirror the one with the greater seq wins', () => {
  const { newerSave } = makePage().context.driftwoodPage;
  const save = (seq) => JSON.stringify({ format: 'driftwood-prefs', version: 1, seq, ints: {} });
  const old = '{"format": "driftwood-prefs", "version": 1, "ints": {}}';  // before seq: 0
  const cases = [
    [save(4), save(5), save(5)],
    [save(5), save(4), save(5)],
    [save(5), save(5), save(5)],
    [null, save(1), save(1)],
    [save(1), null, save(1)],
    [old, save(1), save(1)],
    [save(2), '{"cut', save(2)],
    [null, 'not a save', null],
  ];
  for (const [stored, mirrored, expected] of cases)
    assert.equal(newerSave(stored, mirrored), expected, `${stored} / ${mirrored}`);
});

test('the saves are read from IndexedDB before main, under a run dependency', () => {
  const page = makePage('', { preRun: () => {} });  // a preRun of the page's own is kept
  assert.equal(page.module.preRun.length, 2);
  page.module.preRun[1]();
  assert.deepEqual(page.fs.calls, [['mkdir', '/save'], ['mount', 'IDBFS', '/save'], ['syncfs', true]]);
  assert.deepEqual(page.deps, [['add', 'driftwood-saves']]);
  page.module.driftwoodSaved();  // before the read finished: nothing to write yet
  assert.equal(page.fs.calls.length, 3);
  page.fs.finish(new Error('blocked'));  // a failed read still lets the game start
  assert.deepEqual(page.deps, [['add', 'driftwood-saves'], ['remove', 'driftwood-saves']]);

  const again = makePage();  // a read that found a save shows what it found
  again.fs.files['driftwood-save.json'] = '{"ints": {"HasPlayed": 1}}';
  again.start();
  assert.deepEqual({ ...again.context.driftwoodPage.restored },
                   { 'driftwood-save.json': '{"ints": {"HasPlayed": 1}}' });
});

test('saves are written back one sync at a time, overlapping ones coalesced', () => {
  const page = makePage();
  page.start();
  const writes = () => page.fs.calls.filter(([c, populate]) => c === 'syncfs' && !populate).length;
  assert.equal(page.context.driftwoodPage.saving(), false);
  page.module.driftwoodSaved();
  assert.equal(writes(), 1);
  assert.equal(page.context.driftwoodPage.saving(), true);
  page.module.driftwoodSaved();
  page.module.driftwoodSaved();
  page.module.driftwoodSaved();
  assert.equal(writes(), 1, 'no second sync while one runs');
  page.fs.finish();
  assert.equal(writes(), 2, 'one more sync for the saves made meanwhile');
  page.fs.finish(new Error('quota'));  // a failed write is logged, the next save tries again
  assert.equal(writes(), 2);
  assert.equal(page.context.driftwoodPage.saving(), false);
  page.module.driftwoodSaved();
  assert.equal(writes(), 3);
});

test('the report goes into the hidden #report element', () => {
  const page = makePage();
  page.module.driftwoodReport('{"frames": 3}');
  const report = page.elements.report;
  assert.equal(report.textContent, '{"frames": 3}');
  assert.equal(report.attrs['data-done'], '1');
  assert.equal(report.hidden, true);
});

test('hiding the page pauses the game and syncs; showing it resumes', () => {
  const page = makePage();
  const calls = [];
  page.module._driftwood_pause = () => calls.push('pause');
  page.module._driftwood_resume = () => calls.push('resume');
  page.hide();  // still loading: nothing runs yet
  page.show();
  assert.deepEqual(calls, []);
  page.start();
  const writes = () => page.fs.calls.filter(([c, populate]) => c === 'syncfs' && !populate).length;
  page.hide();
  page.fire('window:pagehide');  // hidden and pagehide both come: one pause
  assert.deepEqual(calls, ['pause']);
  assert.ok(writes() >= 1);
  page.show();
  page.show();
  assert.deepEqual(calls, ['pause', 'resume']);
  page.module.onExit(0);  // after the program quit nothing is called into it
  page.hide();
  assert.deepEqual(calls, ['pause', 'resume']);
});

test('a tab that hands the game over waits for its last write and writes nothing after', () => {
  const pending = [];
  const fs = { syncfs: (populate, done) => pending.push(done) };
  const sync = makePage().context.driftwoodPage.makeSaveSync(() => fs, () => {});
  sync.setReady();
  sync();
  let done = false;
  sync.stop(() => { done = true; });  // asks for one more write of what was saved meanwhile
  assert.equal(pending.length, 1);
  pending.shift()(null);
  assert.equal(pending.length, 1, 'the write asked for by the stop');
  assert.equal(done, false);
  pending.shift()(null);
  assert.equal(done, true);
  sync();
  assert.equal(pending.length, 0, 'nothing is written after the stop');
  let idle = false;
  makePage().context.driftwoodPage.makeSaveSync(() => fs, () => {}).stop(() => { idle = true; });
  assert.equal(idle, true, 'with nothing being written the stop is done at once');
});
