// What the page test and the page benchmark share: a small static server for the site folder,
// Debian's chromium started headless through playwright-core, and the command line they take.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];
const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// --name value pairs; every name must be one of `known`.
function parseArguments(argv, known) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!argv[i].startsWith('--') || !known.includes(name) || i + 1 >= argv.length) {
      throw new Error(`bad argument '${argv[i]}' (${known.map((k) => `--${k} VALUE`).join(', ')})`);
    }
    options[name] = argv[i + 1];
  }
  return options;
}

// Serves `root` on 127.0.0.1 at a free port; `missing` collects the paths it had no file for.
function startServer(root) {
  const missing = [];
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, path.normalize(urlPath.endsWith('/') ? `${urlPath}index.html` : urlPath));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        missing.push(urlPath);
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        missing,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Chromium with a fresh profile, removed again by close().
async function startChromium(playwright) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'artpack-chromium-'));
  const browser = await playwright.chromium.launch({
    executablePath: CHROMIUM,
    ignoreDefaultArgs: true,
    args: [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`, '--remote-debugging-pipe', 'about:blank'],
  });
  return {
    browser,
    profile,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page that keeps every console error and uncaught exception it sees.
async function openPage(browser) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
  return { page, errors };
}

module.exports = { CHROMIUM, parseArguments, startServer, startChromium, openPage };
