// The web page in a real browser (Debian's chromium, headless), against the native programs:
// the canvas at a paused virtual time equals the native headless screenshot of the same run at
// that time, pixel for pixel; keys typed into the page reach the program; choosing another
// program stops the one running; a bad URL parameter gets one line naming it and nothing runs.
// No page may log a console error or throw.
//
//   node page_test.js --site BUILD-WEB/site --bin NATIVE-BUILD/bin --modules NODE_MODULES
//
// Exit status 0 when every case passed, 1 otherwise, 77 when the browser, the web build or
// the npm packages are missing (it says which).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { CHROMIUM, parseArguments, startServer, startChromium, openPage } = require('./page_support');

const EXIT_SKIPPED = 77;
const EXIT_STOPPED = 124;  // --stop-after: the page's pause
const PICSHOW_EXIT = 99;

// Frames compared with native screenshots: every kind of picture the programs show. A program
// that ended before the pause (its closing screen held until then) may end the run with its
// own exit status instead of the pause's.
const FRAMES = [
  { name: 'scroller over its picture (320x200)', program: 'scroller', keys: '20:Esc', pause: '3.5' },
  { name: 'starshow among the stars', program: 'starshow', keys: '8:Space,11.5:Space', pause: '9' },
  { name: 'picshow during its wipe', program: 'picshow', keys: '2:Space', pause: '2.3' },
  { name: 'picshow closing screen with the prompt (720x400 text)', program: 'picshow', keys: '2:Space', pause: '4', status: 99 },
  { name: 'selfview through the paradise banks (640x480)', program: 'selfview', adapter: 'paradise', args: '/PAR /W05', pause: '1.5' },
  { name: 'selfview refusing the CGA (640x200 text)', program: 'selfview', adapter: 'cga', pause: '1', status: 2 },
];

// URL parameters the page refuses, and the name its one line must give.
const REFUSED = [
  ['?program=nosuch', 'program'],
  ['?keys=20:Esc', 'program'],
  ['?program=scroller&program=picshow', 'program'],
  ['?program=scroller&colour=red', 'colour'],
  ['?program=scroller&keys=20:Nokey', 'keys'],
  ['?program=scroller&adapter=vga2', 'adapter'],
  ['?program=scroller&pause=soon', 'pause'],
  ['?program=scroller&exit-hold=-1', 'exit-hold'],
  [`?program=selfview&args=${'A'.repeat(127)}`, 'args'],
];

const ENDED = ['ended', 'refused', 'failed'];

function skip(reason) {
  console.log(`SKIPPED: ${reason}`);
  process.exit(EXIT_SKIPPED);
}

function query(c) {
  const p = new URLSearchParams({ program: c.program });
  for (const name of ['keys', 'adapter', 'args', 'pause']) {
    if (c[name]) p.set(name, c[name]);
  }
  return `?${p}`;
}

// The native program's headless screenshot at the case's time, decoded.
function nativeScreenshot(bin, c, dir, PNG) {
  const file = path.join(dir, `${c.program}-${c.pause}.png`);
  const args = ['--headless', '--final-screen', 'none', '--screenshot', `${c.pause}:${file}`];
  if (c.keys) args.push('--keys', c.keys);
  if (c.adapter) args.push('--adapter', c.adapter);
  args.push('--', ...(c.args ? c.args.split(' ') : []));
  const run = childProcess.spawnSync(path.join(bin, c.program), args, { encoding: 'utf8' });
  if (!fs.existsSync(file)) throw new Error(`the native run wrote no screenshot: ${run.stderr}`);
  return PNG.sync.read(fs.readFileSync(file));
}

function compareFrames(web, native) {
  if (web.width !== native.width || web.height !== native.height) {
    return `the canvas is ${web.width}x${web.height}, the native screenshot ${native.width}x${native.height}`;
  }
  const rgba = Buffer.from(web.rgba, 'base64');
  let differing = 0;
  let first = null;
  for (let i = 0; i < web.width * web.height; i++) {
    const o = i * 4;
    if (rgba[o] !== native.data[o] || rgba[o + 1] !== native.data[o + 1] || rgba[o + 2] !== native.data[o + 2]) {
      differing++;
      if (!first) {
        first = `(${i % web.width},${Math.floor(i / web.width)}) is ${[...rgba.subarray(o, o + 3)]} ` +
          `instead of ${[...native.data.subarray(o, o + 3)]}`;
      }
    }
  }
  return differing === 0 ? null : `${differing} pixels differ; the first at ${first}`;
}

async function waitForEnd(page, timeoutMs) {
  await page.waitForFunction((states) => states.includes(window.artpack.state), ENDED, { timeout: timeoutMs });
  return page.evaluate(() => ({
    state: artpack.state, status: artpack.status, message: artpack.message, firstFrameMs: artpack.firstFrameMs,
  }));
}

async function main() {
  const options = parseArguments(process.argv.slice(2), ['site', 'bin', 'modules']);
  for (const name of ['site', 'bin', 'modules']) {
    if (!options[name]) throw new Error(`--${name} is required`);
  }
  const site = path.resolve(options.site);
  if (!fs.existsSync(CHROMIUM)) skip(`no browser at ${CHROMIUM} (Debian package chromium)`);
  if (!fs.existsSync(path.join(site, 'index.html')) || !fs.existsSync(path.join(site, 'artpack.wasm'))) {
    skip(`no web build in ${site} (scripts/build-web.sh makes it)`);
  }
  const modules = path.resolve(options.modules);
  if (!fs.existsSync(path.join(modules, 'playwright-core')) || !fs.existsSync(path.join(modules, 'pngjs'))) {
    skip(`no playwright-core and pngjs in ${modules} (scripts/build-web.sh --browser-test installs them)`);
  }
  const playwright = require(path.join(modules, 'playwright-core'));
  const { PNG } = require(path.join(modules, 'pngjs'));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'artpack-page-test-'));

  const server = await startServer(site);
  const chromium = await startChromium(playwright);
  let passed = 0;
  let failed = 0;
  const check = async (name, body) => {
    const { page, errors } = await openPage(chromium.browser);
    let problem;
    try {
      problem = await body(page);
    } catch (e) {
      problem = e.message.split('\n')[0];
    }
    if (!problem && errors.length > 0) problem = errors.join('; ');
    await page.close();
    if (problem) {
      failed++;
      console.log(`FAIL ${name}: ${problem}`);
    } else {
      passed++;
      console.log(`ok   ${name}`);
    }
  };

  try {
    for (const c of FRAMES) {
      await check(`${c.name}: the canvas at ${c.pause} s is the native screenshot`, async (page) => {
        const native = nativeScreenshot(options.bin, c, work, PNG);
        await page.goto(server.url + query(c));
        const end = await waitForEnd(page, Number(c.pause) * 1000 + 30000);
        const statuses = c.status === undefined ? [EXIT_STOPPED] : [EXIT_STOPPED, c.status];
        if (end.state !== 'ended' || !statuses.includes(end.status)) {
          return `the run ended as ${end.state} with status ${end.status}, not ${statuses.join(' or ')}: ${end.message}`;
        }
        return compareFrames(await page.evaluate(() => artpack.readFrame()), native);
      });
    }

    await check('the screenshot button saves the frame shown, at its native size', async (page) => {
      const c = FRAMES[0];
      const native = nativeScreenshot(options.bin, c, work, PNG);
      await page.goto(server.url + query(c));
      await waitForEnd(page, Number(c.pause) * 1000 + 30000);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
      if (!/^scroller-\d{8}-\d{6}\.png$/.test(download.suggestedFilename())) {
        return `the file is called ${download.suggestedFilename()}`;
      }
      const saved = PNG.sync.read(fs.readFileSync(await download.path()));
      return compareFrames({ width: saved.width, height: saved.height, rgba: saved.data.toString('base64') }, native);
    });

    await check('keys typed into the page end picshow and its held closing screen', async (page) => {
      const canvasWidth = (width) => page.waitForFunction(
        (w) => document.getElementById('screen').width === w, width, { timeout: 15000 });
      await page.goto(`${server.url}?program=picshow`);
      await canvasWidth(320);  // the picture is up
      await page.keyboard.press('Space');  // picshow wipes the picture and ends
      await canvasWidth(720);  // its closing text screen, held with the prompt
      await page.waitForTimeout(500);
      if (await page.evaluate(() => artpack.state) !== 'running') return 'the run ended before the held screen had its key';
      await page.keyboard.press('Space');  // the key the held closing screen waits for
      const end = await waitForEnd(page, 10000);
      if (end.state !== 'ended' || end.status !== PICSHOW_EXIT) {
        return `ended as ${end.state} with status ${end.status} instead of picshow's ${PICSHOW_EXIT}`;
      }
      const frame = await page.evaluate(() => artpack.readFrame());
      return new Set(Buffer.from(frame.rgba, 'base64').toString('hex').match(/.{8}/g)).size > 1 ? null
        : 'the closing screen is blank';
    });

    await check('choosing another program stops the one running', async (page) => {
      await page.goto(`${server.url}?program=scroller`);
      await page.waitForFunction(() => artpack.firstFrameMs !== null, null, { timeout: 10000 });
      await page.click('#programs a[data-program="picshow"]');
      await page.waitForFunction(() => artpack.program === 'picshow' && artpack.state === 'running', null,
        { timeout: 10000 });
      return new URL(page.url()).searchParams.get('program') === 'picshow' ? null
        : `the address is ${page.url()}`;
    });

    for (const [search, name] of REFUSED) {
      await check(`${search.slice(0, 60)} is refused, naming ${name}`, async (page) => {
        await page.goto(server.url + search);
        const end = await waitForEnd(page, 10000);
        if (end.state !== 'refused') return `the page went on to ${end.state}`;
        if (end.firstFrameMs !== null) return 'a program ran';
        if (end.message.includes('\n')) return `more than one line: ${end.message}`;
        return end.message.includes(name) ? null : `the line does not name ${name}: ${end.message}`;
      });
    }
    if (server.missing.length > 0) {
      failed++;
      console.log(`FAIL the site serves every file the page asks for: missing ${server.missing.join(', ')}`);
    }
  } finally {
    await chromium.close();
    await server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
  console.error(`page_test: ${error.message}`);
  process.exit(1);
});
