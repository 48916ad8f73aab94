// The web page's costs in Debian's chromium (headless, software rendering): the download size
// of the site folder, the time from loading the page to its first frame on the canvas, and the
// CPU share of the browser's renderer process (and of all its processes) while scroller runs
// at real speed.
//
//   node bench/web/page_bench.js --site build-web/site --modules build-web/npm/node_modules
//                                [--seconds 10] [--loads 5]
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { CHROMIUM, parseArguments, startServer, startChromium, openPage } =
  require('../../tests/web/page_support');

const CLOCK_TICKS_PER_SECOND = 100;  // USER_HZ on Linux

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function siteSizes(site) {
  let bytes = 0;
  let gzipped = 0;
  for (const name of fs.readdirSync(site)) {
    const data = fs.readFileSync(path.join(site, name));
    bytes += data.length;
    gzipped += zlib.gzipSync(data, { level: 9 }).length;
  }
  return { bytes, gzipped };
}

// Every process of the browser that uses `profile`, with its CPU time so far in seconds.
function browserProcesses(profile) {
  const processes = [];
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
      if (!command.includes(profile)) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ticks = Number(fields[11]) + Number(fields[12]);  // utime + stime
      const type = (command.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      processes.push({ pid, type, cpuSeconds: ticks / CLOCK_TICKS_PER_SECOND });
    } catch (e) {
      // The process ended while we looked.
    }
  }
  return processes;
}

async function firstFrameTimes(browser, url, loads) {
  const times = [];
  for (let i = 0; i < loads; i++) {
    const { page, errors } = await openPage(browser);
    await page.goto(`${url}?program=scroller`);
    await page.waitForFunction(() => window.artpack.firstFrameMs !== null, null, { timeout: 20000 });
    times.push(await page.evaluate(() => window.artpack.firstFrameMs));
    if (errors.length > 0) throw new Error(errors.join('; '));
    await page.close();
  }
  return times;
}

async function main() {
  const options = parseArguments(process.argv.slice(2), ['site', 'modules', 'seconds', 'loads']);
  const site = path.resolve(options.site || 'build-web/site');
  const modules = path.resolve(options.modules || 'build-web/npm/node_modules');
  const seconds = Number(options.seconds || 10);
  const loads = Number(options.loads || 5);
  if (!(seconds > 0) || !(loads > 0)) throw new Error('--seconds and --loads take positive numbers');
  for (const need of [CHROMIUM, path.join(site, 'artpack.wasm'), path.join(modules, 'playwright-core')]) {
    if (!fs.existsSync(need)) throw new Error(`${need} not found (scripts/build-web.sh --browser-test)`);
  }
  const playwright = require(path.join(modules, 'playwright-core'));

  const sizes = siteSizes(site);
  console.log(`site folder: ${(sizes.bytes / 1024).toFixed(0)} KiB, ${(sizes.gzipped / 1024).toFixed(0)} KiB gzipped`);

  const server = await startServer(site);
  const chromium = await startChromium(playwright);
  try {
    const times = await firstFrameTimes(chromium.browser, server.url, loads);
    console.log(`first frame after loading the page: ${times[0].toFixed(0)} ms with a fresh browser, ` +
      `${median(times.slice(1).length ? times.slice(1) : times).toFixed(0)} ms median of ${loads - 1} loads after it`);

    const { page, errors } = await openPage(chromium.browser);
    await page.goto(`${server.url}?program=scroller`);
    await page.waitForFunction(() => window.artpack.firstFrameMs !== null, null, { timeout: 20000 });
    await page.waitForTimeout(2000);  // past the start-up
    const before = browserProcesses(chromium.profile);
    const start = process.hrtime.bigint();
    await page.waitForTimeout(seconds * 1000);
    const wall = Number(process.hrtime.bigint() - start) / 1e9;
    const after = browserProcesses(chromium.profile);
    if (errors.length > 0) throw new Error(errors.join('; '));
    if (await page.evaluate(() => window.artpack.state) !== 'running') throw new Error('scroller stopped');

    const used = after.map((p) => {
      const then = before.find((b) => b.pid === p.pid);
      return { ...p, share: (p.cpuSeconds - (then ? then.cpuSeconds : 0)) / wall };
    });
    const renderer = used.filter((p) => p.type === 'renderer').sort((a, b) => b.share - a.share)[0];
    const total = used.reduce((sum, p) => sum + p.share, 0);
    console.log(`scroller for ${wall.toFixed(1)} s: renderer process ${(renderer.share * 100).toFixed(1)}% of a core, ` +
      `all browser processes ${(total * 100).toFixed(1)}%`);
    for (const type of [...new Set(used.map((p) => p.type))]) {
      const share = used.filter((p) => p.type === type).reduce((sum, p) => sum + p.share, 0);
      console.log(`  ${type}: ${(share * 100).toFixed(1)}%`);
    }
  } finally {
    await chromium.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(`page_bench: ${error.message}`);
  process.exit(1);
});
