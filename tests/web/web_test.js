// The viewer's web page in headless Chromium, one scenario per run:
//
//   node web_test.js SCENARIO --site DIR --expect E2E_EXPECT [--shots DIR]
//
//   walk        the Configuration dialog's fields, Run in a window, then every section walked
//               with the keyboard, each canvas capture compared with the frame composed from
//               the archive; song 1 from the start, songs 2, 3 and 1 on the music page; the
//               pointer on the menu and the band; Escape ends with the page that says so
//   touch       a touch screen: the bar under the canvas, taps on the menu and the band,
//               swipes on the gallery, the song buttons on the music page, End
//   fullscreen  Fullscreen asks the browser for full screen on the Run click; the first
//               Escape leaves full screen and the report goes on; the next one ends it
//   dialogs     the About box over the Configuration dialog (Escape leaves it open, Enter
//               closes it), Quit ends with the page that says so
//   tour        ?tour=3: the report turns its pages by itself; the reader's key takes over and
//               nothing moves by itself after it
//   archives    a folder without data.vsk (the report runs on black), ?report=NAME.vsk,
//               a missing ?report archive (the refusal), a damaged archive (the error box)
//   opening     reports of the reader's: a crafted archive through the Open report button
//               and another from the ended page (kept for Show it again, not for another
//               page), one dropped on the page, each compared with the frames composed from
//               it; a dropped file that is not an archive (the error box); one over the size
//               limit (a line, and nothing else)
//   offline     after a first load, DevTools' network emulation off: a reload shows the
//               report from the service worker; back online, a new page version replaces it
//
// Two more, for scripts/bench and for a look at where the page's time goes, are no tests:
//   bench       the frame's work and the frames a second on report page 1
//   profile     a sampling profile of report page 1 (--seconds N, --top N)
//
// Every scenario fails on an error in the page's console. Exit status 0 when it passes.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Session, log, sleep, until } = require('./session');

const KEY_ESCAPE = 27;
const SECTION_MUSIC = 3;
// Frame pixels inside the menu's buttons and the content band's halves.
const MENU = { report: [650, 18], pictures: [650, 42], credits: [650, 65], music: [650, 88] };
const BAND_RIGHT = [600, 350];
const BAND_LEFT = [200, 350];

function options() {
  const args = process.argv.slice(2);
  const found = { scenario: args[0] };
  for (let i = 1; i < args.length; i += 2) found[args[i].replace(/^--/, '')] = args[i + 1];
  assert.ok(found.site && found.expect, 'usage: web_test.js SCENARIO --site DIR --expect E2E_EXPECT');
  return found;
}

// The Configuration dialog as the template makes it, after its WM_INITDIALOG.
async function checkConfiguration(session) {
  const dialog = await session.dialog('Configuration');
  const byId = (id) => dialog.controls.find((c) => c.id === id);
  const byText = (text) => dialog.controls.find((c) => c.text === text);
  assert.equal(dialog.controls.length, 15);
  assert.deepEqual(byId(1), { id: 1, kind: 'default-button', text: 'Run', enabled: true });
  assert.equal(byId(2).text, 'Quit');
  assert.equal(byId(3).text, 'About');
  assert.equal(byId(1004).kind, 'check');
  assert.equal(byId(1004).text, 'Fullscreen');
  assert.equal(byId(1004).checked, 1);
  assert.equal(byId(1011).kind, 'check3');
  assert.equal(byId(1011).enabled, false);
  const lists = {
    1000: ['Direct Sound', 'Windows Multimedia WaveOut', 'No sound'],
    1001: ['Default'],
    1002: ['Autodetect', 'Standard Blend Mode Mixer', 'Pentium Optimized MMX Mixer',
           'PPro/P2 Optimized MMX Mixer'],
    1003: ['44100 Hz', '22050 Hz', '11025 Hz', '8000 Hz'],
  };
  for (const [id, items] of Object.entries(lists)) {
    assert.deepEqual(byId(+id).items, items, `list ${id}`);
    assert.equal(byId(+id).selected, 0, `list ${id}`);
    assert.equal(byId(+id).enabled, false, `list ${id}`);
  }
  assert.equal(byText('Video options').enabled, true);
  assert.equal(byText('Sound options').enabled, false);
  for (const label of ['Output driver', 'Sound device', 'Mixing driver', 'Frequency']) {
    assert.equal(byText(label).enabled, false, label);
  }
  const focused = await session.evaluate(() => document.activeElement.textContent);
  assert.equal(focused, 'Run', 'the focus starts on Run');
}

// Unchecks Fullscreen and clicks Run; waits for the instructions and song 1 from its start.
async function runWindowed(session) {
  await session.click(1004);
  assert.equal((await session.dialog('Configuration')).controls.find((c) => c.id === 1004).checked, 0);
  await session.click(1);
  await session.waitFrame('start', ['--band', 'instructions.tga', '--lit', 'none'],
                          { timeout: 60000 });
  assert.equal(await session.dialogsOpen(), 0, 'the dialog is gone');
}

async function walk(session, opts) {
  await session.open(opts.site);
  await checkConfiguration(session);
  await runWindowed(session);
  // SDL's renderer draws the frame through WebGL (on SwiftShader here, as for readers without
  // a graphics card), not through its 2D-canvas window surface.
  const present = await session.evaluate(() => {
    const canvas = document.getElementById('canvas');
    if (canvas.getContext('webgl2')) return 'WebGL 2';
    return canvas.getContext('webgl') ? 'WebGL' : '2D canvas';
  });
  log(`the frame reaches the canvas through ${present}`);
  assert.match(present, /^WebGL/);
  await session.waitSong(0, 1, { quietBefore: true });
  await session.keep('web-instructions');

  // The report: any key leaves the instructions for page 1; pages wrap both ways.
  await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
  await session.keep('web-report');
  await session.step('ArrowLeft', ['--band', 'page11.tga', '--lit', '0']);
  await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
  for (const page of ['02', '03', '04', '05', '06', '07', '08', '09', '10', '11', '01']) {
    await session.step('ArrowRight', ['--band', `page${page}.tga`, '--lit', '0']);
  }
  await session.step('ArrowUp', ['--band', 'page01.tga', '--lit', '0']);

  // The gallery, across the wrap and forwards through pictures of every size class.
  await session.step('ArrowDown', ['--picture', '1.jpg', '--lit', '1']);
  await session.step('ArrowLeft', ['--picture', '38.jpg', '--lit', '1']);
  await session.step('ArrowRight', ['--picture', '1.jpg', '--lit', '1']);
  for (let picture = 2; picture <= 12; ++picture) {
    await session.step('ArrowRight', ['--picture', `${picture}.jpg`, '--lit', '1']);
    if (picture === 11) await session.keep('web-gallery');
  }

  // F1 and back to the same picture.
  await session.step('F1', ['--band', 'instructions.tga', '--lit', 'none']);
  await session.step('Enter', ['--picture', '12.jpg', '--lit', '1']);
  await session.step('ArrowDown', ['--band', 'credits.tga', '--lit', '2']);

  // The music page: 2, Tab and 1 switch the songs; Tab makes the flares pulse fast.
  await session.step('ArrowDown', ['--band', 'music.tga', '--lit', '3']);
  let from = await session.soundBytes();
  await session.step('2', ['--band', 'music.tga', '--lit', '3']);
  await session.waitSong(from, 2);
  from = await session.soundBytes();
  await session.step('Tab', ['--band', 'music.tga', '--lit', '3', '--pulse', 'fast']);
  await session.waitSong(from, 3);
  from = await session.soundBytes();
  await session.step('1', ['--band', 'music.tga', '--lit', '3']);
  await session.waitSong(from, 1);

  // The pointer: a click on a menu button goes to its section, a click in the band's right
  // or left half turns forward or back.
  await session.clickFrame(...MENU.report);
  await session.waitFrame('click on Report', ['--band', 'page01.tga', '--lit', '0']);
  await session.clickFrame(...BAND_RIGHT);
  await session.waitFrame('click in the right half', ['--band', 'page02.tga', '--lit', '0']);
  await session.clickFrame(...BAND_LEFT);
  await session.waitFrame('click in the left half', ['--band', 'page01.tga', '--lit', '0']);
  await session.clickFrame(...MENU.music);
  await session.waitFrame('click on Music', ['--band', 'music.tga', '--lit', '3']);
  assert.equal(await session.section(), SECTION_MUSIC);

  await session.key('Escape');
  assert.equal(await session.waitEnded(), '', 'the page says the report has ended, nothing more');
  await session.keep('web-ended');
  session.checkConsole();
}

async function touch(session, opts) {
  // The bar under the canvas takes 3rem (48 pixels): the canvas keeps 800 x 600.
  await session.open(opts.site, '', { touch: true, height: 648 });
  await checkConfiguration(session);
  await runWindowed(session);
  const bar = () => session.evaluate(() => {
    const shown = (el) => !el.hidden && getComputedStyle(el).display !== 'none';
    return [...document.querySelectorAll('#touch-bar button')].filter(shown).map((b) => b.textContent);
  });
  assert.deepEqual(await bar(), ['Help', 'End'], 'the bar without the song buttons');
  const keys = { Help: 112, 'Song 1': 49, 'Song 2': 50, End: 27 };
  const tapBar = (label) => session.page.tap(`#touch-bar button[data-key="${keys[label]}"]`);

  await session.touch(...BAND_RIGHT, ...BAND_RIGHT);
  await session.waitFrame('tap in the band', ['--band', 'page01.tga', '--lit', '0']);
  await session.touch(...MENU.pictures, ...MENU.pictures);
  await session.waitFrame('tap on Pictures', ['--picture', '1.jpg', '--lit', '1']);
  await session.touch(700, 350, 300, 360);
  await session.waitFrame('swipe towards the left', ['--picture', '2.jpg', '--lit', '1']);
  await session.touch(300, 350, 700, 340);
  await session.waitFrame('swipe towards the right', ['--picture', '1.jpg', '--lit', '1']);
  await session.touch(400, 200, 420, 500);
  await sleep(500);
  await session.waitFrame('a drag downwards does nothing', ['--picture', '1.jpg', '--lit', '1']);

  await tapBar('Help');
  await session.waitFrame('Help', ['--band', 'instructions.tga', '--lit', 'none']);
  await session.touch(...MENU.music, ...MENU.music);
  await session.waitFrame('tap on Music', ['--band', 'music.tga', '--lit', '3']);
  await until(2000, async () => (await bar()).length === 4, 'no song buttons on the music page');
  assert.deepEqual(await bar(), ['Help', 'Song 1', 'Song 2', 'End']);
  const from = await session.soundBytes();
  await tapBar('Song 2');
  await session.waitSong(from, 2);
  await session.touch(...MENU.credits, ...MENU.credits);
  await session.waitFrame('tap on Credits', ['--band', 'credits.tga', '--lit', '2']);
  await until(2000, async () => (await bar()).length === 2, 'song buttons off the music page');
  await tapBar('End');
  assert.equal(await session.waitEnded(), '');
  session.checkConsole();
}

async function fullscreen(session, opts) {
  await session.open(opts.site);
  await session.dialog('Configuration');
  await session.click(1); // Run, Fullscreen checked
  await until(5000, () => session.evaluate(() => !!document.fullscreenElement),
              'no full screen after Run');
  await session.waitFrame('start in full screen', ['--band', 'instructions.tga', '--lit', 'none'],
                          { timeout: 60000 });
  await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
  await session.key('Escape');
  await until(5000, () => session.evaluate(() => !document.fullscreenElement),
              'the first Escape did not leave full screen');
  await sleep(500);
  assert.equal(await session.evaluate(() => document.getElementById('ended').hidden), true,
               'the first Escape ended the report');
  await session.step('ArrowRight', ['--band', 'page02.tga', '--lit', '0']);
  await session.key('Escape');
  assert.equal(await session.waitEnded(), '');
  session.checkConsole();
}

async function dialogs(session, opts) {
  await session.open(opts.site);
  await session.dialog('Configuration');
  await session.click(3);
  const about = await session.dialog('About');
  assert.equal(about.layers, 2, 'the About box over the Configuration dialog');
  assert.deepEqual(about.controls.map((c) => [c.kind, c.text]), [
    ['default-button', 'This report rocks!'],
    ['static-center', 'Tarnholm 2001 Zaridudoduv'],
    ['static-center', 'Find the secret music...'],
  ]);
  assert.equal(await session.evaluate(() => document.querySelector('#dialogs').firstChild.inert),
               true, 'the Configuration dialog is inert under the About box');
  await session.key('Escape');
  await sleep(300);
  assert.equal((await session.dialog('About')).layers, 2, 'Escape leaves the About box open');
  await session.key('Enter');
  await until(3000, async () => (await session.dialogsOpen()) === 1, 'Enter did not close About');
  assert.equal((await session.dialog('Configuration')).layers, 1);
  assert.equal(await session.evaluate(() => document.activeElement.textContent), 'About',
               'the focus goes back to About');
  await session.click(2); // Quit
  assert.equal(await session.waitEnded(), '');
  assert.equal(await session.evaluate(() => document.title), 'The report has ended');
  // The page's button loads the page again, with the Configuration dialog.
  await session.page.click('#restart');
  await session.dialog('Configuration');
  session.checkConsole();
}

// Adds up, in window.__webglMs, the time the page spends inside WebGL's calls: the present
// (the frame's upload and its draw).
function timeWebGL() {
  window.__webglMs = 0;
  for (const kind of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!kind) continue;
    for (const name of Object.getOwnPropertyNames(kind.prototype)) {
      const call = Object.getOwnPropertyDescriptor(kind.prototype, name).value;
      if (typeof call !== 'function' || name === 'constructor') continue;
      kind.prototype[name] = function (...args) {
        const start = performance.now();
        try {
          return call.apply(this, args);
        } finally {
          window.__webglMs += performance.now() - start;
        }
      };
    }
  }
}

// The frame's work in the page, for scripts/bench: on report page 1 (three flares pulsing),
// each frame's time from its wake-up to its wait after the present, less the time in WebGL's
// calls (the present), over `frames` frames, and how many frames a second the page shows.
// Prints "FRAME <mean microseconds without the present> <per second> <mean with it>".
async function bench(session, opts) {
  await session.open(opts.site, '', { beforeLoad: timeWebGL });
  await session.dialog('Configuration');
  await runWindowed(session);
  await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
  const frames = Number(opts.frames || 3000);
  const timed = await session.evaluate((count) => new Promise((resolve) => {
    const work = [];
    const withPresent = [];
    const starts = [];
    let began = null;
    let webglBefore = 0;
    Module.frameTimer = {
      workStarts(now) {
        began = now;
        webglBefore = window.__webglMs;
        starts.push(now);
      },
      workDone(now) {
        if (began === null) return;
        withPresent.push(now - began);
        work.push(now - began - (window.__webglMs - webglBefore));
        began = null;
        if (work.length < count) return;
        delete Module.frameTimer;
        resolve({ work, withPresent, seconds: (starts[starts.length - 1] - starts[0]) / 1000,
                  intervals: starts.length - 1 });
      },
    };
  }), frames);
  // The page's clock ticks in steps of about 0.1 ms, with jitter: the mean over the frames
  // still measures a shorter time well, where a median would only say "0 or 0.1 ms".
  const sorted = timed.work.slice().sort((a, b) => a - b);
  const meanUs = sorted.reduce((sum, ms) => sum + ms, 0) / sorted.length * 1000;
  const presentUs = timed.withPresent.reduce((sum, ms) => sum + ms, 0) / sorted.length * 1000;
  const perSecond = timed.intervals / timed.seconds;
  console.log(`FRAME ${meanUs.toFixed(0)} ${perSecond.toFixed(1)} ${presentUs.toFixed(0)}`);
  log(`${frames} frames: mean work ${meanUs.toFixed(0)} us, 90th percentile ` +
      `${(sorted[Math.floor(sorted.length * 0.9)] * 1000).toFixed(0)} us, longest ` +
      `${(sorted[sorted.length - 1] * 1000).toFixed(0)} us; ${perSecond.toFixed(1)} frames a second`);
  await session.key('Escape');
  assert.equal(await session.waitEnded(), '');
  session.checkConsole();
}

async function tour(session, opts) {
  await session.open(opts.site, '?tour=3');
  await session.dialog('Configuration');
  await runWindowed(session);
  // The instructions for 3 s, then page 1 for 3 s, then page 2.
  await session.waitFrame('the tour on page 1', ['--band', 'page01.tga', '--lit', '0'],
                          { timeout: 20000 });
  await session.waitFrame('the tour on page 2', ['--band', 'page02.tga', '--lit', '0'],
                          { timeout: 20000 });
  await session.step('ArrowRight', ['--band', 'page03.tga', '--lit', '0']);
  await sleep(7000); // more than two of the tour's page times
  await session.waitFrame('still page 3', ['--band', 'page03.tga', '--lit', '0'], { timeout: 1000 });
  log('the reader took over on page 3, and it stayed');
  await session.key('Escape');
  assert.equal(await session.waitEnded(), '');
  session.checkConsole();
}

// The names of the viewer's WebAssembly functions, from the web build's symbol map (beside the
// site: build/web/web/tarnholm.symbols, "index:name" with imports first), by function index.
function wasmNames(site) {
  const file = path.join(site, '..', 'web', 'tarnholm.symbols');
  const names = new Map();
  if (!fs.existsSync(file)) return names;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf(':');
    if (at > 0) {
      names.set(Number(line.slice(0, at)),
                line.slice(at + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
    }
  }
  return names;
}

// A sampling profile of the page on report page 1 (Chromium's profiler through the DevTools
// protocol) over `seconds` (default 10): prints the functions with the most samples of their
// own, WebAssembly functions by their C++ names, and keeps the whole profile as
// tarnholm.cpuprofile in the shots folder (or the working folder), for DevTools' Performance
// panel. For the next person who asks where the page's time goes; not a test.
async function profile(session, opts) {
  await session.open(opts.site);
  await session.dialog('Configuration');
  await runWindowed(session);
  await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
  const cdp = await session.page.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await sleep(Number(opts.seconds || 10) * 1000);
  const { profile: taken } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const folder = opts.shots || process.cwd();
  fs.mkdirSync(folder, { recursive: true });
  const kept = path.join(folder, 'tarnholm.cpuprofile');
  fs.writeFileSync(kept, JSON.stringify(taken));
  const names = wasmNames(opts.site);
  const own = new Map();
  const counts = new Map();
  for (const id of taken.samples) counts.set(id, (counts.get(id) || 0) + 1);
  for (const node of taken.nodes) {
    const frame = node.callFrame;
    let name = frame.functionName || '(anonymous)';
    const wasm = /^\$?(?:wasm-function\[|func)(\d+)\]?$/.exec(name);
    if (wasm && names.has(Number(wasm[1]))) name = names.get(Number(wasm[1]));
    const where = frame.url ? ` ${path.basename(frame.url)}` : '';
    const key = `${name.length > 100 ? name.slice(0, 97) + '...' : name}${where}`;
    own.set(key, (own.get(key) || 0) + (counts.get(node.id) || 0));
  }
  const total = taken.samples.length;
  const rows = [...own.entries()].sort((a, b) => b[1] - a[1]).slice(0, Number(opts.top || 30));
  console.log(`PROFILE ${total} samples over ${((taken.endTime - taken.startTime) / 1e6).toFixed(1)} s`);
  for (const [key, samples] of rows) {
    console.log(`PROFILE ${(100 * samples / total).toFixed(1).padStart(5)} %  ${key}`);
  }
  log(`the whole profile: ${kept}`);
  await session.key('Escape');
  assert.equal(await session.waitEnded(), '');
}

// A copy of the site in a new folder, with the files named in `archives` (name: bytes or
// null for none) in place of data.vsk.
function siteWith(opts, archives) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnholm-site-'));
  for (const name of fs.readdirSync(opts.site)) {
    if (name !== 'data.vsk') fs.symlinkSync(path.resolve(opts.site, name), path.join(folder, name));
  }
  for (const [name, bytes] of Object.entries(archives)) {
    fs.writeFileSync(path.join(folder, name), bytes);
  }
  return folder;
}

// The title and text of the message box on show, waited for up to 10 s; null for none.
async function errorBox(session) {
  return session.evaluate(async () => {
    for (let i = 0; i < 100; ++i) {
      const box = document.querySelector('.message-box');
      if (box) return [box.querySelector('.dialog-title').textContent,
                       box.querySelector('.message-text').textContent];
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return null;
  });
}

async function archives(opts) {
  const report = fs.readFileSync(path.join(opts.site, 'data.vsk'));
  const cases = [
    // No archive in the folder: the viewer makes its empty one and runs on black.
    async (session) => {
      await session.open(siteWith(opts, {}), '', { missing: ['data.vsk'] });
      await session.dialog('Configuration');
      await session.click(1004);
      await session.click(1);
      await until(20000, async () => {
        await session.capture(path.join(session.work, 'black.ppm'));
        const ppm = fs.readFileSync(path.join(session.work, 'black.ppm'));
        return ppm.subarray(ppm.length - 800 * 600 * 3).every((byte) => byte === 0);
      }, 'the canvas is not black');
      await session.key('ArrowRight');
      await session.key('Escape');
      assert.equal(await session.waitEnded(), '');
      log('without data.vsk: black, and Escape ends');
    },
    // ?report=NAME.vsk: another archive of the same folder.
    async (session) => {
      await session.open(siteWith(opts, { 'party.vsk': report }), '?report=party.vsk');
      await session.dialog('Configuration');
      await session.click(1004);
      await session.click(1);
      await session.waitFrame('party.vsk', ['--band', 'instructions.tga', '--lit', 'none'],
                              { timeout: 60000 });
      await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
      await session.key('Escape');
      assert.equal(await session.waitEnded(), '');
    },
    // A ?report archive that is not there: the refusal, before any dialog.
    async (session) => {
      await session.open(siteWith(opts, {}), '?report=missing.vsk', { missing: ['missing.vsk'] });
      const detail = await session.waitEnded(60000);
      assert.equal(detail, "tarnholm: 'missing.vsk': no such file or folder");
      assert.equal(await session.dialogsOpen(), 0);
      log('missing archive:', detail);
    },
    // A damaged archive: after Run the error box; OK ends.
    async (session) => {
      await session.open(siteWith(opts, { 'data.vsk': '[VESSKA]not an archive of this system' }));
      await session.dialog('Configuration');
      await session.click(1);
      assert.deepEqual(await errorBox(session), ['Error', 'Error initializing Vessko file system']);
      await session.key('Enter');
      assert.equal(await session.waitEnded(), '');
    },
  ];
  for (const run of cases) {
    const session = new Session(opts);
    try {
      await run(session);
      session.checkConsole();
    } finally {
      await session.close();
    }
  }
}

// --- Reports of the reader's -----------------------------------------------------------

// The native build's vsk, beside its e2e_expect.
function vskTool(opts) {
  const vsk = opts.vsk || path.resolve(path.dirname(opts.expect), '..', '..', 'tools', 'vsk', 'vsk');
  assert.ok(fs.existsSync(vsk), `no vsk at ${vsk}`);
  return vsk;
}

// A copy of the site's report, in a new folder under `name`, with the contents of entries a
// and b swapped: frames composed from it differ from the sample's where a or b shows.
function craftArchive(opts, name, a, b) {
  const vsk = vskTool(opts);
  const report = path.join(opts.site, 'data.vsk');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnholm-craft-'));
  const entries = path.join(folder, 'entries');
  execFileSync(vsk, ['extract', report, entries]);
  const names = execFileSync(vsk, ['list', report], { encoding: 'utf8' }).trim().split('\n')
    .map((line) => line.split('\t')[3]);
  const swap = path.join(folder, 'swap');
  fs.renameSync(path.join(entries, a), swap);
  fs.renameSync(path.join(entries, b), path.join(entries, a));
  fs.renameSync(swap, path.join(entries, b));
  const crafted = path.join(folder, name);
  execFileSync(vsk, ['pack', '-m', 'zlib', '-o', crafted, ...names.map((n) => path.join(entries, n))]);
  return crafted;
}

// What the Configuration dialog's report bar shows: the report's name, or null without it.
function reportBar(session) {
  return session.evaluate(() => {
    const name = document.querySelector('.dialog-layer .report-bar .report-name');
    return name && name.textContent;
  });
}

// The page's kept reports: {tab, keys}, this tab's key and all keys sorted, after setting the
// ages in ms of the records named in ages ('' names this tab's; a new key gets a few bytes).
function keptRecords(session, ages = {}) {
  return session.evaluate((ages) => new Promise((resolve, reject) => {
    const tab = JSON.parse(sessionStorage.getItem('tarnholm-opened-report')).key;
    const opening = indexedDB.open('tarnholm');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const transaction = opening.result.transaction('reports', 'readwrite');
      const store = transaction.objectStore('reports');
      for (const [name, age] of Object.entries(ages)) {
        const key = name || tab;
        const time = Date.now() - age;
        store.get(key).onsuccess = (event) => {
          const record = event.target.result || { name: key, bytes: new ArrayBuffer(4) };
          store.put({ ...record, time }, key);
        };
      }
      let keys = null;
      store.getAllKeys().onsuccess = (event) => {
        keys = event.target.result.sort();
      };
      transaction.oncomplete = () => {
        opening.result.close();
        resolve({ tab, keys });
      };
      transaction.onerror = () => reject(transaction.error);
    };
  }), ages);
}

// Chooses file through the page's file chooser, opened by a click on selector.
async function chooseFile(session, selector, file) {
  const [chooser] = await Promise.all([session.page.waitForFileChooser({ timeout: 10000 }),
                                       session.page.click(selector)]);
  await chooser.accept([file]);
}

// Drops the site's file `name` on the page as a file called `as`, the way the browser hands
// over a file dragged from the desktop: a DataTransfer holding it, dropped on the body.
function dropFile(session, name, as) {
  return session.evaluate(async (from, fileName) => {
    const blob = await (await fetch(from)).blob();
    const transfer = new DataTransfer();
    transfer.items.add(new File([blob], fileName));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
                                                        cancelable: true }));
    }
  }, name, as);
}

// Reports opened by the reader: through the Open report button and dropped on the page, each
// shown as the frames composed from it; then, from the page that says the report has ended,
// another one; a file that is not an archive (the desktop's error box); one over the limit
// (a line, and nothing else).
async function opening(opts) {
  const crafted = craftArchive(opts, 'crafted.vsk', 'instructions.tga', 'credits.tga');
  const other = craftArchive(opts, 'other.vsk', 'page01.tga', 'page02.tga');
  const big = path.join(path.dirname(crafted), 'big.vsk');
  fs.writeFileSync(big, '');
  fs.truncateSync(big, 257 * 1024 * 1024); // sparse: a size, no bytes to read
  const notAnArchive = path.join(path.dirname(crafted), 'notes.txt');
  fs.writeFileSync(notAnArchive, 'The hall opens at six. Bring a longer power cable.\n');
  const cases = [
    // The button on the Configuration dialog, then Open another report on the ended page.
    async () => {
      const session = new Session({ ...opts, archive: crafted });
      try {
        await session.open(opts.site);
        await session.dialog('Configuration');
        assert.equal(await reportBar(session), 'data.vsk');
        await chooseFile(session, '.report-bar .report-open', crafted);
        await until(10000, async () => (await reportBar(session)) === 'crafted.vsk',
                    'the dialog does not name crafted.vsk');
        await session.keep('web-open-report');
        await runWindowed(session);
        await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
        await session.key('Escape');
        await session.waitEnded();
        await chooseFile(session, '#open-another', other);
        session.archive = other;
        await session.dialog('Configuration');
        assert.equal(await reportBar(session), 'other.vsk');
        await runWindowed(session);
        await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
        // Show it again: the same report.
        await session.key('Escape');
        await session.waitEnded();
        await session.page.click('#restart');
        await session.dialog('Configuration');
        assert.equal(await reportBar(session), 'other.vsk');
        // At a load, the records of other tabs a day old go; a newer one stays, and so does
        // this tab's however old.
        const day = 24 * 60 * 60 * 1000;
        const { tab } = await keptRecords(session, { '': 2 * day, 'opened-old': 2 * day,
                                                     'opened-new': day / 2 });
        await session.page.reload();
        await session.dialog('Configuration');
        assert.equal(await reportBar(session), 'other.vsk');
        const kept = [tab, 'opened-new'].sort().join();
        await until(10000, async () => (await keptRecords(session)).keys.join() === kept,
                    'the records a day old were not dropped, or the others were');
        // Another page of the site shows its own report.
        await session.page.goto(`${session.server.url}index.html?report=data.vsk`);
        await session.dialog('Configuration');
        assert.equal(await reportBar(session), 'data.vsk');
        session.checkConsole();
      } finally {
        await session.close();
      }
      log('Open report and Open another report: the frames composed from those archives');
    },
    // Dropped on the page; then a file that is not an archive, dropped before Run.
    async () => {
      const site = siteWith(opts, { 'data.vsk': fs.readFileSync(path.join(opts.site, 'data.vsk')),
                                    'crafted.bin': fs.readFileSync(crafted),
                                    'notes.bin': fs.readFileSync(notAnArchive) });
      const session = new Session({ ...opts, archive: crafted });
      try {
        await session.open(site);
        await session.dialog('Configuration');
        await dropFile(session, 'crafted.bin', 'crafted.vsk');
        await until(10000, async () => (await reportBar(session)) === 'crafted.vsk',
                    'the dialog does not name the dropped crafted.vsk');
        await runWindowed(session);
        await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
        await session.key('Escape');
        await session.waitEnded();
        session.checkConsole();
      } finally {
        await session.close();
      }
      const refused = new Session(opts);
      try {
        await refused.open(site);
        await refused.dialog('Configuration');
        await dropFile(refused, 'notes.bin', 'notes.txt');
        await until(10000, async () => (await reportBar(refused)) === 'notes.txt',
                    'the dialog does not name notes.txt');
        await refused.click(1);
        assert.deepEqual(await errorBox(refused), ['Error', 'Error initializing Vessko file system']);
        await refused.key('Enter');
        assert.equal(await refused.waitEnded(), '');
        refused.checkConsole();
      } finally {
        await refused.close();
      }
      log('a dropped archive shows; a dropped file that is not one gives the error box');
    },
    // Over the limit: one line, before anything is read; the dialog stays as it was.
    async () => {
      const session = new Session(opts);
      try {
        await session.open(opts.site);
        await session.dialog('Configuration');
        await session.evaluate(() => { window.__samePage = true; });
        await chooseFile(session, '.report-bar .report-open', big);
        const line = await until(5000, () => session.evaluate(() => {
          const notice = document.getElementById('notice');
          return !notice.hidden && notice.textContent;
        }), 'no line about the size');
        assert.equal(line, 'big.vsk is 257 MB: the page opens reports of up to 256 MB.');
        await sleep(1000);
        assert.equal(await session.evaluate(() => window.__samePage), true, 'the page was loaded again');
        assert.equal(await reportBar(session), 'data.vsk');
        assert.equal(await session.dialogsOpen(), 1);
        await runWindowed(session);
        session.checkConsole();
      } finally {
        await session.close();
      }
      log('over the limit:', 'the line, and the sample report runs');
    },
  ];
  try {
    for (const run of cases) await run();
  } finally {
    fs.rmSync(path.dirname(crafted), { recursive: true, force: true });
    fs.rmSync(path.dirname(other), { recursive: true, force: true });
  }
}

// Sets DevTools' network emulation offline (or back online) for the page and for its service
// worker, whose fetches are its own.
async function setOffline(session, offline) {
  const conditions = { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
  await session.page.setOfflineMode(offline);
  const worker = await session.browser.waitForTarget((t) => t.type() === 'service_worker',
                                                      { timeout: 10000 });
  const cdp = await worker.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', conditions);
  await cdp.detach();
}

// Without the network after a first load (DevTools' network emulation offline for the page
// and its service worker, and the page's server stopped): a reload shows the report
// (?report=party.vsk); with the network back, a new version of the page replaces the old one
// on the next visit.
async function offline(opts) {
  const report = fs.readFileSync(path.join(opts.site, 'data.vsk'));
  const site = siteWith(opts, { 'party.vsk': report });
  const session = new Session(opts);
  try {
    await session.open(site, '?report=party.vsk');
    await session.dialog('Configuration');
    await until(30000, () => session.evaluate(() => document.documentElement.dataset.offline === 'ready'),
                'the service worker did not keep the page and its report');
    await setOffline(session, true);
    await session.stopServer();
    await session.page.reload();
    await session.dialog('Configuration');
    await runWindowed(session);
    await session.step('ArrowRight', ['--band', 'page01.tga', '--lit', '0']);
    await session.key('Escape');
    await session.waitEnded();
    log('offline: the reload shows the report from the service worker');

    // A new version of the page, served once the network is back.
    const index = path.join(site, 'index.html');
    const html = fs.readFileSync(index, 'utf8').replace('<body>', '<body>\n<!-- version 2 -->');
    fs.unlinkSync(index);
    fs.writeFileSync(index, html);
    await session.restartServer();
    await setOffline(session, false);
    await session.page.reload();
    await session.dialog('Configuration');
    assert.equal(await session.evaluate(() => document.body.innerHTML.includes('version 2')), true,
                 'the new version of the page did not replace the old one');
    // The page's fetch of its report went through the worker, which kept that answer: the
    // server is asked for the report once, not a second time for the worker to keep it.
    await until(30000, () => session.evaluate(() => document.documentElement.dataset.offline === 'ready'),
                'the service worker did not keep the report of the new visit');
    assert.deepEqual(session.server.requests().filter((asked) => asked === '/party.vsk'),
                     ['/party.vsk'], 'the report was fetched more than once');
    log('online again: the new version of the page shows, and the report is fetched once');
    session.checkConsole();
  } finally {
    await session.close();
  }
}

async function main() {
  const opts = options();
  opts.archive = path.join(opts.site, 'data.vsk');
  const scenarios = { walk, touch, fullscreen, dialogs, tour, bench, profile };
  const apart = { archives, opening, offline }; // scenarios of several sessions
  if (apart[opts.scenario]) {
    await apart[opts.scenario](opts);
  } else {
    const scenario = scenarios[opts.scenario];
    assert.ok(scenario, `unknown scenario ${opts.scenario}`);
    const session = new Session(opts);
    try {
      await scenario(session, opts);
    } finally {
      await session.close();
    }
  }
  log(`PASS: ${opts.scenario}`);
}

main().catch((error) => {
  console.error(`web: FAIL: ${error.stack || error}`);
  process.exit(1);
});
