// What the browser tests share: the site served by Python's http.server, headless Chromium
// driven through the DevTools protocol (puppeteer-core, with Debian's chromium; puppeteer
// downloads no browser of its own), the page's console watched for errors, the canvas captured
// and compared with the frame composed from the archive (the native build's e2e_expect), and
// the sound that reaches the page's audio graph recorded as the desktop's disk output writes it.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// Run as root, Chromium needs --no-sandbox; the rest keeps it from reaching for the network,
// which this machine's closed network refuses. Without a graphics card WebGL runs on
// SwiftShader, as it does for readers without one.
const CHROMIUM_FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
];
const KEY_TIMEOUT = 20000; // from a key to the frame that shows it
const START_TIMEOUT = 60000; // from loading the page to its first dialog or frame
const FRAME = { width: 800, height: 600 };

function log(...words) {
  console.log('web:', ...words);
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls check (async, returning a value or a false one) until it gives a value; fails with
// what() after timeout milliseconds.
async function until(timeout, check, what) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(typeof what === 'function' ? await what() : what);
    await sleep(100);
  }
}

// Serves folder on a free port (or on port) of 127.0.0.1 with Python's http.server; resolves
// to its address, for example http://127.0.0.1:41234/, its port, stop(), and requests(), the
// paths asked for so far.
function serve(folder, port = 0) {
  const server = spawn('python3', ['-u', '-m', 'http.server', String(port), '--bind', '127.0.0.1',
                                   '--directory', folder], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const asked = [];
  let logged = ''; // the server's log, up to its last whole line
  server.stderr.on('data', (chunk) => {
    const lines = (logged + chunk).split('\n');
    logged = lines.pop();
    for (const line of lines) {
      const request = /"GET ([^ ]+) HTTP/.exec(line);
      if (request) asked.push(request[1]);
    }
  });
  return new Promise((resolve, reject) => {
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const bound = /port (\d+)/.exec(output);
      if (bound) {
        resolve({ url: `http://127.0.0.1:${bound[1]}/`, port: Number(bound[1]), folder,
                  requests: () => asked.slice(),
                  stop: () => new Promise((done) => {
                    server.removeAllListeners('exit');
                    server.on('exit', done);
                    server.kill();
                  }) });
      }
    });
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${output}`)));
  });
}

// Records, in the page, what the viewer's sound output hands to the audio graph: SDL's
// ScriptProcessorNode is wrapped as it is made, and after SDL fills each buffer its samples
// are kept as interleaved 16-bit stereo (SDL made the floats from 16-bit samples, so the
// conversion back is exact).
function recordSound() {
  const recorded = [];
  let bytes = 0;
  window.__sound = {
    bytes: () => bytes,
    // The recording from byte offset from on, base64.
    since(from) {
      const all = new Uint8Array(bytes);
      let at = 0;
      for (const chunk of recorded) {
        all.set(new Uint8Array(chunk.buffer), at);
        at += chunk.byteLength;
      }
      let text = '';
      const part = all.subarray(from);
      for (let i = 0; i < part.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, part.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
  };
  const keep = (buffer) => {
    const left = buffer.getChannelData(0);
    const right = buffer.numberOfChannels > 1 ? buffer.getChannelData(1) : left;
    const samples = new Int16Array(left.length * 2);
    for (let i = 0; i < left.length; ++i) {
      samples[2 * i] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32768)));
      samples[2 * i + 1] = Math.max(-32768, Math.min(32767, Math.round(right[i] * 32768)));
    }
    recorded.push(samples);
    bytes += samples.byteLength;
  };
  const make = AudioContext.prototype.createScriptProcessor;
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    Object.defineProperty(node, 'onaudioprocess', {
      configurable: true,
      get: () => handler.get.call(node),
      set: (fill) => handler.set.call(node, fill && function (event) {
        fill.call(this, event);
        keep(event.outputBuffer);
      }),
    });
    return node;
  };
}

class Session {
  constructor(options) {
    this.expectTool = options.expect; // the native e2e_expect
    this.archive = options.archive; // the archive the frames are composed from
    this.shots = options.shots; // where failed and kept captures go
    this.work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnholm-web-'));
    this.problems = []; // console errors and page errors
    this.captures = 0;
  }

  // Opens the page of site with query. The browser reports a file the page asks for and the
  // server lacks as a console error: those in missing (file names) are expected, not errors.
  // beforeLoad, a function, runs in the page before its own scripts.
  async open(site, query = '', { touch = false, width = FRAME.width, height = FRAME.height,
                                 missing = [], beforeLoad = null } = {}) {
    this.server = await serve(site);
    this.browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: path.join(this.work, 'profile'),
      args: CHROMIUM_FLAGS,
    });
    this.page = await this.browser.newPage();
    await this.page.setViewport({ width, height, hasTouch: touch, isMobile: false });
    this.page.on('console', (message) => {
      const text = `console.${message.type()}: ${message.text()}`;
      const from = message.location().url || '';
      const expected = missing.some((name) => from.endsWith(`/${name}`));
      if (message.type() === 'error' && !expected) this.problems.push(text);
      else if (!/GL Driver Message/.test(text)) log(text);
    });
    this.page.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
    await this.page.evaluateOnNewDocument(recordSound);
    if (beforeLoad) await this.page.evaluateOnNewDocument(beforeLoad);
    await this.page.goto(this.server.url + 'index.html' + query);
  }

  // Stops the page's server (the network is gone), and starts it again at the same address.
  async stopServer() {
    await this.server.stop();
  }
  async restartServer() {
    this.server = await serve(this.server.folder, this.server.port);
  }

  async close() {
    if (this.browser) await this.browser.close();
    if (this.server) await this.server.stop();
    fs.rmSync(this.work, { recursive: true, force: true });
  }

  // Fails when the page's console showed an error or the page threw.
  checkConsole() {
    assert.deepEqual(this.problems, [], 'errors in the page\'s console');
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  // --- Dialogs -------------------------------------------------------------------------

  // The dialog on top once it shows: its caption and controls as the page has them.
  async dialog(caption) {
    await this.page.waitForFunction((wanted) => {
      const layers = [...document.querySelectorAll('.dialog-layer:not([hidden])')];
      const top = layers[layers.length - 1];
      return top && top.querySelector('.dialog-title').textContent === wanted;
    }, { timeout: START_TIMEOUT }, caption);
    return this.evaluate(() => {
      const layers = [...document.querySelectorAll('.dialog-layer:not([hidden])')];
      const form = layers[layers.length - 1];
      return {
        caption: form.querySelector('.dialog-title').textContent,
        controls: [...form.querySelectorAll('.dialog-body > *')].map((element) => {
          const input = element.querySelector('input') || element;
          return {
            id: input.getAttribute('data-control') === null ? -1 : +input.getAttribute('data-control'),
            kind: element.getAttribute('data-kind'),
            text: element.tagName === 'SELECT' ? '' :
              (element.querySelector('legend, span') || element).textContent,
            enabled: !element.classList.contains('disabled') && !input.disabled,
            checked: input.type === 'checkbox' ? (input.indeterminate ? 2 : input.checked ? 1 : 0)
                                               : undefined,
            items: element.tagName === 'SELECT' ? [...element.options].map((o) => o.text) : undefined,
            selected: element.tagName === 'SELECT' ? element.selectedIndex : undefined,
          };
        }),
        layers: layers.length,
      };
    });
  }

  async dialogsOpen() {
    return this.evaluate(() => document.querySelectorAll('.dialog-layer:not([hidden])').length);
  }

  // A real click (the browser's own input, a user gesture) on a dialog control.
  async click(controlId) {
    await this.page.click(`.dialog-layer:last-child [data-control="${controlId}"]`);
  }

  // --- The report ----------------------------------------------------------------------

  async key(name) {
    await this.page.keyboard.press(name);
  }

  // The section on show, from the viewer itself.
  section() {
    return this.evaluate(() => Module['_page_current_section']());
  }

  // Where the canvas shows on the page, in CSS pixels.
  canvasBox() {
    return this.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height };
    });
  }

  // A click at frame pixel x, y of the canvas as it shows.
  async clickFrame(x, y) {
    const box = await this.canvasBox();
    await this.page.mouse.click(box.x + (x + 0.5) * box.width / FRAME.width,
                                box.y + (y + 0.5) * box.height / FRAME.height);
  }

  // A finger from frame pixel x0, y0 to x1, y1 (a tap when they are the same).
  async touch(x0, y0, x1, y1) {
    const box = await this.canvasBox();
    const at = (x, y) => ({ x: box.x + x * box.width / FRAME.width,
                            y: box.y + y * box.height / FRAME.height });
    const cdp = await this.page.createCDPSession();
    const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const start = at(x0, y0);
    await send('touchStart', [{ ...start, id: 1 }]);
    for (let step = 1; step <= 5; ++step) {
      const point = at(x0 + (x1 - x0) * step / 5, y0 + (y1 - y0) * step / 5);
      if (x0 !== x1 || y0 !== y1) await send('touchMove', [{ ...point, id: 1 }]);
      await sleep(16);
    }
    await send('touchEnd', []);
    await cdp.detach();
  }

  // The canvas as it shows on the page, as a PPM file; the page must show it at 1:1. The
  // page's full-screen button, which lies over the frame's top-right corner, is left out.
  async capture(file) {
    const box = await this.canvasBox();
    const button = (visibility) => this.evaluate((value) => {
      document.getElementById('fullscreen-button').style.visibility = value;
    }, visibility);
    await button('hidden');
    let png;
    try {
      png = await this.page.screenshot({ type: 'png', clip: box, captureBeyondViewport: false });
    } finally {
      await button('');
    }
    const pngFile = file.replace(/\.ppm$/, '.png');
    fs.writeFileSync(pngFile, png);
    execFileSync('convert', [pngFile, '-depth', '8', `ppm:${file}`]);
    return pngFile;
  }

  // Waits until the canvas shows the frame e2e_expect composes with these arguments
  // (--band IMAGE | --picture IMAGE, --lit N, ...); returns e2e_expect's description.
  async waitFrame(label, args, { check = 'frame', timeout = KEY_TIMEOUT } = {}) {
    const shot = path.join(this.work, 'canvas.ppm');
    const diff = path.join(this.work, 'diff.ppm');
    let last = '';
    const matched = await until(timeout, async () => {
      await this.capture(shot);
      try {
        return execFileSync(this.expectTool, [check, this.archive, shot, ...args, '--diff', diff],
                            { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim() || 'ok';
      } catch (error) {
        last = `${error.stdout || ''}${error.stderr || ''}`.trim();
        return null;
      }
    }, () => this.keepFailure(label, shot, diff).then(() => `${label}: ${last}`));
    log(`${label}: ${matched}`);
    return matched;
  }

  async keepFailure(label, shot, diff) {
    if (!this.shots) return;
    fs.mkdirSync(this.shots, { recursive: true });
    const name = label.replace(/[^A-Za-z0-9]+/g, '-');
    for (const [file, suffix] of [[shot, 'canvas'], [diff, 'differences']]) {
      if (fs.existsSync(file)) {
        execFileSync('convert', [file, path.join(this.shots, `web-failed-${name}-${suffix}.png`)]);
      }
    }
    log(`the canvas and its differences: ${this.shots}/web-failed-${name}-*.png`);
  }

  // Presses a key, then waits for the frame it must lead to.
  async step(keyName, args) {
    await this.key(keyName);
    return this.waitFrame(keyName, args);
  }

  // Keeps a screenshot of the whole page in the shots folder.
  async keep(name) {
    if (!this.shots) return;
    fs.mkdirSync(this.shots, { recursive: true });
    await this.page.screenshot({ path: path.join(this.shots, `${name}.png`) });
  }

  // --- Sound ---------------------------------------------------------------------------

  soundBytes() {
    return this.evaluate(() => window.__sound.bytes());
  }

  // Waits until song n (1-3) begins in the recorded sound at or after byte from; returns
  // where. With quietBefore, everything from `from` up to there must be silence.
  async waitSong(from, n, { quietBefore = false } = {}) {
    const recording = path.join(this.work, 'sound.raw');
    let last = '';
    const found = await until(KEY_TIMEOUT, async () => {
      const bytes = Buffer.from(await this.evaluate((at) => window.__sound.since(at), from), 'base64');
      fs.writeFileSync(recording, bytes);
      try {
        const args = ['song', this.archive, recording, '0', String(n)];
        if (quietBefore) args.push('--quiet-before');
        // Wrapped: a song that begins at byte 0 is found too.
        return { at: from + Number(execFileSync(this.expectTool, args,
                                                { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })) };
      } catch (error) {
        last = `${error.stdout || ''}${error.stderr || ''}`.trim();
        return null;
      }
    }, () => `song ${n}: ${last}`);
    log(`song ${n} begins at byte ${found.at} of the sound (from byte ${from})`);
    return found.at;
  }

  // --- The end -------------------------------------------------------------------------

  // Waits for the page that says the report has ended; returns the detail it shows.
  async waitEnded(timeout = 5000) {
    await this.page.waitForSelector('#ended:not([hidden])', { timeout });
    return this.evaluate(() => {
      const detail = document.getElementById('ended-detail');
      return detail.hidden ? '' : detail.textContent;
    });
  }
}

module.exports = { Session, log, sleep, until, FRAME, KEY_TIMEOUT };
