// The page that hosts the viewer: it fetches the report's archive from its own folder into the
// viewer's in-memory file system, starts the viewer (tarnholm.js) and waits for it to end, and
// then shows that the report has ended. Around the running report it keeps the browser's keys
// apart from the report's, offers a full-screen button, and on touch screens a bar with the
// keys that only a keyboard has. A report archive of the reader's own, chosen with the
// Configuration dialog's Open report button, dropped on the page or handed over by the
// system (an installed page opening a .vsk file), is read in the browser and shown instead;
// service-worker.js keeps the page and its report for use without the network.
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
  var notice = document.getElementById('notice');
  var reportFile = document.getElementById('report-file');
  var errorLines = []; // the viewer's standard error
  var running = false; // main is running
  var archive = 'data.vsk'; // the file the viewer opens after Run, in its file system's root
  var reportName = 'data.vsk'; // the name the Configuration dialog shows
  var pendingFile = null; // a report opened before the Configuration dialog showed
  var configurationSeen = false; // the Configuration dialog has shown

  // Reports larger than this are refused before they are read: the whole archive is held in
  // the browser's memory, which is the reader's.
  var REPORT_LIMIT = 256 * 1024 * 1024;
  var REPORT_LIMIT_TEXT = '256 MB';
  // The tab's opened report, kept over a reload (the viewer runs once per page): the page it
  // belongs to and its record's key in sessionStorage, its name and bytes in IndexedDB.
  var KEPT_NAME = 'tarnholm-opened-report';
  var KEPT_DATABASE = 'tarnholm';
  var KEPT_STORE = 'reports';
  var KEPT_TIME = 'time'; // the store's index of its records by their time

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
    var fetchedHere = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
    return fetch(encodeURIComponent(name), { cache: 'no-cache' }).then(function (response) {
      if (!response.ok) return null;
      keepOffline(encodeURIComponent(name), fetchedHere);
      return response.arrayBuffer();
    }).catch(function () {
      return null;
    });
  }

  // --- Offline ---------------------------------------------------------------------------

  // The service worker keeps the page's files, and the report as the page's fetch passes
  // through it; on the first visit the worker starts after that fetch, so it is asked to fetch
  // the report itself. When both are kept, the page's element says so (data-offline="ready").
  var worker = null;
  function startServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    worker = navigator.serviceWorker.register('service-worker.js').then(function () {
      return navigator.serviceWorker.ready;
    }).catch(function () {
      return null;
    });
  }

  // Asks the worker to keep the report at url; fetchedHere: the page's fetch of it went
  // through the worker, which kept the answer then.
  function keepOffline(url, fetchedHere) {
    if (!worker) return;
    worker.then(function (registration) {
      if (!registration || !registration.active) return;
      var channel = new MessageChannel();
      channel.port1.onmessage = function (event) {
        if (event.data && event.data.kept) document.documentElement.dataset.offline = 'ready';
      };
      registration.active.postMessage({ keep: url, fetchedHere: fetchedHere }, [channel.port2]);
    });
  }

  // --- A report of the reader's ----------------------------------------------------------

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = text === '';
  }

  function megabytes(bytes) {
    return (bytes / (1024 * 1024)).toFixed(bytes < 10 * 1024 * 1024 ? 1 : 0) + ' MB';
  }

  // The Configuration dialog's form while it waits for Run, else null.
  function configurationForm() {
    var layer = document.querySelector('#dialogs > .dialog-layer:first-child');
    var form = layer && !layer.hidden && layer.querySelector('form.dialog');
    var title = form && form.querySelector('.dialog-title');
    return title && title.textContent === 'Configuration' ? form : null;
  }

  // The report's name and the Open report button, under the Configuration dialog's controls.
  function decorateConfiguration() {
    var form = configurationForm();
    if (!form || form.querySelector('.report-bar')) return;
    configurationSeen = true;
    var bar = document.createElement('div');
    bar.className = 'report-bar';
    var label = document.createElement('span');
    label.className = 'report-name';
    label.textContent = reportName;
    label.title = reportName;
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'dialog-button report-open';
    button.textContent = 'Open report\u2026';
    // Enter and Space are the button's own, not the dialog's Enter (which is Run).
    button.addEventListener('keydown', function (event) {
      if (event.key === 'Enter' || event.key === ' ') event.stopPropagation();
    });
    button.addEventListener('click', chooseReport);
    bar.appendChild(label);
    bar.appendChild(button);
    form.appendChild(bar);
    if (pendingFile) {
      var file = pendingFile;
      pendingFile = null;
      loadIntoViewer(file);
    }
  }

  function chooseReport() {
    reportFile.value = '';
    reportFile.click();
  }

  function showReportName(name) {
    reportName = name;
    var label = document.querySelector('.report-bar .report-name');
    if (label) {
      label.textContent = name;
      label.title = name;
    }
  }

  // Opens the store of kept reports and runs use(store) in one transaction; resolves to what
  // use's request gave.
  function withKeptStore(mode, use) {
    return new Promise(function (resolve, reject) {
      if (!window.indexedDB) {
        reject(new Error('no IndexedDB'));
        return;
      }
      // Version 2 indexes the records by time: old ones are found without reading them.
      var opening = indexedDB.open(KEPT_DATABASE, 2);
      opening.onupgradeneeded = function (event) {
        var store = event.oldVersion < 1 ? opening.result.createObjectStore(KEPT_STORE)
                                         : opening.transaction.objectStore(KEPT_STORE);
        store.createIndex(KEPT_TIME, 'time');
      };
      opening.onerror = function () {
        reject(opening.error);
      };
      opening.onsuccess = function () {
        var database = opening.result;
        var transaction = database.transaction(KEPT_STORE, mode);
        var request = use(transaction.objectStore(KEPT_STORE));
        transaction.oncomplete = function () {
          database.close();
          resolve(request.result);
        };
        transaction.onerror = transaction.onabort = function () {
          database.close();
          reject(transaction.error);
        };
      };
    });
  }

  // The page's address without its fragment: a kept report belongs to the page it was
  // opened on, so going to another ?report= shows that one.
  function pageAddress() {
    return location.pathname + location.search;
  }

  // What this tab keeps: {page, key}, the page and the key of its record; null for nothing.
  function keptEntry() {
    try {
      var entry = JSON.parse(sessionStorage.getItem(KEPT_NAME) || 'null');
      return entry && typeof entry.key === 'string' ? entry : null;
    } catch (error) {
      return null;
    }
  }

  // Keeps the report for this tab's next load of this page. Each tab has its own record;
  // records a day old go (a tab closed long ago needs none).
  function keepForReload(name, bytes) {
    var entry = keptEntry();
    var key = entry ? entry.key : 'opened-' + Date.now() + '-' + Math.random().toString(36).slice(2);
    return withKeptStore('readwrite', function (store) {
      return store.put({ name: name, bytes: bytes, time: Date.now() }, key);
    }).then(function () {
      sessionStorage.setItem(KEPT_NAME, JSON.stringify({ page: pageAddress(), key: key }));
    });
  }

  // Drops the records a day old, but keep's, by the index's keys alone: a record's bytes
  // are read only by the tab it is for.
  function dropOldRecords(keep) {
    var old = IDBKeyRange.upperBound(Date.now() - 24 * 60 * 60 * 1000);
    withKeptStore('readwrite', function (store) {
      var walk = store.index(KEPT_TIME).openKeyCursor(old);
      walk.onsuccess = function () {
        var cursor = walk.result;
        if (!cursor) return;
        if (cursor.primaryKey !== keep) store.delete(cursor.primaryKey);
        cursor.continue();
      };
      return walk;
    }).catch(function () {});
  }

  // The report this tab opened on this page before it was loaded again: {name, bytes}, or
  // null. Another page, or a new tab, starts with its own report.
  function keptReport() {
    var entry = keptEntry();
    dropOldRecords(entry && entry.key);
    if (!entry || entry.page !== pageAddress()) return Promise.resolve(null);
    return withKeptStore('readonly', function (store) {
      return store.get(entry.key);
    }).then(function (kept) {
      return kept && kept.bytes ? kept : null;
    }).catch(function () {
      return null;
    });
  }

  // The file's bytes become the archive the viewer opens after Run; the dialog takes no input
  // until they are there.
  function loadIntoViewer(file) {
    var dialogs = document.getElementById('dialogs');
    dialogs.inert = true;
    file.arrayBuffer().then(function (bytes) {
      Module['FS'].writeFile('/' + archive, new Uint8Array(bytes));
      showReportName(file.name);
      keepForReload(file.name, bytes).catch(function () {});
    }, function () {
      showNotice(file.name + ' could not be read.');
    }).then(function () {
      dialogs.inert = false;
    });
  }

  // The viewer runs once per page: a report opened while it runs, or after it has ended,
  // is kept and shown by the page loaded again.
  function loadIntoNewPage(file) {
    file.arrayBuffer().then(function (bytes) {
      return keepForReload(file.name, bytes);
    }).then(function () {
      location.reload();
    }, function () {
      showNotice(file.name + ' could not be kept for the page to open it.');
    });
  }

  // A report the reader opened: refused with a line when it is too large, before it is read.
  function openReport(file) {
    if (!file) return;
    if (file.size > REPORT_LIMIT) {
      showNotice(file.name + ' is ' + megabytes(file.size) + ': the page opens reports of up to ' +
                 REPORT_LIMIT_TEXT + '.');
      return;
    }
    showNotice('');
    if (configurationForm()) {
      loadIntoViewer(file);
    } else if (!configurationSeen && document.getElementById('ended').hidden) {
      pendingFile = file; // still loading: the Configuration dialog takes it when it shows
    } else {
      loadIntoNewPage(file);
    }
  }

  function carriesFiles(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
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
    var query = Module['_page_current_section'];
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
        if (bytes && isArchiveName(archive)) {
          Module['FS'].writeFile('/' + archive, new Uint8Array(bytes));
        }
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
  new MutationObserver(function () {
    decorateConfiguration();
    // A line about a report goes with the dialog: the report runs over the whole page.
    if (configurationSeen && !configurationForm()) showNotice('');
    scaleDialogs();
  }).observe(document.getElementById('dialogs'), { childList: true, subtree: true,
                                                   attributes: true, attributeFilter: ['hidden'] });
  canvas.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });
  fullscreenButton.addEventListener('click', function () {
    document.documentElement.requestFullscreen().catch(function () {});
  });
  document.getElementById('restart').addEventListener('click', function () {
    location.reload();
  });
  document.getElementById('open-another').addEventListener('click', chooseReport);
  reportFile.addEventListener('change', function () {
    openReport(reportFile.files[0]);
  });
  // A file dropped anywhere on the page; the browser would otherwise leave the page for it.
  window.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    openReport(event.dataTransfer.files[0]);
  });
  // An installed page that the system asks to open a .vsk file (the manifest's file_handlers).
  if ('launchQueue' in window) {
    window.launchQueue.setConsumer(function (launch) {
      if (launch.files && launch.files.length) launch.files[0].getFile().then(openReport);
    });
  }

  startServiceWorker();
  var report = reportFromQuery();
  archive = report === null ? 'data.vsk' : report;
  keptReport().then(function (kept) {
    if (kept) {
      reportName = kept.name;
      start(report, kept.bytes);
      return;
    }
    reportName = archive;
    fetchArchive(archive).then(function (bytes) {
      start(report, bytes);
    });
  });
})();
