// The page around the program (run before Emscripten's loader, in its
// scope): the start gesture, the canvas and its scale, keys and pointer
// into the program, Web Audio out, saved files offered as downloads, the
// end and "start again", and the small API window.appgen for tests and
// embedding. The program calls back through Module.appgenPage.
(function () {
    'use strict';

    const Width = 720, Height = 400, Cell_Width = 9, Cell_Height = 16, Mickeys_Per_Cell = 8;
    // The modifier bits appgen_key_down takes.
    const Shift = 1, Ctrl = 2, Alt = 4, Num_Lock = 8;
    // A sound that starts on idle output is put this far ahead, so the
    // program's jitter does not starve it; more than Most_Ahead queued
    // means the output fell behind: start afresh.
    const Lead_Seconds = 0.05, Most_Ahead_Seconds = 1;

    const page = {};
    Module.appgenPage = page;

    let canvas = null, context = null, image = null;
    let ready = false, wanted = false, running = false;
    let wake = null, timer = null;
    let audio = null, audioNext = 0;
    let leftAlt = false;
    let mickeys = {x: 0, y: 0};
    let dragCell = null;
    const buttonsDown = new Set();
    const saved = new Map();  // name -> {bytes, url, item}
    const savedListeners = [];
    let scriptWaiters = [];
    const api = {snaps: [], exitCode: null, firstFrameAt: null, shown: {text: true, cursor: true}, soundSeconds: 0};

    // The program's wait for input: woken by an event or at the timeout.
    page.wait = function (timeoutMs, wakeUp) {
        wake = wakeUp;
        if (timeoutMs >= 0) timer = setTimeout(wakeNow, timeoutMs);
    };

    function wakeNow() {
        if (timer !== null) clearTimeout(timer);
        timer = null;
        const wakeUp = wake;
        wake = null;
        if (wakeUp) wakeUp();
    }

    // After the event handler is done with the browser's default.
    function wakeSoon() {
        if (wake) queueMicrotask(wakeNow);
    }

    // Lines `first` to `first + lines` of the RGBA picture at `rgba`.
    page.draw = function (rgba, first, lines, textOn, cursorOn) {
        const from = first * Width * 4, to = (first + lines) * Width * 4;
        image.data.set(HEAPU8.subarray(rgba + from, rgba + to), from);
        context.putImageData(image, 0, 0, 0, first, Width, lines);
        api.shown = {text: !!textOn, cursor: !!cursorOn};
        if (api.firstFrameAt === null) {
            api.firstFrameAt = performance.now();
            performance.mark('appgen-first-frame');
        }
    };

    // Sound: mono 16-bit samples at `rate`, played in the order they come.
    let audioRate = 44100;
    page.audioOpen = function (rate) {
        audioRate = rate;
        return audio ? 1 : 0;
    };
    page.audioIdle = function () {
        return !audio || audioNext <= audio.currentTime ? 1 : 0;
    };
    page.audioQueue = function (samples) {
        if (!audio) return;
        const buffer = audio.createBuffer(1, samples.length, audioRate);
        const channel = buffer.getChannelData(0);
        for (let i = 0; i < samples.length; ++i) channel[i] = samples[i] / 32768;
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        const now = audio.currentTime;
        if (audioNext < now || audioNext > now + Most_Ahead_Seconds) audioNext = now + Lead_Seconds;
        source.start(audioNext);
        audioNext += buffer.duration;
        api.soundSeconds += buffer.duration;
    };

    // A file the program saved: offered at once as a download, and listed.
    page.fileSaved = function (name, bytes) {
        const old = saved.get(name);
        if (old) URL.revokeObjectURL(old.url);
        const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        const item = old ? old.item : document.createElement('li');
        item.textContent = '';
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.textContent = name;
        item.append(link, ' (' + bytes.length + ' bytes)');
        if (!old) document.getElementById('files').append(item);
        document.getElementById('saved').hidden = false;
        saved.set(name, {bytes, url, item});
        const offer = document.createElement('a');
        offer.href = url;
        offer.download = name;
        offer.click();
        for (const listener of savedListeners) listener(name, bytes.slice());
    };

    page.snap = function () {
        api.snaps.push({cells: api.page(), cursor: api.cursor(), palette: api.palette()});
    };

    page.scriptDone = function () {
        const waiters = scriptWaiters;
        scriptWaiters = [];
        for (const waiter of waiters) waiter.resolve();
    };

    // Strings into the program's memory for a call.
    function withString(text, call) {
        const size = lengthBytesUTF8(text) + 1;
        const at = _malloc(size);
        stringToUTF8(text, at, size);
        try {
            return call(at);
        } finally {
            _free(at);
        }
    }

    function cellAt(event) {
        const box = canvas.getBoundingClientRect();
        const x = (event.clientX - box.left) / box.width * Width;
        const y = (event.clientY - box.top) / box.height * Height;
        return {
            col: Math.min(79, Math.max(0, Math.floor(x / Cell_Width))),
            row: Math.min(24, Math.max(0, Math.floor(y / Cell_Height)))
        };
    }

    function locked() {
        return document.pointerLockElement === canvas;
    }

    function scale() {
        return canvas.getBoundingClientRect().width / Width;
    }

    // The largest whole-number scale that fits, square sharp pixels.
    function fit() {
        const screen = document.getElementById('screen');
        const full = document.fullscreenElement === screen;
        const room = full ? {w: window.innerWidth, h: window.innerHeight}
                          : {w: document.documentElement.clientWidth - 16, h: window.innerHeight - 96};
        const factor = Math.max(1, Math.floor(Math.min(room.w / Width, room.h / Height)));
        canvas.style.width = Width * factor + 'px';
        canvas.style.height = Height * factor + 'px';
    }

    function onKeyDown(event) {
        if (!running) {
            if (!wanted) start();
            if (!event.ctrlKey && !event.metaKey) event.preventDefault();
            return;
        }
        if (event.code === 'AltLeft') leftAlt = true;
        let modifiers = 0;
        if (event.shiftKey) modifiers |= Shift;
        if (event.ctrlKey) modifiers |= Ctrl;
        if (event.altKey && leftAlt) modifiers |= Alt;
        if (event.getModifierState && event.getModifierState('NumLock')) modifiers |= Num_Lock;
        const taken = withString(event.code, code => withString(event.key, key => _appgen_key_down(code, key, modifiers)));
        if (taken) event.preventDefault();
        wakeSoon();
    }

    function onKeyUp(event) {
        if (event.code === 'AltLeft') leftAlt = false;
        if (!running) return;
        withString(event.code, code => _appgen_key_up(code));
        wakeSoon();
    }

    function pcButton(event) {
        if (event.button === 0) return 0;
        if (event.button === 2) return 1;
        return -1;
    }

    function onMouseDown(event) {
        canvas.focus();
        event.preventDefault();
        if (!running) {
            if (!wanted) start();
            return;
        }
        const button = pcButton(event);
        if (button < 0) return;
        buttonsDown.add(button);
        const cell = locked() ? {col: -1, row: -1} : cellAt(event);
        dragCell = cell;
        _appgen_mouse_button(button, 1, cell.col, cell.row);
        wakeSoon();
    }

    function onMouseUp(event) {
        const button = pcButton(event);
        if (!running || !buttonsDown.has(button)) return;
        buttonsDown.delete(button);
        _appgen_mouse_button(button, 0, -1, -1);
        wakeSoon();
    }

    // Locked, the pointer is the PC's relative mouse (9 pixels a cell as
    // shown, 8 mickeys); unlocked, only a drag moves it, cell for cell.
    function onMouseMove(event) {
        if (!running) return;
        if (locked()) {
            mickeys.x += event.movementX / scale() * Mickeys_Per_Cell / Cell_Width;
            mickeys.y += event.movementY / scale() * Mickeys_Per_Cell / Cell_Height;
            const dx = Math.trunc(mickeys.x), dy = Math.trunc(mickeys.y);
            mickeys.x -= dx;
            mickeys.y -= dy;
            if (dx || dy) _appgen_mouse_motion(dx, dy);
        } else if (buttonsDown.size > 0) {
            const cell = cellAt(event);
            if (dragCell && cell.col === dragCell.col && cell.row === dragCell.row) return;
            dragCell = cell;
            _appgen_mouse_point(cell.col, cell.row);
        } else {
            return;
        }
        wakeSoon();
    }

    function askPointerLock() {
        if (running && !locked() && canvas.requestPointerLock) canvas.requestPointerLock();
    }

    // The first gesture: sound may start, and so does the program.
    function start() {
        wanted = true;
        performance.mark('appgen-start');
        if (!audio && window.AudioContext) {
            try {
                audio = new AudioContext();
            } catch (error) {
                audio = null;
            }
        }
        document.getElementById('start').hidden = true;
        canvas.focus();
        if (ready) run();
    }

    function run() {
        running = true;
        api.exitCode = null;
        document.getElementById('again').hidden = true;
        Module.ccall('appgen_run', 'number', [], [], {async: true}).then(code => {
            // Only "start again" starts it again: a key pressed over the
            // credits is not taken for one.
            running = false;
            api.exitCode = code;
            buttonsDown.clear();
            page.scriptDone();
            document.getElementById('again').hidden = false;
        });
    }

    function setUp() {
        canvas = document.getElementById('canvas');
        context = canvas.getContext('2d', {alpha: false});
        image = context.createImageData(Width, Height);
        canvas.addEventListener('keydown', onKeyDown);
        canvas.addEventListener('keyup', onKeyUp);
        canvas.addEventListener('mousedown', onMouseDown);
        window.addEventListener('mouseup', onMouseUp);
        canvas.addEventListener('mousemove', onMouseMove);
        canvas.addEventListener('dblclick', askPointerLock);
        canvas.addEventListener('contextmenu', event => event.preventDefault());
        canvas.addEventListener('blur', () => { leftAlt = false; });
        document.addEventListener('keydown', event => {
            if (!wanted && event.target !== canvas) onKeyDown(event);
        });
        document.getElementById('start').addEventListener('mousedown', event => {
            event.preventDefault();
            start();
        });
        document.getElementById('again').addEventListener('click', () => {
            canvas.focus();
            run();
        });
        document.getElementById('lock').addEventListener('click', askPointerLock);
        document.getElementById('full').addEventListener('click', () => {
            const screen = document.getElementById('screen');
            if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
            canvas.focus();
        });
        window.addEventListener('resize', fit);
        document.addEventListener('fullscreenchange', fit);
        fit();
        canvas.focus();
    }

    Module.onRuntimeInitialized = function () {
        ready = true;
        performance.mark('appgen-ready');
        if (wanted) run();
    };

    // For tests and for embedding.
    api.running = () => running;
    api.start = () => { if (!wanted) start(); };
    // Feeds a key script in the headless language; resolves when every
    // token is handed over and the program waits for input (or has ended).
    api.keys = function (script) {
        return new Promise((resolve, reject) => {
            const refused = withString(script, at => _appgen_keys(at));
            if (refused) {
                reject(new Error(UTF8ToString(refused)));
                return;
            }
            scriptWaiters.push({resolve});
            wakeSoon();
        });
    };
    api.page = () => HEAPU8.slice(_appgen_cells(), _appgen_cells() + 4000);
    api.cursor = function () {
        const at = _appgen_cursor() >> 2;
        return {col: HEAP32[at], row: HEAP32[at + 1], start: HEAP32[at + 2], end: HEAP32[at + 3],
                hidden: HEAP32[at + 4] !== 0};
    };
    api.palette = () => HEAPU8.slice(_appgen_palette(), _appgen_palette() + 768);
    api.onSaved = listener => savedListeners.push(listener);
    api.saved = () => Array.from(saved, ([name, file]) => ({name, bytes: file.bytes.slice()}));
    window.appgen = api;

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', setUp);
    } else {
        setUp();
    }
})();
