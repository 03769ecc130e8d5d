// The page that hosts the viewer: it fetches the report's archive from its own folder into the
// viewer's in-memory file system, starts the viewer (tarnholm.js) and waits for it to end, and
// then shows that the report has ended. Around the running report it keeps the browser's keys
// apart from the report's, offers a full-screen button, and on touch screens a bar with the
// keys that only a keyboard has.
//
//   index.html                 the sample report, data.vsk
//   index.html?report=NAME.vsk another archive of the same folder, as the desktop viewer's
//                              REPORT argument
//   index.html?tour            the report shows itself, as the desktop viewer's --tour;
//   index.html?tour=SECONDS    --tour=SECONDS (both go with ?report=)
'use strict';

(function () {
  var SECTION_MUSIC = 3; // resources/report_contents.h
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');
  var touchBar = document.getElementById('touch-bar');
  var fullscreenButton = document.getElementById('fullscreen-button');
  var statusLine = document.getElementById('status');
  var errorLines = []; // the viewer's standard error
  var running = false; // main is running

  // The archive the query names, a plain .vsk file name of this folder; null for none, and
  // the name itself when it is not one (the viewer refuses it as it refuses a bad REPORT).
  function reportFromQuery() {
    var report = new URLSearchParams(location.search).get('report');
    if (report === null || report === '') return null;
    return report;
  }

  // The viewer's --tour argument the query asks for, or null: "?tour" is the tour with its own
  // page time, "?tour=SECONDS" sets it (the viewer refuses a value it cannot read).
  function tourFromQuery() {
    var seconds = new URLSearchParams(location.search).get('tour');
    if (seconds === null) return null;
    return seconds === '' ? '--tour' : '--tour=' + seconds;
  }

  function isArchiveName(name) {
    return /^[^/\\?#%:]+\.vsk$/i.test(name) && name.charAt(0) !== '.';
  }

  // The archive's bytes, or null when the folder has none of that name.
  function fetchArchive(name) {
    if (!isArchiveName(name)) return Promise.resolve(null);
    return fetch(encodeURIComponent(name), { cache: 'no-cache' }).then(function (response) {
      return response.ok ? response.arrayBuffer() : null;
    }).catch(function () {
      return null;
    });
  }

  // --- The running report --------------------------------------------------------------

  // Keys the browser keeps while the report runs: full screen, reload, its developer tools
  // and every shortcut with a modifier (Alt+Enter included). In full screen the first Escape
  // is the browser's too: it leaves full screen, and the report goes on.
  function isBrowserKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return true;
    if (event.key === 'F5' || event.key === 'F11' || event.key === 'F12') return true;
    return event.key === 'Escape' && !!document.fullscreenElement;
  }

  // Runs before the viewer's own key handlers (SDL's, on the window), which take every key
  // they see from the browser; the browser's keys never reach them. A browser that hands the
  // page the Escape meant to leave full screen (headless ones do) has it done here, so the
  // first Escape leaves full screen in every browser.
  function filterKeys(event) {
    if (!running || !isBrowserKey(event)) return;
    event.stopImmediatePropagation();
    if (event.type === 'keydown' && event.key === 'Escape' && document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
  }

  // The songs' sound goes through a WebAudio context of the page's, made on the user's first
  // gesture (the Run click at the latest), which browsers let play; it runs at the rate the
  // songs are mixed at, 44100 Hz, so SDL hands them on unresampled. SDL's WebAudio output
  // takes the context it finds.
  function makeSoundContext() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.Module) return;
    var sdl = Module['SDL2'] = Module['SDL2'] || {};
    if (!sdl.audioContext) {
      try {
        sdl.audioContext = new Context({ sampleRate: 44100 });
      } catch (error) {
        sdl.audioContext = new Context();
      }
    }
    if (sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }

  function isTouchScreen() {
    return navigator.maxTouchPoints > 0 ||
           (window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches);
  }

  function sectionOnShow() {
    var query = Module['__Z25main_loop_current_sectionv'];
    return query ? query() : -1;
  }

  // The song buttons show while the music page does.
  function followSection() {
    if (!running) return;
    var music = sectionOnShow() === SECTION_MUSIC;
    touchBar.querySelectorAll('.song').forEach(function (button) {
      button.hidden = !music;
    });
    requestAnimationFrame(followSection);
  }

  function startTouchBar() {
    if (!isTouchScreen()) return;
    document.body.classList.add('touch');
    touchBar.hidden = false;
    touchBar.addEventListener('click', function (event) {
      var key = event.target.getAttribute && event.target.getAttribute('data-key');
      if (key && running) Module['_page_queue_key'](+key);
    });
    followSection();
  }

  // Each dialog box as large as the page comfortably holds, never smaller than drawn.
  function scaleDialogs() {
    document.querySelectorAll('.dialog').forEach(function (box) {
      var width = box.offsetWidth, height = box.offsetHeight;
      if (!width || !height) return;
      var fit = Math.min(window.innerWidth * 0.92 / width, window.innerHeight * 0.92 / height);
      box.style.transform = 'scale(' + Math.max(1, Math.min(2, fit)) + ')';
    });
  }

  // --- The end ---------------------------------------------------------------------------

  // The viewer has ended (status, or the error that stopped it): the page says so; its
  // button loads the page again, since the viewer's state belongs to the page.
  function showEnded(status, error) {
    running = false;
    stage.hidden = true;
    statusLine.hidden = true;
    document.getElementById('dialogs').textContent = '';
    var detail = document.getElementById('ended-detail');
    var text = error ? String(error) : status !== 0 ? errorLines.join('\n') : '';
    detail.textContent = text;
    detail.hidden = text === '';
    document.getElementById('ended').hidden = false;
    document.getElementById('restart').focus();
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    document.title = 'The report has ended';
  }

  // Calls main with the arguments, through Asyncify: the promise settles when main returns.
  function runMain(args) {
    var argv = Module['_malloc'](4 * (args.length + 1));
    args.forEach(function (arg, i) {
      Module['setValue'](argv + 4 * i, Module['allocateUTF8'](arg), 'i32');
    });
    Module['setValue'](argv + 4 * args.length, 0, 'i32');
    running = true;
    statusLine.hidden = true;
    startTouchBar();
    fullscreenButton.hidden = false;
    var result;
    try {
      result = Module['ccall']('main', 'number', ['number', 'number'], [args.length, argv],
                               { async: true });
    } catch (error) {
      result = Promise.reject(error);
    }
    Promise.resolve(result).then(function (status) {
      showEnded(status, null);
    }, function (error) {
      showEnded(1, error);
    });
  }

  // --- Start -----------------------------------------------------------------------------

  function start(report, bytes) {
    var archive = report === null ? 'data.vsk' : report;
    window.Module = {
      canvas: canvas,
      noInitialRun: true,
      print: function (line) {
        console.log(line);
      },
      printErr: function (line) {
        errorLines.push(line);
        console.warn(line);
      },
      preRun: [function () {
        if (bytes) Module['FS'].writeFile('/' + archive, new Uint8Array(bytes));
      }],
      onRuntimeInitialized: function () {
        var args = ['tarnholm'];
        var tour = tourFromQuery();
        if (tour !== null) args.push(tour);
        if (report !== null) args.push(report);
        runMain(args);
      },
      onAbort: function (what) {
        showEnded(1, 'The viewer stopped: ' + what);
      },
    };
    var script = document.createElement('script');
    script.src = 'tarnholm.js';
    script.onerror = function () {
      showEnded(1, 'tarnholm.js could not be loaded');
    };
    document.body.appendChild(script);
  }

  window.addEventListener('pointerdown', makeSoundContext, true);
  window.addEventListener('keydown', makeSoundContext, true);
  window.addEventListener('keydown', filterKeys, true);
  window.addEventListener('keyup', filterKeys, true);
  window.addEventListener('resize', scaleDialogs);
  new MutationObserver(scaleDialogs).observe(document.getElementById('dialogs'),
                                             { childList: true, subtree: true, attributes: true,
                                               attributeFilter: ['hidden'] });
  canvas.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });
  fullscreenButton.addEventListener('click', function () {
    document.documentElement.requestFullscreen().catch(function () {});
  });
  document.getElementById('restart').addEventListener('click', function () {
    location.reload();
  });

  var report = reportFromQuery();
  fetchArchive(report === null ? 'data.vsk' : report).then(function (bytes) {
    start(report, bytes);
  });
})();
