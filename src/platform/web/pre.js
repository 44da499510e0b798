// Runs inside the module before the game starts (emcc --pre-js): the page's query string as
// the game's command line, the trace kept for tests, the settings folder in IndexedDB, audio
// unlocked on the first touch.
var swishInBrowser = typeof window === 'object' && typeof document === 'object';

// The settings store lives in IndexedDB; one write-back at a time, the last one repeated when
// more arrive meanwhile.
var swishStorage = { busy: false, again: false };
Module['swishStorageSaves'] = 0;  // write-backs finished, for tests that reload the page
Module['swishSyncStorage'] = function () {
  if (!swishInBrowser) return;
  if (swishStorage.busy) { swishStorage.again = true; return; }
  swishStorage.busy = true;
  FS.syncfs(false, function (err) {
    if (err) console.warn('swish: cannot save settings: ' + err);
    swishStorage.busy = false;
    if (!err) Module['swishStorageSaves']++;
    if (swishStorage.again) { swishStorage.again = false; Module['swishSyncStorage'](); }
  });
};

Module['swishFinished'] = function (code) {
  Module['swishExitCode'] = code;
  if (swishInBrowser) window.dispatchEvent(new CustomEvent('swish-finished', { detail: code }));
  else if (typeof process === 'object') process.exitCode = code;
};

// Under Node the settings folder is an empty one in memory, as on a first visit to the page.
if (!swishInBrowser) {
  Module['preRun'] = (Module['preRun'] || []).concat(function () { FS.mkdir('/settings'); });
}

if (swishInBrowser) {
  // Options the page may pass, each mapped onto the command line the native game takes. Only
  // these, and only values of these forms: nothing here can name a file or run a command.
  var swishQueryOptions = {
    autoplay: function (v) { return v === '1' ? ['--autoplay'] : /^(0(\.\d+)?|1(\.0+)?)$/.test(v) ? ['--autoplay=' + v] : null; },
    seed: function (v) { return /^\d{1,19}$/.test(v) ? ['--seed', v] : null; },
    trace: function (v) { return v === '1' ? ['--trace', '-'] : null; },
    headless: function (v) { return v === '1' ? ['--headless'] : null; },
    seconds: function (v) { return /^\d+(\.\d+)?$/.test(v) ? ['--seconds', v] : null; },
    frames: function (v) { return /^\d+$/.test(v) ? ['--frames', v] : null; },
    dt: function (v) { return /^\d+(\.\d+)?$/.test(v) ? ['--dt', v] : null; },
    renderScale: function (v) { return /^(0\.\d+|1(\.0+)?)$/.test(v) ? ['--render-scale', v] : null; },
    scene: function (v) { return /^[A-Za-z][A-Za-z0-9_-]{0,31}$/.test(v) ? ['--scene', v] : null; },
  };
  var swishArgs = [];
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    var make = Object.prototype.hasOwnProperty.call(swishQueryOptions, key) ? swishQueryOptions[key] : null;
    var args = make ? make(value) : null;
    if (!args) { console.warn('swish: ignoring page option ' + key + '=' + value); return; }
    swishArgs = swishArgs.concat(args);
  });
  swishArgs.push('--settings', '/settings/settings.json');
  swishArgs.push('--assets', '/assets');
  Module['arguments'] = swishArgs;

  // Where an object is on the page, in CSS pixels from the top-left corner (null when hidden).
  Module['swishLocate'] = function (name) {
    var p = ccall('swish_locate', 'number', ['string'], [name]) >> 2;
    if (!HEAPF32[p]) return null;
    var ratio = window.devicePixelRatio || 1;
    return { x: HEAPF32[p + 1] / ratio, y: (Module['canvas'].height - HEAPF32[p + 2]) / ratio };
  };

  Module['swishTrace'] = [];
  Module['print'] = function (line) {
    Module['swishTrace'].push(line);
  };
  Module['printErr'] = function (line) { console.warn(line); };
  Module['canvas'] = document.getElementById('canvas');

  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    FS.mkdir('/settings');
    FS.mount(IDBFS, {}, '/settings');
    addRunDependency('swish-settings');
    FS.syncfs(true, function (err) {
      if (err) console.warn('swish: cannot load settings: ' + err);
      removeRunDependency('swish-settings');
    });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) Module['swishSyncStorage']();
  });

  // Browsers start audio suspended until the page is touched; resume every context OpenAL made
  // on the first gesture.
  var swishAudioContexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Base = window[name];
    if (!Base) return;
    window[name] = function (options) {
      var ctx = new Base(options);
      swishAudioContexts.push(ctx);
      return ctx;
    };
    window[name].prototype = Base.prototype;
  });
  var swishUnlock = function () {
    swishAudioContexts.forEach(function (ctx) { if (ctx.state !== 'running') ctx.resume(); });
    ['touchend', 'mousedown', 'keydown'].forEach(function (e) { window.removeEventListener(e, swishUnlock, true); });
  };
  ['touchend', 'mousedown', 'keydown'].forEach(function (e) { window.addEventListener(e, swishUnlock, true); });
}
