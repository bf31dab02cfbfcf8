// The page around the program (run before Emscripten's loader, in its
// scope): loading the module (from beside the page, or embedded in the
// one-file form) and saying in words when it fails, the first screen and
// the start gesture, the canvas and its scale, keys and pointer into the
// program (the physical keyboard, the key bar and the phone's own keyboard
// through a text input), Web Audio out (suspended while silent), saved
// files kept in the browser and offered as downloads, the screen's text
// for assistive technology, the end and "start again", and the small API
// window.appgen for tests and embedding. The program calls back through
// Module.appgenPage; the saved files' store is Module.appgenStore
// (page_store.js).
(function () {
    'use strict';

    const Width = 720, Height = 400, Cell_Width = 9, Cell_Height = 16, Mickeys_Per_Cell = 8;
    // The modifier bits appgen_key_down takes.
    const Shift = 1, Ctrl = 2, Alt = 4, Num_Lock = 8;
    // A sound that starts on idle output is put this far ahead, so the
    // program's jitter does not starve it; more than Most_Ahead queued
    // means the output fell behind: start afresh.
    const Lead_Seconds = 0.05, Most_Ahead_Seconds = 1;
    // A silent output is suspended after this long, so an idle page costs
    // the browser no audio thread.
    const Quiet_Before_Suspend_Ms = 1000;
    // A whole-number scale is kept while it fills at least this much of
    // the room a fractional one would.
    const Sharp_Enough = 0.8;
    const Notice_Ms = 8000;
    // Ctrl with these keys is the PC's (Backspace, Tab, Enter, Esc as
    // control characters; the word moves of a form; Ctrl-Break); Ctrl with
    // the other letters, digits and signs is the browser's (find, print,
    // zoom, the address bar), as the program never acts on them.
    const Pc_Ctrl_Codes = new Set(['KeyH', 'KeyI', 'KeyM', 'BracketLeft', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
        'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'Backspace', 'Enter', 'Pause',
        'ScrollLock', 'AltLeft', 'ControlLeft', 'ControlRight', 'ShiftLeft', 'ShiftRight', 'NumpadEnter']);
    // The browser's keys the program has no use for.
    const Browser_Codes = new Set(['F11', 'F12']);

    const page = {};
    Module.appgenPage = page;

    let canvas = null, context = null, image = null, typing = null;
    let ready = false, wanted = false, running = false, failed = false;
    let wake = null, timer = null;
    let audio = null, audioNext = 0, audioQuietTimer = null;
    let leftAlt = false;
    let mickeys = {x: 0, y: 0};
    let dragCell = null;
    let lastPointer = 'mouse';
    let physicalKeys = false, barWanted = null;
    let readingTimer = null, reading = {menu: '', field: null, prompt: '', rows: []};
    let unsaved = false;
    let noticeTimer = null;
    const buttonsDown = new Set();
    const saved = new Map();  // name -> {bytes, url, item}
    const savedListeners = [];
    let scriptWaiters = [];
    const api = {snaps: [], exitCode: null, firstFrameAt: null, shown: {text: true, cursor: true}, soundSeconds: 0,
                 draws: 0};

    const $ = id => document.getElementById(id);

    // Loading: the module from beside the page (its progress shown), or
    // embedded in the one-file form; a failure said in words.
    Module.instantiateWasm = function (imports, receive) {
        wasmBytes()
            .then(bytes => WebAssembly.instantiate(bytes, imports))
            .then(result => receive(result.instance, result.module))
            .catch(error => showFailure(loadFailure(error)));
        return {};
    };

    function wasmBytes() {
        if (typeof appgenWasm === 'string') {
            const text = atob(appgenWasm);
            const bytes = new Uint8Array(text.length);
            for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
            return Promise.resolve(bytes);
        }
        return fetch('appgen.wasm').then(response => {
            if (!response.ok) throw new Error('the server answered ' + response.status + ' for appgen.wasm');
            if (!response.body) return response.arrayBuffer();
            const reader = response.body.getReader();
            const pieces = [];
            let received = 0;
            const next = () => reader.read().then(({done, value}) => {
                if (done) return new Blob(pieces).arrayBuffer();
                pieces.push(value);
                received += value.length;
                loading(received);
                return next();
            });
            return next();
        });
    }

    function loadFailure(error) {
        if (location.protocol === 'file:') {
            return 'The program could not be loaded: opened from disk, this page cannot read appgen.wasm beside '
                + 'it (browsers load it only from a web server). Open appgen.html, the one-file form, instead, '
                + 'or serve this folder (python3 -m http.server, say) and visit it there.';
        }
        return 'The program could not be loaded (' + (error && error.message ? error.message : error) + '). '
            + 'Publish index.html, appgen.js and appgen.wasm together, or use the one-file form, appgen.html.';
    }

    function showFailure(message) {
        if (failed) return;
        failed = true;
        $('failure').querySelector('p').textContent = message;
        $('failure').hidden = false;
        $('start').hidden = true;
        $('again').hidden = true;
    }

    Module.onAbort = function (what) {
        showFailure(ready ? 'The program stopped: ' + what + '. Reload the page to start it again.'
                          : loadFailure(what));
    };

    function loading(bytes) {
        const status = $('status');
        if (!ready && status && status.firstChild) {
            status.firstChild.textContent = 'loading the program\u2026 ' + Math.round(bytes / 1024) + ' KB ';
        }
    }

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
        ++api.draws;
        if (api.firstFrameAt === null) {
            api.firstFrameAt = performance.now();
            performance.mark('appgen-first-frame');
        }
        if (readingTimer === null) readingTimer = setTimeout(readScreen, 30);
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
        if (audio.state === 'suspended') audio.resume().catch(() => {});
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
        suspendWhenQuiet();
    };

    // Once the last sound has played and a second more passed in silence.
    function suspendWhenQuiet() {
        if (audioQuietTimer !== null) clearTimeout(audioQuietTimer);
        const left = Math.max(0, audioNext - audio.currentTime);
        audioQuietTimer = setTimeout(() => {
            audioQuietTimer = null;
            if (audioNext > audio.currentTime) {
                suspendWhenQuiet();
            } else if (audio.state === 'running') {
                audio.suspend().catch(() => {});
            }
        }, left * 1000 + Quiet_Before_Suspend_Ms);
    }

    // A file the program saved: kept in the browser, offered at once as a
    // download, listed, and told in a notice.
    page.fileSaved = function (name, bytes) {
        listFile(name, bytes);
        Module.appgenStore.put(name, bytes);
        const offer = document.createElement('a');
        offer.href = saved.get(name).url;
        offer.download = name;
        offer.click();
        unsaved = false;
        notice('Saved ' + name + ' (' + bytes.length + ' bytes): downloaded, and kept in this browser below.');
        for (const listener of savedListeners) listener(name, bytes.slice());
    };

    function listFile(name, bytes) {
        const old = saved.get(name);
        if (old) URL.revokeObjectURL(old.url);
        const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        const item = old ? old.item : document.createElement('li');
        item.textContent = '';
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.textContent = name;
        const remove = document.createElement('button');
        remove.type = 'button';
        remove.textContent = 'delete';
        remove.setAttribute('aria-label', 'delete ' + name);
        remove.addEventListener('click', () => forget(name));
        item.append(link, ' (' + bytes.length + ' bytes)', remove);
        if (!old) $('files').append(item);
        $('saved').hidden = false;
        saved.set(name, {bytes, url, item});
    }

    function forget(name) {
        const file = saved.get(name);
        if (!file) return;
        URL.revokeObjectURL(file.url);
        file.item.remove();
        saved.delete(name);
        Module.appgenStore.remove(name);
        $('saved').hidden = saved.size === 0;
    }

    function notice(text) {
        const box = $('notice');
        box.textContent = text;
        box.hidden = false;
        if (noticeTimer !== null) clearTimeout(noticeTimer);
        noticeTimer = setTimeout(() => { box.hidden = true; noticeTimer = null; }, Notice_Ms);
    }

    page.snap = function () {
        api.snaps.push({cells: api.page(), cursor: api.cursor(), palette: api.palette()});
    };

    page.scriptDone = function () {
        const waiters = scriptWaiters;
        scriptWaiters = [];
        for (const waiter of waiters) waiter.resolve();
    };

    // The screen's text for assistive technology: the menu entry under the
    // bar, or the field being edited with its prompt (and the program's
    // questions on the prompt row), each announced as it changes; and the
    // whole screen as text to read at leisure.
    function readScreen() {
        readingTimer = null;
        if (!ready) return;
        const lines = UTF8ToString(_appgen_reading()).split('\n');
        const now = {menu: lines[0], field: lines[1] === '1' ? lines[2] : null, prompt: lines[3],
                     rows: lines.slice(4)};
        if (now.menu && !reading.menu) unsaved = false;
        const place = now.menu ? now.menu : now.field !== null ? now.prompt : '';
        if ($('reader-place').textContent !== place) $('reader-place').textContent = place;
        const field = now.field === null ? '' : now.field === '' ? '(empty)' : now.field;
        if ($('reader-field').textContent !== field) $('reader-field').textContent = field;
        const screen = now.rows.join('\n');
        if ($('reader-screen').textContent !== screen) $('reader-screen').textContent = screen;
        reading = now;
    }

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

    // The scale the person chose: whole numbers only (sharp), the room
    // filled (fit), or whole numbers where they fill well and the room
    // otherwise (automatic). Portrait, the width alone limits; a fraction
    // keeps the nearest-pixel look while it enlarges and is smoothed where
    // it shrinks, so no line of a letter is dropped.
    function fit() {
        const screen = $('screen');
        const full = document.fullscreenElement === screen;
        const below = full ? 0 : ['keybar', 'nav', 'help'].reduce((sum, id) => {
            const element = id === 'nav' ? document.querySelector('nav') : $(id);
            return sum + (element && !element.hidden ? element.offsetHeight + 8 : 0);
        }, 16);
        const room = full ? {w: window.innerWidth, h: window.innerHeight}
                          : {w: document.documentElement.clientWidth - 16, h: window.innerHeight - below};
        const portrait = room.h > room.w;
        const fill = portrait ? room.w / Width : Math.min(room.w / Width, room.h / Height);
        const whole = Math.floor(fill);
        const mode = $('scale').value;
        let factor = fill;
        if (mode === 'sharp') factor = Math.max(1, whole);
        else if (mode === 'auto' && whole >= 1 && whole >= fill * Sharp_Enough) factor = whole;
        canvas.style.width = Width * factor + 'px';
        canvas.style.height = Height * factor + 'px';
        canvas.classList.toggle('smooth', factor * (window.devicePixelRatio || 1) < 1);
        api.scale = factor;
    }

    function chooseScale() {
        try {
            localStorage.setItem('appgen-scale', $('scale').value);
        } catch (error) {
            // No storage (a private window): the choice lasts the visit.
        }
        fit();
    }

    // The key bar: where no physical keyboard was seen on a touch screen,
    // or when asked for.
    function showBar() {
        const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
        const shown = barWanted !== null ? barWanted : touch && !physicalKeys;
        $('keybar').hidden = !shown;
        $('keys').setAttribute('aria-pressed', shown ? 'true' : 'false');
        fit();
    }

    function pressKey(code, key, modifiers) {
        if (!running) return;
        withString(code, c => withString(key, k => _appgen_key_down(c, k, modifiers)));
        withString(code, c => _appgen_key_up(c));
        wakeSoon();
    }

    function typeText(text) {
        for (const character of text) {
            if (character === '\n') pressKey('Enter', 'Enter', 0);
            else pressKey('', character, 0);
            if (reading.field !== null) unsaved = true;
        }
    }

    // The phone's own keyboard: its keys come as "Unidentified" key
    // events, and what they type as input events.
    function onBeforeInput(event) {
        if (!running) return;
        switch (event.inputType) {
            case 'insertText':
            case 'insertReplacementText':
                if (event.data) typeText(event.data);
                break;
            case 'insertLineBreak':
            case 'insertParagraph':
                pressKey('Enter', 'Enter', 0);
                break;
            case 'deleteContentBackward':
                pressKey('Backspace', 'Backspace', 0);
                if (reading.field !== null) unsaved = true;
                break;
            case 'deleteContentForward':
                pressKey('Delete', 'Delete', 0);
                break;
            default:
                return;  // a composition: taken whole at its input event
        }
        event.preventDefault();
    }

    function onInput(event) {
        if (event.isComposing || !typing.value) return;
        typeText(typing.value);
        typing.value = '';
    }

    function onTypingKeyDown(event) {
        if (event.key === 'Unidentified' || event.key === 'Process' || event.isComposing) return;
        onKeyDown(event);
    }

    // Keys the browser keeps: Meta with anything, Ctrl with a letter, digit
    // or sign the PC does not take, F11 and F12.
    function browsersKey(event) {
        if (event.metaKey || Browser_Codes.has(event.code)) return true;
        return event.ctrlKey && !event.altKey && !Pc_Ctrl_Codes.has(event.code) && !/^F\d+$/.test(event.code);
    }

    // Ctrl-] takes the keyboard away from the screen: Tab is the program's.
    function leavingKey(event) {
        return event.ctrlKey && !event.altKey && event.code === 'BracketRight';
    }

    function onKeyDown(event) {
        if (event.isTrusted && event.code) {
            if (!physicalKeys && barWanted === null && event.key !== 'Unidentified') {
                physicalKeys = true;
                showBar();
            }
        }
        if (leavingKey(event)) {
            event.preventDefault();
            leaveScreen();
            return;
        }
        if (!running) {
            if (!wanted && !failed) start();
            if (!event.ctrlKey && !event.metaKey) event.preventDefault();
            return;
        }
        if (browsersKey(event)) return;
        if (event.code === 'AltLeft') leftAlt = true;
        let modifiers = 0;
        if (event.shiftKey) modifiers |= Shift;
        if (event.ctrlKey) modifiers |= Ctrl;
        if (event.altKey && leftAlt) modifiers |= Alt;
        if (event.getModifierState && event.getModifierState('NumLock')) modifiers |= Num_Lock;
        const taken = withString(event.code, code => withString(event.key, key => _appgen_key_down(code, key, modifiers)));
        if (taken) event.preventDefault();
        if (taken && reading.field !== null && (modifiers & (Ctrl | Alt)) === 0 &&
            (event.key.length === 1 || event.key === 'Backspace' || event.key === 'Delete')) {
            unsaved = true;
        }
        wakeSoon();
    }

    function onKeyUp(event) {
        if (event.code === 'AltLeft') leftAlt = false;
        if (!running) return;
        withString(event.code, code => _appgen_key_up(code));
        wakeSoon();
    }

    // To the first control after the screen.
    function leaveScreen() {
        ($('keybar').hidden ? $('lock') : $('keybar').querySelector('button')).focus();
    }

    function focusHint() {
        const inside = document.activeElement === canvas || document.activeElement === typing;
        $('hint').hidden = !running || inside;
    }

    function pcButton(event) {
        if (event.button === 0) return 0;
        if (event.button === 2) return 1;
        return -1;
    }

    // On a touch screen a tap in a form brings up the phone's keyboard.
    function focusForTyping() {
        if (lastPointer === 'touch' && reading.field !== null && !$('keybar').hidden) typing.focus();
        else canvas.focus();
    }

    function onMouseDown(event) {
        event.preventDefault();
        if (!running) {
            canvas.focus();
            if (!wanted && !failed) start();
            return;
        }
        focusForTyping();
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
                suspendWhenQuiet();
            } catch (error) {
                audio = null;
            }
        }
        if (ready) {
            $('start').hidden = true;
            run();
        } else {
            $('status').firstChild.textContent = 'starting as soon as it is loaded\u2026 ';
        }
        canvas.focus();
    }

    function run() {
        running = true;
        api.exitCode = null;
        $('again').hidden = true;
        document.querySelector('main').classList.remove('waiting');
        fit();
        focusHint();
        _appgen_page_hidden(document.hidden ? 1 : 0);
        Module.ccall('appgen_run', 'number', [], [], {async: true}).then(code => {
            // Only "start again" starts it again: a key pressed over the
            // credits is not taken for one.
            running = false;
            unsaved = false;
            api.exitCode = code;
            buttonsDown.clear();
            page.scriptDone();
            focusHint();
            $('again').hidden = false;
        });
    }

    // A finger's press counts as it lifts, not at the click a moment (an
    // animation frame) later; the click that follows is the same press.
    // Pressed by the keyboard or a mouse, the click counts.
    let barTouched = null;
    function onBarPress(event) {
        const button = event.target.closest('button');
        if (!button) return;
        if (event.type === 'pointerup') {
            if (event.pointerType === 'mouse') return;
            barTouched = button;
        } else if (barTouched === button) {
            barTouched = null;
            return;
        }
        const alt = button.dataset.alt ? Alt : 0;
        pressKey(button.dataset.code, button.dataset.key, alt);
    }

    function setUp() {
        canvas = $('canvas');
        typing = $('typing');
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
        document.addEventListener('pointerdown', event => { lastPointer = event.pointerType; }, true);
        document.addEventListener('focusin', focusHint);
        document.addEventListener('focusout', () => setTimeout(focusHint, 0));
        document.addEventListener('keydown', event => {
            if (!wanted && event.target !== canvas && event.target !== typing) onKeyDown(event);
        });
        typing.addEventListener('beforeinput', onBeforeInput);
        typing.addEventListener('input', onInput);
        typing.addEventListener('compositionend', onInput);
        typing.addEventListener('keydown', onTypingKeyDown);
        typing.addEventListener('keyup', onKeyUp);
        const bar = $('keybar');
        // A press on the bar leaves the focus where it is, so the phone's
        // keyboard stays up.
        bar.addEventListener('mousedown', event => {
            if (event.target.closest('button')) event.preventDefault();
        });
        bar.addEventListener('pointerup', onBarPress);
        bar.addEventListener('click', onBarPress);
        $('start').addEventListener('mousedown', event => {
            event.preventDefault();
            if (!wanted && !failed) start();
        });
        $('again').addEventListener('click', () => {
            canvas.focus();
            run();
        });
        $('lock').addEventListener('click', askPointerLock);
        $('full').addEventListener('click', () => {
            if ($('screen').requestFullscreen) $('screen').requestFullscreen().catch(() => {});
            canvas.focus();
        });
        $('keys').addEventListener('click', () => {
            barWanted = $('keybar').hidden;
            showBar();
        });
        try {
            const chosen = localStorage.getItem('appgen-scale');
            if (chosen) $('scale').value = chosen;
        } catch (error) {
            // No storage: the automatic scale.
        }
        $('scale').addEventListener('change', chooseScale);
        window.addEventListener('resize', fit);
        document.addEventListener('fullscreenchange', fit);
        document.addEventListener('visibilitychange', () => {
            if (!ready) return;
            _appgen_page_hidden(document.hidden ? 1 : 0);
            wakeSoon();
        });
        window.addEventListener('beforeunload', event => {
            if (!running || !unsaved) return;
            event.preventDefault();
            event.returnValue = '';
        });
        showBar();
        canvas.focus();
        Module.appgenStore.all().then(files => {
            for (const file of files) {
                if (!saved.has(file.name)) listFile(file.name, file.bytes);
            }
        });
    }

    Module.onRuntimeInitialized = function () {
        ready = true;
        performance.mark('appgen-ready');
        const status = $('status');
        status.textContent = 'click or press a key to start';
        if (wanted) {
            $('start').hidden = true;
            run();
        }
    };

    // For tests and for embedding.
    api.running = () => running;
    api.ready = () => ready;
    api.start = () => { if (!wanted) start(); };
    api.audioState = () => audio ? audio.state : 'none';
    api.unsaved = () => unsaved;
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
