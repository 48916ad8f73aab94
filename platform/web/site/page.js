// The page around the programs: reads the URL, checks it, runs the chosen program in the
// WebAssembly module (artpack.js), and gives the module the page's clock, animation frames,
// canvas and keys (Module.artpackPage, used by page_bridge.cpp).
//
// URL parameters (each at most once):
//   program    scroller, starshow, picshow or selfview
//   args       the DOS command tail, words separated by spaces (e.g. /W05 /KEY)
//   keys       a key script, as --keys takes it (e.g. 20:Esc)
//   adapter    the display adapter, as --adapter takes it (e.g. vga, ega, paradise)
//   exit-hold  seconds the last screen stays after the program ends, as --exit-hold
//   pause      stop virtual time at that many seconds and keep the frame shown then
'use strict';

(() => {
  const PROGRAMS = ['scroller', 'starshow', 'picshow', 'selfview'];
  const PARAMETERS = ['program', 'args', 'keys', 'adapter', 'exit-hold', 'pause'];
  // The host option each parameter becomes.
  const OPTIONS = { keys: '--keys', adapter: '--adapter', 'exit-hold': '--exit-hold', pause: '--stop-after' };
  const EXIT_STOPPED = 124;       // the run reached --stop-after: the pause
  const EXIT_PAGE_STOPPED = 130;  // the page stopped the run
  const FLAG_EVERY_FRAME = 1;
  const KEY_DOWN = 1, KEY_UP = 2, KEY_FOCUS_LOST = 3;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const box = document.getElementById('screen-box');
  const statusText = document.getElementById('status');
  const messageText = document.getElementById('message');
  const nextText = document.getElementById('next');
  const stopButton = document.getElementById('stop');
  const screenshotButton = document.getElementById('screenshot');

  // ---- What the page shows -----------------------------------------------------------

  const view = {
    state: 'loading',    // loading, idle, running, ended, refused, failed
    program: null,
    status: null,        // the last run's exit status
    messages: [],        // lines the last run reported
    firstFrameMs: null,  // performance.now() when the first frame reached the canvas
  };

  function showMessage(lines) {
    messageText.textContent = lines.join('\n');
    messageText.hidden = lines.length === 0;
  }

  // A URL parameter or a run the page cannot start: one line, and nothing runs.
  function refuse(line) {
    view.state = 'refused';
    statusText.textContent = '';
    showMessage([line]);
  }

  function markCurrent(name) {
    for (const link of document.querySelectorAll('#programs a')) {
      link.setAttribute('aria-current', String(link.dataset.program === name));
    }
  }

  // ---- The URL -------------------------------------------------------------------------

  class ParameterError extends Error {}

  // The parameters of `search`, checked as far as the page can; null for none at all.
  function readParameters(search) {
    const given = {};
    for (const [name, value] of new URLSearchParams(search)) {
      if (!PARAMETERS.includes(name)) {
        throw new ParameterError(`Unknown URL parameter '${name}' (${PARAMETERS.join(', ')}).`);
      }
      if (name in given) throw new ParameterError(`URL parameter ${name} is given twice.`);
      if (/[\x00-\x1f\x7f]/.test(value)) {
        throw new ParameterError(`URL parameter ${name}: control characters are not allowed.`);
      }
      given[name] = value;
    }
    if (Object.keys(given).length === 0) return null;
    if (!('program' in given)) {
      throw new ParameterError(`URL parameter program is missing (${PROGRAMS.join(', ')}).`);
    }
    if (!PROGRAMS.includes(given.program)) {
      throw new ParameterError(
        `URL parameter program: unknown program '${given.program}' (${PROGRAMS.join(', ')}).`);
    }
    if ('args' in given && /[^\x20-\x7e]/.test(given.args)) {
      throw new ParameterError('URL parameter args: only printable ASCII characters reach DOS.');
    }
    return given;
  }

  // The host command line, one argument per line, and the module's check of each parameter.
  function hostArguments(given) {
    const pieces = [];
    for (const name of Object.keys(OPTIONS)) {
      if (name in given) pieces.push({ name, args: [OPTIONS[name], given[name]] });
    }
    const words = (given.args || '').split(' ').filter((w) => w.length > 0);
    if (words.length > 0) pieces.push({ name: 'args', args: ['--', ...words] });
    return pieces;
  }

  function checkWithModule(pieces) {
    for (const piece of pieces) {
      const reported = [];
      view.reportTo = reported;
      const bad = Module.ccall('artpack_web_check', 'number', ['string'], [piece.args.join('\n')]);
      view.reportTo = null;
      if (bad) throw new ParameterError(`URL parameter ${piece.name}: ${reported.join(' ')}`);
    }
  }

  // ---- The module's side of the page (page_bridge.cpp) ----------------------------------

  const keys = [];
  let stopRequested = false;
  let wake = null;  // resolves the animation-frame wait in progress
  let frameRequest = 0;

  const bridge = {
    nextAnimationFrame() {
      return new Promise((resolve) => {
        if (stopRequested) {
          resolve(performance.now());
          return;
        }
        wake = resolve;
        frameRequest = requestAnimationFrame((time) => {
          wake = null;
          resolve(time);
        });
      });
    },
    show(rgba, width, height, aspectW, aspectH) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      document.documentElement.style.setProperty('--aspect', String(aspectW / aspectH));
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      if (view.firstFrameMs === null) view.firstFrameMs = performance.now();
      screenshotButton.disabled = false;
    },
    nextKey() {
      return keys.shift();
    },
    stopRequested() {
      return stopRequested;
    },
    report(line) {
      (view.reportTo || view.messages).push(line);
    },
  };

  function requestStop() {
    stopRequested = true;
    if (wake) {
      cancelAnimationFrame(frameRequest);
      const resume = wake;
      wake = null;
      resume(performance.now());
    }
  }

  // ---- Runs ----------------------------------------------------------------------------

  let runDone = null;  // the run in progress
  let moduleReady = false;

  async function start(given) {
    if (runDone) {
      requestStop();
      await runDone;
    }
    nextText.hidden = true;
    showMessage([]);
    markCurrent(given ? given.program : null);
    if (!given) {
      view.state = 'idle';
      statusText.textContent = 'Choose a program.';
      return;
    }
    const pieces = hostArguments(given);
    try {
      checkWithModule(pieces);
    } catch (e) {
      if (!(e instanceof ParameterError)) throw e;
      refuse(e.message);
      return;
    }
    const args = ['--final-screen', 'none'];
    for (const piece of pieces) args.push(...piece.args);
    const pause = 'pause' in given;

    stopRequested = false;
    keys.length = 0;
    view.state = 'running';
    view.program = given.program;
    view.status = null;
    view.messages = [];
    stopButton.disabled = false;
    statusText.textContent = `${given.program} is running.`;
    canvas.focus();
    let finished;
    runDone = new Promise((resolve) => { finished = resolve; });
    let status;
    try {
      status = await Module.ccall('artpack_web_run', 'number', ['string', 'string', 'number'],
        [given.program, args.join('\n'), pause ? FLAG_EVERY_FRAME : 0], { async: true });
    } catch (e) {
      view.state = 'failed';
      showMessage([`${given.program} stopped unexpectedly: ${e}`]);
      stopButton.disabled = true;
      runDone = null;
      finished();
      return;
    }
    view.status = status;
    view.state = 'ended';
    stopButton.disabled = true;
    runDone = null;
    finished();
    ended(given, status, pause);
  }

  // The last screen stays on the canvas; the page says how the run ended and offers the next.
  function ended(given, status, pause) {
    showMessage(view.messages);
    if (pause && status === EXIT_STOPPED) {
      statusText.textContent = `${given.program} paused at ${given.pause} s of virtual time.`;
    } else if (status === EXIT_PAGE_STOPPED) {
      statusText.textContent = `${given.program} was stopped.`;
    } else {
      statusText.textContent = `${given.program} ended with exit code ${status}.`;
    }
    const next = PROGRAMS[(PROGRAMS.indexOf(given.program) + 1) % PROGRAMS.length];
    nextText.replaceChildren('Next: ', programLink(next, next, `?program=${next}`), ' or ',
      programLink('run it again', given.program, location.search));
    nextText.hidden = false;
  }

  function programLink(text, program, search) {
    const link = document.createElement('a');
    link.textContent = text;
    link.href = search || '?';
    link.dataset.program = program;
    return link;
  }

  function startFromUrl() {
    let given;
    try {
      given = readParameters(location.search);
    } catch (e) {
      if (!(e instanceof ParameterError)) throw e;
      refuse(e.message);
      return;
    }
    start(given);
  }

  // ---- The person at the page ----------------------------------------------------------

  function toggleFullscreen() {
    const change = document.fullscreenElement ? document.exitFullscreen()
      : box.requestFullscreen();
    change.catch(() => {});  // refused by the browser: the page stays as it is
  }

  function saveScreenshot() {
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    const name = `${view.program || 'artpack'}-${stamp}.png`;
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // F11 and Alt+Enter belong to the page; every other key goes to the running program.
  function pageKey(event) {
    return event.code === 'F11' || (event.code === 'Enter' && event.altKey && !event.ctrlKey);
  }

  function queueKey(kind, event) {
    keys.push({ kind, code: event.code, repeat: event.repeat, ctrl: event.ctrlKey, alt: event.altKey });
  }

  window.addEventListener('keydown', (event) => {
    if (pageKey(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (view.state !== 'running' || event.metaKey) return;
    event.preventDefault();
    queueKey(KEY_DOWN, event);
  });
  window.addEventListener('keyup', (event) => {
    if (pageKey(event) || view.state !== 'running' || event.metaKey) return;
    event.preventDefault();
    queueKey(KEY_UP, event);
  });
  window.addEventListener('blur', () => {
    if (view.state === 'running') keys.push({ kind: KEY_FOCUS_LOST, code: '' });
  });

  document.addEventListener('click', (event) => {
    const link = event.target.closest('a[data-program]');
    if (!link || !moduleReady) return;  // before the module is there, the link loads the page
    event.preventDefault();
    history.pushState(null, '', link.href);
    startFromUrl();
  });
  window.addEventListener('popstate', () => {
    if (moduleReady) startFromUrl();
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  screenshotButton.addEventListener('click', saveScreenshot);
  stopButton.addEventListener('click', requestStop);

  // ---- Start ---------------------------------------------------------------------------

  // Refuse a bad URL at once, before the module has even loaded.
  try {
    readParameters(location.search);
  } catch (e) {
    if (!(e instanceof ParameterError)) throw e;
    refuse(e.message);
  }

  window.Module = {
    artpackPage: bridge,
    print: (line) => view.messages.push(line),
    printErr: (line) => view.messages.push(line),
    onAbort: (what) => {
      view.state = 'failed';
      showMessage([`The program stopped unexpectedly: ${what}`]);
    },
    onRuntimeInitialized: () => {
      moduleReady = true;
      if (view.state === 'refused') return;
      view.state = 'idle';
      startFromUrl();
    },
  };

  // For tests and benchmarks: the page's state and the frame on the canvas.
  window.artpack = {
    get state() { return view.state; },
    get program() { return view.program; },
    get status() { return view.status; },
    get messages() { return view.messages.slice(); },
    get firstFrameMs() { return view.firstFrameMs; },
    get message() { return messageText.hidden ? '' : messageText.textContent; },
    readFrame() {
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      const chunk = 0x8000;
      for (let i = 0; i < data.length; i += chunk) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + chunk));
      }
      return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
    },
  };
})();
