// The game's side of the page, run inside the game's script before the program starts
// (emcc --pre-js): the command line from the address, the save folder kept in IndexedDB, the
// hooks the program calls (`driftwoodSaved`, `driftwoodReport`) and the pause on page hide.
// Property names are quoted so that a minifying link keeps them.

var driftwoodPage = (function () {
  'use strict';

  var SAVE_DIR = '/save';

  function decode(text) {
    try {
      return decodeURIComponent(text.replace(/\+/g, ' '));
    } catch (e) {
      return text;  // a stray '%': keep the text as typed
    }
  }

  // "?autoplay&seed=3" -> ["--autoplay", "--seed", "3", "--save-dir", "/save"]. A key without a
  // value (or with an empty one) is a flag; keys and values are URI-decoded.
  function argumentsFromQuery(search) {
    var args = [];
    var query = String(search || '').replace(/^\?/, '');
    query.split('&').forEach(function (part) {
      if (!part) return;
      var eq = part.indexOf('=');
      var key = decode(eq < 0 ? part : part.slice(0, eq));
      if (!key) return;
      args.push(key.slice(0, 2) === '--' ? key : '--' + key);
      var value = eq < 0 ? '' : decode(part.slice(eq + 1));
      if (value !== '') args.push(value);
    });
    if (args.indexOf('--save-dir') < 0) args.push('--save-dir', SAVE_DIR);
    return args;
  }

  // One FS.syncfs at a time: a request while one runs queues exactly one more, which then
  // writes everything saved in between. Requests before the saves were read are dropped (the
  // read would overwrite them anyway).
  function makeSaveSync(fs, log) {
    var running = false, again = false, ready = false;
    function start() {
      running = true;
      fs().syncfs(false, function (err) {
        running = false;
        if (err) log('driftwood: saving to the browser failed: ' + err);
        if (again) {
          again = false;
          start();
        }
      });
    }
    function sync() {
      if (!ready) return;
      if (running) again = true;
      else start();
    }
    sync.setReady = function () { ready = true; };
    return sync;
  }

  return { argumentsFromQuery: argumentsFromQuery, makeSaveSync: makeSaveSync, SAVE_DIR: SAVE_DIR };
})();

(function () {
  'use strict';
  if (typeof window === 'undefined' || typeof document === 'undefined') return;  // not a page

  var log = function (text) { console.warn(text); };
  if (!Module['arguments']) Module['arguments'] = driftwoodPage.argumentsFromQuery(location.search);

  var saveSync = driftwoodPage.makeSaveSync(function () { return FS; }, log);
  Module['driftwoodSaved'] = function () { saveSync(); };

  Module['driftwoodReport'] = function (text) {
    var report = document.getElementById('report');
    if (!report) {
      report = document.createElement('pre');
      report.id = 'report';
      report.hidden = true;
      document.body.appendChild(report);
    }
    report.textContent = String(text);
    report.setAttribute('data-done', '1');
  };

  // Before main: the save folder comes back from IndexedDB.
  var preRun = Module['preRun'] || [];
  if (typeof preRun === 'function') preRun = [preRun];
  preRun.push(function () {
    if (typeof IDBFS === 'undefined') {
      log('driftwood: built without IDBFS (-lidbfs.js): saves last until the page closes');
      FS.mkdir(driftwoodPage.SAVE_DIR);
      return;
    }
    FS.mkdir(driftwoodPage.SAVE_DIR);
    FS.mount(IDBFS, {}, driftwoodPage.SAVE_DIR);
    addRunDependency('driftwood-saves');
    FS.syncfs(true, function (err) {
      if (err) log('driftwood: cannot read the saves kept in the browser: ' + err);
      saveSync.setReady();
      removeRunDependency('driftwood-saves');
    });
  });
  Module['preRun'] = preRun;

  // Pause (the program saves) when the page is hidden; resume when it is shown.
  var running = false, paused = false;
  var chainedInit = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    running = true;
    if (chainedInit) chainedInit();
  };
  var chainedExit = Module['onExit'];
  Module['onExit'] = function (status) {
    running = false;
    saveSync();
    if (chainedExit) chainedExit(status);
  };
  var chainedAbort = Module['onAbort'];
  Module['onAbort'] = function (what) {
    running = false;
    if (chainedAbort) chainedAbort(what);
  };
  function call(name) {
    var f = Module['_' + name];
    if (!running || typeof f !== 'function') return;
    try {
      f();
    } catch (e) {
      if (e !== 'unwind') log('driftwood: ' + name + ' failed: ' + e);
    }
  }
  function hidden() {
    if (!paused) {
      paused = true;
      call('driftwood_pause');
    }
    saveSync();
  }
  function shown() {
    if (!paused) return;
    paused = false;
    call('driftwood_resume');
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
    else shown();
  });
  window.addEventListener('pagehide', hidden);
  window.addEventListener('pageshow', function () {
    if (document.visibilityState !== 'hidden') shown();
  });
})();
