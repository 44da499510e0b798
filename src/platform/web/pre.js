// Runs inside the module before the game starts (emcc --pre-js): the page's query string as
// the game's command line, the trace kept for tests, the settings folder in IndexedDB, audio
// unlocked on the first touch and silent while the page is hidden, the game's failures shown
// in the page, the screen's safe area, full screen and vibration for the game.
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
  // A start the game refuses says why in the page, not only in the console.
  var fail = Module['swishFail'];
  if (code !== 0 && fail) {
    var said = Module['swishErrors'].join('\n');
    if (code === 4) fail.noWebGl(said);
    else fail.refused(said);
  }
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
  Module['swishErrors'] = [];  // the game's messages, the last few, for the page to show
  Module['printErr'] = function (line) {
    console.warn(line);
    var kept = Module['swishErrors'];
    kept.push(line);
    if (kept.length > 12) kept.shift();
  };
  Module['onAbort'] = function (what) {
    if (Module['swishFail']) Module['swishFail'].stopped(String(what));
  };
  // The first frame is drawn in the animation frame that follows main(); the loading screen
  // goes in that same one, after it.
  Module['postRun'] = (Module['postRun'] || []).concat(function () {
    requestAnimationFrame(function () { if (Module['swishStarted']) Module['swishStarted'](); });
  });
  Module['canvas'] = document.getElementById('canvas');

  // The settings file is read from IndexedDB by its own name: loading the whole folder stops
  // at the first entry it cannot decode, and one bad entry would cost the best score.
  var swishSettingsFile = '/settings/settings.json';
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    FS.mkdir('/settings');
    FS.mount(IDBFS, {}, '/settings');
    addRunDependency('swish-settings');
    var done = function () { removeRunDependency('swish-settings'); };
    var warn = function (e) { console.warn('swish: cannot load settings: ' + e); done(); };
    IDBFS.getDB('/settings', function (err, db) {
      if (err) return warn(err);
      try {
        var get = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME).get(swishSettingsFile);
        get.onsuccess = function () {
          var entry = get.result;
          try {
            if (entry && entry.contents && FS.isFile(entry.mode)) {
              FS.writeFile(swishSettingsFile, new Uint8Array(entry.contents));
              if (entry.timestamp) FS.utime(swishSettingsFile, +entry.timestamp, +entry.timestamp);
            }
          } catch (e) { console.warn('swish: unreadable settings entry: ' + e); }
          done();
        };
        get.onerror = function (e) { e.preventDefault(); warn(get.error); };
      } catch (e) { warn(e); }
    });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) Module['swishSyncStorage']();
  });

  // Browsers start audio suspended until the page is touched; resume every context OpenAL made
  // on the first gesture. A hidden page is silent: every context is suspended while it is, and
  // those that ran are resumed when it shows again (the game itself stays paused until Resume).
  var swishAudioContexts = [];
  Module['swishAudioContexts'] = swishAudioContexts;
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Base = window[name];
    if (!Base) return;
    window[name] = function (options) {
      var ctx = new Base(options);
      swishAudioContexts.push(ctx);
      if (document.hidden) ctx.suspend();
      return ctx;
    };
    window[name].prototype = Base.prototype;
  });
  var swishUnlocked = false;
  var swishUnlock = function () {
    swishUnlocked = true;
    if (!document.hidden) swishAudioContexts.forEach(function (ctx) { if (ctx.state !== 'running') ctx.resume(); });
    ['touchend', 'mousedown', 'keydown'].forEach(function (e) { window.removeEventListener(e, swishUnlock, true); });
  };
  ['touchend', 'mousedown', 'keydown'].forEach(function (e) { window.addEventListener(e, swishUnlock, true); });
  var swishSilenced = [];
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      swishAudioContexts.forEach(function (ctx) {
        if (ctx.state === 'running' && swishSilenced.indexOf(ctx) < 0) swishSilenced.push(ctx);
        if (ctx.state !== 'closed') ctx.suspend();
      });
    } else {
      swishAudioContexts.forEach(function (ctx) {
        if (ctx.state === 'suspended' && (swishUnlocked || swishSilenced.indexOf(ctx) >= 0)) ctx.resume();
      });
      swishSilenced.length = 0;
    }
  });

  // The safe area's insets in CSS pixels [top, right, bottom, left], from an element of the
  // page padded by env(safe-area-inset-*).
  var swishSafe = document.getElementById('safe');
  Module['swishSafeInsets'] = function () {
    if (!swishSafe) return [0, 0, 0, 0];
    var cs = getComputedStyle(swishSafe);
    return [cs.paddingTop, cs.paddingRight, cs.paddingBottom, cs.paddingLeft].map(function (v) { return parseFloat(v) || 0; });
  };
  Module['swishSafeInsetsInto'] = function (p) { HEAPF32.set(Module['swishSafeInsets'](), p >> 2); };

  var swishTouchScreen = (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window;
  // Full screen, the orientation held as it is, where the browser allows; refusals are fine.
  Module['swishEnterFullscreen'] = function () {
    if (!swishTouchScreen || document.fullscreenElement) return;
    var el = document.documentElement;
    var ask = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!ask) return;
    var lock = function () {
      var o = screen.orientation;
      if (o && o.lock) o.lock(o.type.indexOf('portrait') === 0 ? 'portrait' : 'landscape').catch(function () {});
    };
    try {
      var asked = ask.call(el, { navigationUI: 'hide' });
      if (asked && asked.then) asked.then(lock, function () {});
      else lock();
    } catch (e) { /* not allowed here */ }
  };
  Module['swishCanVibrate'] = function () { return typeof navigator.vibrate === 'function'; };
  Module['swishVibrate'] = function (pattern) {
    try { if (typeof navigator.vibrate === 'function') navigator.vibrate(pattern); } catch (e) { /* refused */ }
  };
}
